/*
 * Formats an unsigned integer with the user's own separators and digit grouping. Grouped gathers
 * the locale's settings, GroupingOf turns the grouping text into the number NUMBERFMTW expects,
 * and the result comes back as UTF-8.
 */
#include "LocaleNumber.h"

#include <windows.h>

#include <string>
#include <vector>

#include "WideText.h"

namespace {

// The locale's NUMBERFMT grouping from its LOCALE_SGROUPING ("3;0" is 3,
// "3;2;0" is 32, and "3", which does not repeat, is 30).
UINT GroupingOf(const wchar_t* grouping) {
  std::vector<UINT> sizes;
  for (const wchar_t* at = grouping; *at != L'\0'; ++at) {
    if (*at >= L'0' && *at <= L'9') sizes.push_back(static_cast<UINT>(*at - L'0'));
  }
  // The two notations mark repetition oppositely: a final 0 means "repeat" in the locale's text
  // but "stop" in NUMBERFMTW, so it is dropped or added. With no sizes the result is 0, no
  // grouping.
  if (!sizes.empty() && sizes.back() == 0) {
    sizes.pop_back();
  } else {
    sizes.push_back(0);
  }
  UINT value = 0;
  for (UINT size : sizes) value = value * 10 + size;
  return value;
}

}  // namespace

CString Grouped(uint64_t value) {
  const std::wstring digits = std::to_wstring(value);
  wchar_t thousand[8] = {}, decimal[8] = {}, grouping[16] = {};
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8);
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16);
  NUMBERFMTW format{};
  format.NumDigits = 0;
  format.LeadingZero = 1;  // else 0 shows as nothing
  format.Grouping = GroupingOf(grouping);
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousand;
  format.NegativeOrder = 1;
  wchar_t text[64] = {};
  // A result too long for 64 units also returns 0 here.
  if (::GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, digits.c_str(), &format, text, 64) == 0) {
    return std::to_string(value);
  }
  return Utf8(text);
}
