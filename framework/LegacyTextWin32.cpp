// The legacy code page is the system's ANSI code page, through the wide API.
#include <windows.h>

#include "LegacyText.h"
#include "WideText.h"

CString LegacyToUtf8(const char* bytes, size_t count) {
  if (count == 0) return CString();
  const int size = static_cast<int>(count);
  const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes, size, nullptr, 0);
  if (units <= 0) return CString();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes, size, &wide[0], units);
  return Utf8(wide);
}

bool Utf8ToLegacy(const CString& utf8, std::string& legacy) {
  legacy.clear();
  if (utf8.empty()) return true;
  const std::wstring wide = Wide(utf8);
  const int units = static_cast<int>(wide.size());
  // A system whose ANSI code page is UTF-8 takes neither the flag nor the
  // default-character report; every character has a form there.
  const bool utf8System = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8System ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const report = utf8System ? nullptr : &usedDefault;
  const int size =
      ::WideCharToMultiByte(CP_ACP, flags, wide.data(), units, nullptr, 0, nullptr, report);
  if (size <= 0 || usedDefault) return false;
  legacy.resize(static_cast<size_t>(size));
  ::WideCharToMultiByte(CP_ACP, flags, wide.data(), units, &legacy[0], size, nullptr, report);
  return !usedDefault;
}
