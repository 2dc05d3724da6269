// CToolTipCtrl: the common tooltip control, destroyed with the object.
#pragma once

#include <windows.h>

class CWnd;

class CToolTipCtrl {
 public:
  CToolTipCtrl() = default;
  ~CToolTipCtrl();
  CToolTipCtrl(const CToolTipCtrl&) = delete;
  CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

  // A tooltip window for tools of parent's, with extra styles beyond WS_POPUP.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool: the rectangle (client coordinates of window) that shows text, known by id.
  BOOL AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id);
  // Passes a mouse message on, so that the tooltip learns where the mouse is.
  void RelayEvent(MSG* msg);
  void UpdateTipText(const char* text, CWnd* window, UINT_PTR id);

  HWND m_hWnd = nullptr;
};
