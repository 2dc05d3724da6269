#include "CWinApp.h"

#include "CDialog.h"
#include "MessageBox.h"

namespace {

CWinApp* g_app = nullptr;

// The dialog the help is about: the one holding the focus, else the active one.
UINT HelpTemplateId() {
  HWND start = ::GetFocus();
  if (start == nullptr) start = ::GetActiveWindow();
  for (HWND h = start; h != nullptr; h = ::GetParent(h)) {
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) {
      return dialog->TemplateId();
    }
  }
  return 0;
}

}  // namespace

CWinApp* AfxGetApp() { return g_app; }

CWinApp::CWinApp() : m_hInstance(::GetModuleHandleA(nullptr)) {
  g_app = this;
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const CString file(path, length < MAX_PATH ? length : 0);
  const size_t slash = file.find_last_of("\\/");
  const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const size_t dot = file.find_last_of('.');
  const size_t nameEnd = dot == CString::npos || dot < nameStart ? file.size() : dot;
  m_appName = file.substr(nameStart, nameEnd - nameStart);
  m_helpFilePath = file.substr(0, nameEnd) + ".HLP";
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

void CWinApp::OnHelp() { WinHelp(0x20000 + HelpTemplateId(), HELP_CONTEXT); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  if (!::WinHelpA(main, m_helpFilePath.c_str(), command, data)) {
    AfxMessageBox("Failed to launch help.");
  }
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(id)); }

void CWinApp::BeginWaitCursor() {
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (m_waitCount++ == 0) m_cursorBeforeWait = previous;
}

void CWinApp::EndWaitCursor() {
  if (m_waitCount == 0) return;
  if (--m_waitCount == 0) ::SetCursor(m_cursorBeforeWait);
}
