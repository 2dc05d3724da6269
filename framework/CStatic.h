// CStatic: a static control, the base of controls built on one.
#pragma once

#include <windows.h>

#include "CWnd.h"

class CStatic : public CWnd {
 public:
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
};
