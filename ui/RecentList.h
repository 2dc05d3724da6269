// RecentList: the last few texts used, most recent first, none twice, kept
// in the settings as entries of one section.
#pragma once

#include <vector>

#include "CString.h"

class RecentList {
 public:
  enum class Compare { exact, ignoringCase };

  // Entries prefix1 .. prefix<capacity> of the section.
  RecentList(const char* section, const char* prefix, size_t capacity, Compare compare);

  // The list as kept; repeats and entries past the capacity left out.
  void Load();
  // Puts the text first, dropping an older copy and the oldest past the
  // capacity, and keeps the list.
  void Add(const CString& text);
  // Takes the text out and keeps the list; false when it was not listed.
  bool Remove(const CString& text);

  const std::vector<CString>& Items() const { return m_items; }

 private:
  bool Same(const CString& a, const CString& b) const;
  void Erase(const CString& text);
  void Save() const;

  const char* m_section;
  const char* m_prefix;
  size_t m_capacity;
  Compare m_compare;
  std::vector<CString> m_items;
};
