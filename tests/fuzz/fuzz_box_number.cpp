// The reading rule of the dialogs' number boxes, against a reference written
// from the rule itself: at most the first 63 characters; leading white space;
// one optional sign, then at least one decimal digit, reading up to the first
// other character; the digits kept modulo 2^32 and a minus sign negating in
// two's complement; no digit is a failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "NumberText.h"

namespace {

// The product's reading: the one place that names it. It keeps the value in
// 64 bits for the wide boxes; the low 32 bits are a 32-bit box's reading.
std::optional<uint64_t> Product(const std::string& text) {
  uint64_t value = 0;
  if (!ReadDialogNumber(text.c_str(), value)) return std::nullopt;
  return value;
}

// The reading modulo 2^bits, or nothing when the rule fails.
std::optional<uint64_t> Reference(const std::string& box, unsigned bits) {
  const std::string text = box.substr(0, 63);
  const unsigned __int128 modulus = static_cast<unsigned __int128>(1) << bits;
  size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i])) ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  const size_t first = i;
  unsigned __int128 value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % modulus;
  }
  if (i == first) return std::nullopt;
  if (minus) value = (modulus - value) % modulus;
  return static_cast<uint64_t>(value);
}

std::string Show(const std::optional<uint64_t>& reading) {
  return reading ? std::to_string(*reading) : "failure";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A text box holds no zero byte: the text ends at the first one.
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, strnlen(bytes, size));

  const std::optional<uint64_t> got = Product(text);
  const std::optional<uint64_t> want32 = Reference(text, 32);
  const std::optional<uint64_t> got32 =
      got ? std::optional<uint64_t>(*got & 0xffffffffu) : std::nullopt;
  if (got32 != want32) {
    FuzzFail("32-bit box reading of " + Escaped(text) + ": got " + Show(got32) + ", expected " +
             Show(want32));
  }
  const std::optional<uint64_t> want64 = Reference(text, 64);
  if (got != want64) {
    FuzzFail("64-bit box reading of " + Escaped(text) + ": got " + Show(got) + ", expected " +
             Show(want64));
  }
  return 0;
}
