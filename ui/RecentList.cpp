/*
 * Holds the list in memory and saves it whole after a change. Load comes first, since Add saves
 * whatever m_items holds at that moment. Load, Add and Remove all compare texts through Same,
 * which keeps repeats out.
 */
#include "RecentList.h"

#include <windows.h>

#include <algorithm>

#include "KeptSettings.h"
#include "WideText.h"

RecentList::RecentList(const char* section, const char* prefix, size_t capacity, Compare compare)
    : m_section(section), m_prefix(prefix), m_capacity(capacity), m_compare(compare) {}

void RecentList::Load() {
  m_items.clear();
  for (const CString& item : KeptSettings::ReadList(m_section, m_prefix, m_capacity)) {
    const bool repeated = std::any_of(m_items.begin(), m_items.end(),
                                      [&](const CString& listed) { return Same(listed, item); });
    // The first of two equal texts stays, with its spelling: ignoring case, "A", "b", "a" loads as
    // "A", "b".
    if (!repeated) m_items.push_back(item);
  }
}

void RecentList::Add(const CString& text) {
  Erase(text);
  // With the older copy gone, adding C to A, B, C gives C, A, B.
  m_items.insert(m_items.begin(), text);
  if (m_items.size() > m_capacity) m_items.resize(m_capacity);
  Save();
}

bool RecentList::Remove(const CString& text) {
  const size_t before = m_items.size();
  Erase(text);
  // Erase reports nothing, so the size tells; an unlisted text causes no save.
  if (m_items.size() == before) return false;
  Save();
  return true;
}

bool RecentList::Same(const CString& a, const CString& b) const {
  if (m_compare == Compare::exact) return a == b;
  // As the file system compares names: every script's case, no locale's rules.
  const std::wstring wideA = Wide(a), wideB = Wide(b);
  // A failed comparison returns 0, not CSTR_EQUAL, and so counts as different.
  return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

void RecentList::Erase(const CString& text) {
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                               [&](const CString& listed) { return Same(listed, text); }),
                m_items.end());
}

void RecentList::Save() const { KeptSettings::WriteList(m_section, m_prefix, m_items, m_capacity); }
