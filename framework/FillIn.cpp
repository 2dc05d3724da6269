/*
 * Fills numbered markers while copying the pattern from left to right.
 */
#include "FillIn.h"

CString FillIn(const CString& pattern, std::initializer_list<std::string> values) {
  CString text;
  text.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // With two values, "%3" gives index 2, which is out of range, so the marker is copied as text.
    const size_t index = static_cast<size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      text += values.begin()[index];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}
