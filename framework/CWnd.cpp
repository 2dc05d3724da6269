/*
 * Ties window objects to their handles through one map and routes messages to them. SubclassWindow
 * records the object and installs StandardWindowProc, which looks the object up for each message
 * and calls WindowProc. There the child control concerned is asked first, then this object's
 * message map, then OnUnhandledCommand for commands, and last the procedure the window had before.
 * m_current holds the message in hand so that Default can pass it on, and WM_NCDESTROY undoes the
 * tie.
 */
#include "CWnd.h"

#include <unordered_map>

#include "CDataExchange.h"
#include "CFileException.h"
#include "MessageBox.h"
#include "WideText.h"

namespace {

// One thread drives every window of the program.
std::unordered_map<HWND, CWnd*>& HandleMap() {
  // Built on first use, so it is ready even for an object made before the entry point runs.
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

}  // namespace

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    // The window may outlive the object, so it gets its old procedure back. UnsubclassWindow also
    // detaches; the Detach below then matters only for an object that was merely attached.
    if (m_oldProc != nullptr) UnsubclassWindow();
    Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  const auto found = HandleMap().find(hWnd);
  return found == HandleMap().end() ? nullptr : found->second;
}

bool CWnd::Attach(HWND hWnd) {
  // Keeps the map one to one: an object holds one window, and a window belongs to one object.
  if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr) return false;
  m_hWnd = hWnd;
  HandleMap()[hWnd] = this;
  return true;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd != nullptr) HandleMap().erase(hWnd);
  m_hWnd = nullptr;
  return hWnd;
}

bool CWnd::SubclassWindow(HWND hWnd) {
  // Attaching comes first, so that m_hWnd is set for PreSubclassWindow and StandardWindowProc
  // finds the object from its first message on.
  if (!Attach(hWnd)) return false;
  PreSubclassWindow();
  m_oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StandardWindowProc)));
  return true;
}

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  HWND control = parent->GetDlgItem(id);
  return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() {
  if (m_oldProc != nullptr) {
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
    m_oldProc = nullptr;
  }
  return Detach();
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

bool CWnd::OnUnhandledCommand(UINT, UINT) { return false; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT reflected = 0; ReflectToChild(message, wParam, lParam, &reflected)) return reflected;
  // Without a control in lParam the command comes from a menu or an
  // accelerator; the accelerator's code 1 must still match code-0 entries.
  const WPARAM mapped = message == WM_COMMAND && lParam == 0 ? LOWORD(wParam) : wParam;
  Message m{message, mapped, lParam, 0};
  if (DispatchThroughMap(m)) return m.result;
  if (message == WM_COMMAND && OnUnhandledCommand(LOWORD(mapped), HIWORD(mapped))) return 0;
  // The default processing gets the original wParam, not the mapped one.
  return CallDefault(message, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Meaningful only while StandardWindowProc is handling a message, since that is what fills
  // m_current.
  return CallDefault(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  // CallWindowProcW is required here, because the stored value may be a handle that only it
  // understands and not a plain function address.
  if (m_oldProc != nullptr) return CallWindowProcW(m_oldProc, m_hWnd, message, wParam, lParam);
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                          LPARAM lParam) noexcept {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (wnd == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);

  // Messages nest: a handler that sends its own window another message enters here again.
  // Restoring the outer one afterwards lets Default still pass on the right message.
  const MSG outer = wnd->m_current;
  wnd->m_current = MSG{hWnd, message, wParam, lParam, 0, {}};
  LRESULT result = 0;
  // The framework's one catch: a file error ends the command it came from,
  // which counts as handled, and is reported; the window stays usable.
  // Nothing else is thrown by the program; anything else ends it (noexcept).
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (const CFileException& error) {
    ReportFileException(error);
    result = 0;
  }
  wnd->m_current = outer;

  if (message == WM_NCDESTROY) {
    // The window is gone: give back its procedure and the object's handle.
    WNDPROC old = wnd->m_oldProc;
    // Cleared along with the handle, so the destructor does not try to restore the procedure of a
    // window that is gone.
    wnd->m_oldProc = nullptr;
    if (old != nullptr) SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    wnd->Detach();
    // This comes last, and wnd is not touched after it, so an override may delete the object.
    wnd->PostNcDestroy();
  }
  return result;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate != FALSE);
  DoDataExchange(&exchange);
  return exchange.Failed() ? FALSE : TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

CString CWnd::TextOf(HWND hWnd) {
  const int length = ::GetWindowTextLengthW(hWnd);
  if (length <= 0) return CString();
  // The extra character is for the terminating null. The reported length can exceed the real one,
  // so the conversion uses the count actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(hWnd, &text[0], length + 1);
  return Utf8(text.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void CWnd::SetTextOf(HWND hWnd, const char* text) { ::SetWindowTextW(hWnd, Wide(text).c_str()); }

void CWnd::SetWindowText(const char* text) { SetTextOf(m_hWnd, text); }

RECT CWnd::PlaceInParent(HWND child) {
  // The rectangle is mapped as two points, its top left and bottom right corners, from screen to
  // parent coordinates.
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

RECT CWnd::GetClientRect() const {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  return rect;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::CenterWindow() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;

  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (owner != nullptr && (!::IsWindowVisible(owner) || ::IsIconic(owner))) owner = nullptr;

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(
      ::MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  RECT around = work;
  if (owner != nullptr) ::GetWindowRect(owner, &around);

  // In a work area from 0 to 1000, a window 1200 wide starts at 500 - 600 = -100; the right edge
  // check moves it to -200 and the left edge check, which must come later, to 0.
  LONG left = (around.left + around.right) / 2 - width / 2;
  LONG top = (around.top + around.bottom) / 2 - height / 2;
  // Keep it on the work area, the top left corner winning for a large window.
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The one list of messages a parent reflects: a control's notifications
// and its colour messages.
bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  UINT id = 0;
  LPARAM passed = lParam;
  if (message == WM_COMMAND && lParam != 0) {
    id = Reflected(WM_COMMAND);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    id = kReflectedCtlColor;
    // The control learns its kind from this number: WM_CTLCOLOREDIT, one above WM_CTLCOLORMSGBOX,
    // gives 1. Its handle is dropped from lParam, while the device context stays in wParam.
    passed = message - WM_CTLCOLORMSGBOX;  // CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC
  } else {
    return false;
  }
  // WM_CTLCOLORDLG names the dialog itself.
  CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
  // False also when the control has no object or declines, and the parent's own map then gets the
  // message.
  return child != nullptr && child != this && child->OnChildNotify(id, wParam, passed, result);
}

bool CWnd::OnChildNotify(UINT reflectedId, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  Message m{reflectedId, wParam, lParam, 0};
  if (!DispatchThroughMap(m)) return false;
  *result = m.result;
  return true;
}
