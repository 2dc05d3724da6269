// LegacyText: bytes in the system's legacy ANSI code page, the one the ANSI
// Windows API speaks, to and from the framework's UTF-8. Files written before
// Unicode hold such bytes; the viewer shows them and Find looks for them. The
// code page and its mapping are the platform's: Win32's CP_ACP, and on POSIX,
// which has no legacy code page, Windows-1252 through iconv.
#pragma once

#include <cstddef>
#include <string>

#include "CString.h"

// The UTF-8 form of count bytes in the legacy code page. Every byte is a
// character there, the ones the code page leaves unassigned included (as
// Windows reads them: 0x81 is U+0081), so nothing is lost or replaced.
CString LegacyToUtf8(const char* bytes, size_t count);

// The legacy code page's bytes for UTF-8 text, into legacy. False when some
// character has no form of its own there: nothing stands in for it, neither a
// look-alike nor '?'.
bool Utf8ToLegacy(const CString& utf8, std::string& legacy);
