// The system's own mapping in the invariant locale: the same for every user,
// whatever language the system speaks (no Turkish dotless i).
#include <windows.h>

#include "CaseMapping.h"

namespace {

char32_t Mapped(char32_t c, DWORD flags) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  wchar_t in[2];
  int units = 1;
  if (c < 0x10000) {
    in[0] = static_cast<wchar_t>(c);
  } else {
    in[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    units = 2;
  }
  wchar_t out[4];
  const int got =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, in, units, out, 4, nullptr, nullptr, 0);
  // Only one character in its place counts as its other case.
  if (got == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF)) return out[0];
  if (got == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF) {
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(out[1]) - 0xDC00);
  }
  return c;
}

}  // namespace

char32_t LowerCase(char32_t c) { return Mapped(c, LCMAP_LOWERCASE); }

char32_t UpperCase(char32_t c) { return Mapped(c, LCMAP_UPPERCASE); }
