#include "CFont.h"

BOOL CFont::CreateFontIndirect(const LOGFONTA& description) {
  if (m_hObject != nullptr) return FALSE;
  m_hObject = ::CreateFontIndirectA(&description);
  return m_hObject != nullptr;
}

BOOL CFont::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  const BOOL deleted = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return deleted;
}

BOOL CFont::GetLogFont(HFONT font, LOGFONTA* description) {
  return font != nullptr && ::GetObjectA(font, sizeof *description, description) != 0;
}
