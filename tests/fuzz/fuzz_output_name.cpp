// Output names for any mask, extension, incrementer and file number: the
// name is the mask, the decimal number k * incrementer, then the extension.
// Up to 32 bits that number is exactly "%d" of it; beyond, it is worked out
// in 64 bits and never wraps into a name a run already used. Past 64 bits
// (more files than any disk holds) only the shape of the name is checked.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "SplitOptions.h"

namespace {

// The product's naming: the one place that names it.
std::string Product(const std::string& mask, const std::string& extension, int32_t incrementer,
                    uint64_t k) {
  SplitOptions options;
  options.mask = mask;
  options.extension = extension;
  options.incrementer = incrementer;
  return options.OutputName(k);
}

std::string Decimal(__int128 value) {
  if (value == 0) return "0";
  const bool minus = value < 0;
  unsigned __int128 magnitude = minus ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                      : static_cast<unsigned __int128>(value);
  std::string digits;
  for (; magnitude != 0; magnitude /= 10) digits.insert(digits.begin(), '0' + magnitude % 10);
  return minus ? "-" + digits : digits;
}

std::string Report(const std::string& mask, const std::string& extension, int32_t incrementer,
                   uint64_t k, const std::string& got, const std::string& want) {
  return "mask " + Escaped(mask) + ", extension " + Escaped(extension) + ", incrementer " +
         std::to_string(incrementer) + ", k " + std::to_string(k) + ": got " + Escaped(got) +
         ", expected " + want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int32_t incrementer = input.ConsumeIntegral<int32_t>();
  // Small numbers are where runs are; any 64-bit number now and then.
  const uint64_t k = input.ConsumeBool() ? input.ConsumeIntegralInRange<uint64_t>(0, 100000)
                                         : input.ConsumeIntegral<uint64_t>();
  const std::string mask = input.ConsumeRandomLengthString(64);
  const std::string extension = input.ConsumeRemainingBytesAsString();

  const std::string got = Product(mask, extension, incrementer, k);
  const __int128 number = static_cast<__int128>(k) * incrementer;

  std::string want;
  if (number >= INT32_MIN && number <= INT32_MAX) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(number));
    want = mask + digits + extension;
  } else if (number > -(static_cast<__int128>(1) << 64) &&
             number < (static_cast<__int128>(1) << 64)) {
    want = mask + Decimal(number) + extension;
  } else {
    // The shape alone: mask, an optional minus, digits without a leading
    // zero, extension.
    bool shaped = got.size() > mask.size() + extension.size() &&
                  got.compare(0, mask.size(), mask) == 0 &&
                  got.compare(got.size() - extension.size(), extension.size(), extension) == 0;
    if (shaped) {
      std::string middle = got.substr(mask.size(), got.size() - mask.size() - extension.size());
      if (middle[0] == '-') middle.erase(0, 1);
      shaped = !middle.empty() && middle.size() <= 20 && (middle[0] != '0' || middle == "0") &&
               middle.find_first_not_of("0123456789") == std::string::npos;
    }
    if (!shaped) {
      FuzzFail(Report(mask, extension, incrementer, k, got, "mask, decimal number, extension"));
    }
    return 0;
  }
  if (got != want) FuzzFail(Report(mask, extension, incrementer, k, got, Escaped(want)));
  return 0;
}
