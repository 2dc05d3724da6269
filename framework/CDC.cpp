/*
 * Measures text as UTF-16, so the length passed counts wide units.
 */
#include "CDC.h"

#include "WideText.h"

SIZE CDC::GetTextExtent(const CString& text) const {
  SIZE size{};
  const std::wstring wide = Wide(text);
  ::GetTextExtentPoint32W(m_hDC, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size;
}
