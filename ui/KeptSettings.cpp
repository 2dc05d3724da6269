/*
 * Reads and writes flags, bounded numbers, texts and numbered lists through the application's
 * profile functions. Flags are stored as the numbers 0 and 1 and so share ReadNumber's range
 * check, while a list is a run of text entries numbered from 1.
 */
#include "KeptSettings.h"

#include <string>

#include "CWinApp.h"

namespace {

// No setting of the program holds it: what a missing or damaged number reads as.
constexpr int kMissing = static_cast<int>(0x80000000u);

std::string Numbered(const char* prefix, size_t number) { return prefix + std::to_string(number); }

}  // namespace

namespace KeptSettings {

bool ReadFlag(const char* section, const char* entry, bool defaultValue) {
  return ReadNumber(section, entry, 0, 1, defaultValue ? 1 : 0) == 1;
}

void WriteFlag(const char* section, const char* entry, bool value) {
  WriteNumber(section, entry, value ? 1 : 0);
}

int ReadNumber(const char* section, const char* entry, int low, int high, int defaultValue) {
  // kMissing is the lowest int, so it fails the range check for any higher low. With 0 to 1, a
  // stored 7 and a missing entry both give defaultValue.
  const int value = static_cast<int>(AfxGetApp()->GetProfileInt(section, entry, kMissing));
  return value >= low && value <= high ? value : defaultValue;
}

void WriteNumber(const char* section, const char* entry, int value) {
  AfxGetApp()->WriteProfileInt(section, entry, value);
}

CString ReadText(const char* section, const char* entry) {
  return AfxGetApp()->GetProfileString(section, entry, "");
}

void WriteText(const char* section, const char* entry, const CString& value) {
  AfxGetApp()->WriteProfileString(section, entry, value.c_str());
}

std::vector<CString> ReadList(const char* section, const char* prefix, size_t capacity) {
  std::vector<CString> items;
  for (size_t i = 1; i <= capacity; ++i) {
    const CString item = ReadText(section, Numbered(prefix, i).c_str());
    if (item.empty()) break;
    items.push_back(item);
  }
  return items;
}

void WriteList(const char* section, const char* prefix, const std::vector<CString>& items,
               size_t capacity) {
  // Runs to capacity, not to the list's size: two items with capacity 4 write entries 1 and 2 and
  // pass null for 3 and 4. Items past capacity are not written.
  for (size_t i = 1; i <= capacity; ++i) {
    const std::string entry = Numbered(prefix, i);
    AfxGetApp()->WriteProfileString(section, entry.c_str(),
                                    i <= items.size() ? items[i - 1].c_str() : nullptr);
  }
}

}  // namespace KeptSettings
