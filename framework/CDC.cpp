#include "CDC.h"

SIZE CDC::GetTextExtent(const CString& text) const {
  SIZE size{};
  ::GetTextExtentPoint32A(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}
