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
  BOOL CreateFontIndirect(const LOGFONTW& description);
  BOOL DeleteObject();
  // The description of a font, this object's or any other.
  static BOOL GetLogFont(HFONT font, LOGFONTW* description);

  HFONT m_hObject = nullptr;
};
