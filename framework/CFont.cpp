/*
 * Creates, frees and describes GDI fonts; an object holds at most one, and a null handle means
 * none.
 */
#include "CFont.h"

BOOL CFont::CreateFontIndirect(const LOGFONTW& description) {
  if (m_hObject != nullptr) return FALSE;
  m_hObject = ::CreateFontIndirectW(&description);
  return m_hObject != nullptr;
}

BOOL CFont::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  const BOOL deleted = ::DeleteObject(m_hObject);
  // Cleared even when GDI refuses, so a second call returns FALSE.
  m_hObject = nullptr;
  return deleted;
}

BOOL CFont::GetLogFont(HFONT font, LOGFONTW* description) {
  return font != nullptr && ::GetObjectW(font, sizeof *description, description) != 0;
}
