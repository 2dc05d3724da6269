// KeptSettings: the program's settings as values of its own kind, read and
// written through the application's profile. A value that is missing or
// damaged (another type, out of range) reads as its default.
#pragma once

#include <vector>

#include "CString.h"

namespace KeptSettings {

// 0 or 1; anything else is the default.
bool ReadFlag(const char* section, const char* entry, bool defaultValue);
void WriteFlag(const char* section, const char* entry, bool value);

// A number from low to high, both included; anything else is the default.
int ReadNumber(const char* section, const char* entry, int low, int high, int defaultValue);
void WriteNumber(const char* section, const char* entry, int value);

CString ReadText(const char* section, const char* entry);
void WriteText(const char* section, const char* entry, const CString& value);

// A list kept as entries prefix1, prefix2, ... up to prefix<capacity>, in
// order. Reading stops at the first one that is missing, empty or damaged.
std::vector<CString> ReadList(const char* section, const char* prefix, size_t capacity);
// Entries past the list's end are removed, so that a shorter list reads back as it is.
void WriteList(const char* section, const char* prefix, const std::vector<CString>& items,
               size_t capacity);

}  // namespace KeptSettings
