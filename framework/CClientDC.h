// CClientDC: the device context of a window's client area, released by the destructor.
#pragma once

#include <windows.h>

#include "CDC.h"

class CClientDC : public CDC {
 public:
  explicit CClientDC(HWND window) : CDC(::GetDC(window)), m_hWnd(window) {}
  ~CClientDC() override {
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, m_hDC);
  }

 private:
  HWND m_hWnd;
};
