// WideText: the framework's one conversion between its UTF-8 text and the
// UTF-16 of the wide Windows API. Every call into Windows that takes or gives
// text goes through these, so no character outside the ANSI code page is lost.
#pragma once

#include <cstddef>
#include <string>

#include "CString.h"

// The UTF-16 form of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
// A null pointer gives the empty text.
std::wstring Wide(const char* utf8);
std::wstring Wide(const CString& utf8);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
CString Utf8(const wchar_t* wide);
CString Utf8(const wchar_t* wide, size_t length);
CString Utf8(const std::wstring& wide);

// How many UTF-16 units the text takes in a window: the unit in which edit
// controls count, select and limit characters.
size_t WideLength(const CString& utf8);
