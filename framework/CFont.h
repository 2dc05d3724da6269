// CFont: a font the object owns, deleted by its destructor.
#pragma once

#include <windows.h>

class CFont {
 public:
  CFont() = default;
  ~CFont() { DeleteObject(); }
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // Makes the font from its description; false when there already is one or GDI refuses.
  BOOL CreateFontIndirect(const LOGFONTA& description);
  BOOL DeleteObject();
  BOOL GetLogFont(LOGFONTA* description) const { return GetLogFont(m_hObject, description); }
  // The description of any font, this object's or not.
  static BOOL GetLogFont(HFONT font, LOGFONTA* description);

  HFONT m_hObject = nullptr;
};
