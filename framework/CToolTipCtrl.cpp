// The tooltip's header wants windows.h first; CToolTipCtrl.h brings it, and
// as this file's own header it always stays on top.
#include "CToolTipCtrl.h"

#include <commctrl.h>

#include "CWnd.h"
#include "WideText.h"

CToolTipCtrl::~CToolTipCtrl() {
  // An owned popup: it may have gone with its owner already.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  if (m_hWnd != nullptr) return FALSE;
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);
  m_hWnd =
      ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, parent != nullptr ? parent->m_hWnd : nullptr,
                        nullptr, ::GetModuleHandleW(nullptr), nullptr);
  return m_hWnd != nullptr;
}

namespace {

// text must outlive the call the tool is passed to.
TTTOOLINFOW ToolInfo(CWnd* window, UINT_PTR id, const std::wstring& text) {
  TTTOOLINFOW info{};
  // The size every version of the control takes, not only the newest.
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = window != nullptr ? window->m_hWnd : nullptr;
  info.uId = id;
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  return info;
}

}  // namespace

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id) {
  const std::wstring wideText = Wide(text);
  TTTOOLINFOW info = ToolInfo(window, id, wideText);
  if (rect != nullptr) info.rect = *rect;
  return static_cast<BOOL>(
      ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id) {
  const std::wstring wideText = Wide(text);
  TTTOOLINFOW info = ToolInfo(window, id, wideText);
  ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}
