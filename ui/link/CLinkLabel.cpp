#include "CLinkLabel.h"

#include "CClientDC.h"
#include "CDC.h"
#include "CPaintDC.h"
#include "LinkLauncher.h"

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr WORD kHandCursorId = 106;  // in the help viewer

}  // namespace

CLinkLabel::CLinkLabel() : m_hoverColour(::GetSysColor(COLOR_HIGHLIGHT)) {}

CLinkLabel::~CLinkLabel() {
  if (m_linkCursor != nullptr) ::DestroyCursor(m_linkCursor);
}

const MessageMap* CLinkLabel::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::ReflectedCommand<&CLinkLabel::OnClicked>(STN_CLICKED),
      Map::ReflectedCtlColor<&CLinkLabel::CtlColor>(),
      Map::SetCursor<&CLinkLabel::OnSetCursor>(),
      Map::MouseMove<&CLinkLabel::OnMouseMove>(),
      Map::Raw<&CLinkLabel::OnCaptureChanged>(WM_CAPTURECHANGED),
      Map::Paint<&CLinkLabel::OnPaint>(),
      Map::Raw<&CLinkLabel::OnSetFocus>(WM_SETFOCUS),
      Map::Raw<&CLinkLabel::OnKillFocus>(WM_KILLFOCUS),
      Map::Raw<&CLinkLabel::OnGetDlgCode>(WM_GETDLGCODE),
      Map::Raw<&CLinkLabel::OnKeyDown>(WM_KEYDOWN),
  };
  static const MessageMap map(CStatic::ThisMessageMap(), entries);
  return &map;
}

void CLinkLabel::PreSubclassWindow() {
  // Clicks are reported only with the notify style.
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() | SS_NOTIFY));

  const CString caption = GetWindowText();
  if (m_url.empty()) m_url = caption;
  if (caption.empty()) SetWindowText(m_url.c_str());

  LOGFONTW description{};
  // A control without a font draws in the system font.
  if (!CFont::GetLogFont(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), &description)) {
    CFont::GetLogFont(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)), &description);
  }
  MakeFont(description);

  PositionWindow();
  SetDefaultCursor();

  m_toolTip.Create(this);
  const RECT client = GetClientRect();
  m_toolTip.AddTool(this, m_url.c_str(), &client, kToolId);

  CStatic::PreSubclassWindow();
}

void CLinkLabel::MakeFont(LOGFONTW description) {
  description.lfUnderline = m_underline ? TRUE : FALSE;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(description);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
}

BOOL CLinkLabel::PreTranslateMessage(MSG* msg) {
  m_toolTip.RelayEvent(msg);
  return CStatic::PreTranslateMessage(msg);
}

HBRUSH CLinkLabel::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(m_overControl ? m_hoverColour : m_visited ? m_visitedColour : m_linkColour);
  dc->SetBkMode(TRANSPARENT);
  // The dialog's background shows through.
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CLinkLabel::OnSetCursor(HWND, UINT, UINT) {
  if (m_linkCursor == nullptr) return FALSE;
  ::SetCursor(m_linkCursor);
  return TRUE;
}

void CLinkLabel::OnMouseMove(UINT, POINT point) {
  Default();
  if (m_overControl) {
    const RECT client = GetClientRect();
    if (!::PtInRect(&client, point)) {
      m_overControl = FALSE;
      ::ReleaseCapture();
      Redraw();
    }
  } else {
    m_overControl = TRUE;
    Redraw();
    // The capture brings the move that leaves the label again.
    ::SetCapture(m_hWnd);
  }
}

LRESULT CLinkLabel::OnCaptureChanged(WPARAM, LPARAM newCapture) {
  const LRESULT result = Default();
  // Without the capture no move would tell the label that the mouse has left.
  if (m_overControl && reinterpret_cast<HWND>(newCapture) != m_hWnd) {
    m_overControl = FALSE;
    Redraw();
  }
  return result;
}

void CLinkLabel::Redraw() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLinkLabel::OnClicked() {
  const int result = GotoURL(m_url.c_str(), SW_SHOW);
  m_visited = result > 32;
  if (m_visited) {
    SetVisited(TRUE);
  } else {
    ::MessageBeep(MB_ICONEXCLAMATION);
    ReportError(result);
  }
}

void CLinkLabel::OnPaint() {
  CPaintDC paint(m_hWnd);
  const RECT client = GetClientRect();
  // The static draws only the caption's letters, over whatever is there: the
  // dialog's background goes first, so that no focus rectangle outlives the focus.
  HWND parent = ::GetParent(m_hWnd);
  const LRESULT background =
      ::SendMessageW(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(paint.m_hDC),
                     reinterpret_cast<LPARAM>(parent));
  if (background != 0) ::FillRect(paint.m_hDC, &client, reinterpret_cast<HBRUSH>(background));
  // The static's own drawing, colours from the parent's colour message included.
  SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(paint.m_hDC), PRF_CLIENT);
  // The label is the size of its caption: the rectangle runs round its edge.
  if (m_focused) ::DrawFocusRect(paint.m_hDC, &client);
}

LRESULT CLinkLabel::OnSetFocus(WPARAM, LPARAM) {
  const LRESULT result = Default();
  m_focused = TRUE;
  Redraw();
  return result;
}

LRESULT CLinkLabel::OnKillFocus(WPARAM, LPARAM) {
  const LRESULT result = Default();
  m_focused = FALSE;
  Redraw();
  return result;
}

LRESULT CLinkLabel::OnGetDlgCode(WPARAM, LPARAM message) {
  const LRESULT code = Default();
  // Only Enter: Tab and Esc stay the dialog's. The dialog manager names the key
  // it is about to handle; at other times there is no message.
  const MSG* msg = reinterpret_cast<const MSG*>(message);
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    return code | DLGC_WANTMESSAGE;
  }
  return code;
}

LRESULT CLinkLabel::OnKeyDown(WPARAM key, LPARAM flags) {
  // A key held down repeats; the address opens once.
  const bool repeated = (flags & (LPARAM{1} << 30)) != 0;
  if (key != VK_RETURN && key != VK_SPACE) return Default();
  if (!repeated) OnClicked();
  return 0;
}

void CLinkLabel::SetVisited(BOOL visited) {
  m_visited = visited;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CLinkLabel::SetURL(const CString& url) {
  m_url = url;
  if (m_hWnd == nullptr) return;
  PositionWindow();
  m_toolTip.UpdateTipText(m_url.c_str(), this, kToolId);
}

void CLinkLabel::SetUnderline(BOOL underline) {
  m_underline = underline;
  if (m_hWnd == nullptr) return;
  LOGFONTW description{};
  if (!CFont::GetLogFont(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), &description)) return;
  MakeFont(description);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CLinkLabel::PositionWindow() {
  if (m_hWnd == nullptr || !m_adjustToFit) return;
  RECT rect = PlaceInParent(m_hWnd);

  SIZE text{};
  {
    CClientDC dc(m_hWnd);
    HGDIOBJ previous = dc.SelectObject(m_font.m_hObject);
    text = dc.GetTextExtent(GetWindowText());
    dc.SelectObject(previous);
  }

  // Integer halves toward zero; a negative one grows the rectangle.
  const DWORD style = GetStyle();
  if (style & SS_CENTERIMAGE) {
    const LONG d = (rect.bottom - rect.top - text.cy) / 2;
    rect.top += d;
    rect.bottom -= d;
  } else {
    rect.bottom = rect.top + text.cy;
  }
  if (style & SS_CENTER) {
    const LONG d = (rect.right - rect.left - text.cx) / 2;
    rect.left += d;
    rect.right -= d;
  } else if (style & SS_RIGHT) {
    rect.left = rect.right - text.cx;
  } else {
    rect.right = rect.left + text.cx;
  }
  ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER);
}

void CLinkLabel::SetDefaultCursor() {
  if (m_linkCursor != nullptr) return;
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::wstring module = std::wstring(path, length) + L"\\winhlp32.exe";
  // Only its resources are wanted: none of its code runs.
  HMODULE helpViewer = ::LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (helpViewer == nullptr) return;
  if (HCURSOR hand = ::LoadCursorW(helpViewer, MAKEINTRESOURCEW(kHandCursorId))) {
    m_linkCursor = static_cast<HCURSOR>(::CopyIcon(hand));
  }
  ::FreeLibrary(helpViewer);
}
