// The C library's wide character classes in its UTF-8 locale, which carries
// the Unicode case tables; wchar_t holds a whole code point here. A system
// without that locale folds ASCII letters only.
#include <locale.h>
#include <wctype.h>

#include "CaseMapping.h"

namespace {

// Made once and kept for the life of the process.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

bool InRange(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

char32_t LowerCase(char32_t c) {
  const locale_t locale = Utf8Locale();
  if (locale == static_cast<locale_t>(0) || !InRange(c)) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
  }
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

char32_t UpperCase(char32_t c) {
  const locale_t locale = Utf8Locale();
  if (locale == static_cast<locale_t>(0) || !InRange(c)) {
    return c >= U'a' && c <= U'z' ? c - 0x20 : c;
  }
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}
