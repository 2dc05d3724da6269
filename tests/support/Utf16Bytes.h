// UTF-16 text as a file holds it, in either byte order, from a literal.
#pragma once

#include <string>

inline std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}
inline std::string Le(const std::u16string& text) { return Utf16Bytes(text, false); }
inline std::string Be(const std::u16string& text) { return Utf16Bytes(text, true); }
