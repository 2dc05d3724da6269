// CDC: a device context the object does not own (the one a message hands over).
#pragma once

#include <windows.h>

#include "CString.h"

class CDC {
 public:
  explicit CDC(HDC dc = nullptr) : m_hDC(dc) {}
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Returns the object it replaces, for putting back.
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  // The size of text drawn as one line with the selected font.
  SIZE GetTextExtent(const CString& text) const;
  COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

  HDC m_hDC;
};
