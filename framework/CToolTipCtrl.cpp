// The tooltip's header wants windows.h first; CToolTipCtrl.h brings it, and
// as this file's own header it always stays on top.
#include "CToolTipCtrl.h"

#include <commctrl.h>

#include "CWnd.h"

CToolTipCtrl::~CToolTipCtrl() {
  // An owned popup: it may have gone with its owner already.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  if (m_hWnd != nullptr) return FALSE;
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);
  m_hWnd =
      ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, parent != nullptr ? parent->m_hWnd : nullptr,
                        nullptr, ::GetModuleHandleA(nullptr), nullptr);
  return m_hWnd != nullptr;
}

namespace {

TTTOOLINFOA ToolInfo(CWnd* window, UINT_PTR id, const char* text) {
  TTTOOLINFOA info{};
  // The size every version of the control takes, not only the newest.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = window != nullptr ? window->m_hWnd : nullptr;
  info.uId = id;
  info.lpszText = const_cast<char*>(text);
  return info;
}

}  // namespace

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id) {
  TTTOOLINFOA info = ToolInfo(window, id, text);
  if (rect != nullptr) info.rect = *rect;
  return static_cast<BOOL>(
      ::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id) {
  TTTOOLINFOA info = ToolInfo(window, id, text);
  ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}
