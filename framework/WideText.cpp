/*
 * Converts text between UTF-8 and UTF-16 with the Windows API. Each conversion calls it twice:
 * first without a buffer to learn the size, then to fill a string of that size. Lengths are passed
 * explicitly, so embedded zeros survive and no terminator is counted.
 */
#include "WideText.h"

#include <windows.h>

#include <cwchar>

namespace {

std::wstring WideOf(const char* utf8, size_t size) {
  std::wstring wide;
  // The API treats a zero length as an error, so empty text is answered before the call.
  if (size == 0) return wide;
  const int bytes = static_cast<int>(size);
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8, bytes, nullptr, 0);
  if (units <= 0) return wide;
  wide.resize(static_cast<size_t>(units));
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, bytes, &wide[0], units);
  return wide;
}

}  // namespace

std::wstring Wide(const char* utf8) {
  return utf8 == nullptr ? std::wstring() : WideOf(utf8, std::char_traits<char>::length(utf8));
}

std::wstring Wide(const CString& utf8) { return WideOf(utf8.data(), utf8.size()); }

CString Utf8(const wchar_t* wide, size_t length) {
  CString text;
  if (wide == nullptr || length == 0) return text;
  const int units = static_cast<int>(length);
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  text.resize(static_cast<size_t>(bytes));
  ::WideCharToMultiByte(CP_UTF8, 0, wide, units, &text[0], bytes, nullptr, nullptr);
  return text;
}

CString Utf8(const wchar_t* wide) {
  return wide == nullptr ? CString() : Utf8(wide, std::wcslen(wide));
}

CString Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

size_t WideLength(const CString& utf8) {
  if (utf8.empty()) return 0;
  // Only the measuring call is needed. A character outside the basic plane, four bytes in UTF-8,
  // counts as 2.
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                          nullptr, 0);
  return units > 0 ? static_cast<size_t>(units) : 0;
}
