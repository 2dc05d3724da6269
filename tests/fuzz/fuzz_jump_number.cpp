// The number rule of the viewer's jump and jump-to texts, against a reference
// written from the rule itself: leading white space (blank, tab, line feed,
// vertical tab, form feed, carriage return), one optional sign, decimal digits
// up to the first other character, kept modulo 2^N with no overflow error,
// negated by a leading '-' with the same wrap; no digits reads as 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "NumberText.h"

namespace {

// The product's readings: the one place that names them.
uint32_t Product32(const std::string& text) { return ReadAtolNumber32(text.c_str()); }
uint64_t Product64(const std::string& text) { return ReadAtolNumber64(text.c_str()); }

// The value of text modulo 2^bits, digit by digit in 128 bits, so that the
// wrap comes from an explicit remainder rather than from the width of a type.
uint64_t Reference(const std::string& text, unsigned bits) {
  const unsigned __int128 modulus = static_cast<unsigned __int128>(1) << bits;
  size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i])) ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  unsigned __int128 value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % modulus;
  }
  if (minus) value = (modulus - value) % modulus;
  return static_cast<uint64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A text box holds no zero byte: the text ends at the first one.
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, strnlen(bytes, size));

  const uint64_t want32 = Reference(text, 32);
  const uint32_t got32 = Product32(text);
  if (got32 != want32) {
    FuzzFail("32-bit reading of " + Escaped(text) + ": got " + std::to_string(got32) +
             ", expected " + std::to_string(want32));
  }
  const uint64_t want64 = Reference(text, 64);
  const uint64_t got64 = Product64(text);
  if (got64 != want64) {
    FuzzFail("64-bit reading of " + Escaped(text) + ": got " + std::to_string(got64) +
             ", expected " + std::to_string(want64));
  }
  return 0;
}
