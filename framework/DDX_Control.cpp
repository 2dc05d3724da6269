/*
 * Binds a control object to its window once, by subclassing it.
 */
#include "DDX_Control.h"

#include "CDataExchange.h"
#include "CWnd.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  if (HWND window = pDX->PrepareCtrl(id)) control.SubclassWindow(window);
}
