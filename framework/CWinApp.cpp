/*
 * Keeps the pointer to the application object and derives the program's name and help path from
 * its file. The constructor registers the object, and from then on AfxGetApp and
 * AfxGetResourceHandle answer from it. Help requests combine that path with the dialog found from
 * the focus.
 */
#include "CWinApp.h"

#include <shellapi.h>

#include "CDialog.h"
#include "MessageBox.h"
#include "WideText.h"

namespace {

CWinApp* g_app = nullptr;

// The dialog the help is about: the one holding the focus, else the active one.
UINT HelpTemplateId() {
  HWND start = ::GetFocus();
  if (start == nullptr) start = ::GetActiveWindow();
  // The focus is usually on a control inside the dialog, so the search climbs through the parents.
  for (HWND h = start; h != nullptr; h = ::GetParent(h)) {
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) {
      return dialog->TemplateId();
    }
  }
  return 0;
}

// The program file's full path; the program may live in a folder past MAX_PATH.
CString ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return CString();
    // A path that fills the buffer may have been cut.
    if (length < path.size()) return Utf8(path.data(), length);
    // The size doubles from 260, so the last try has 33280 characters; a path that fills even that
    // gives an empty string.
    if (path.size() >= 32768) return CString();
    path.resize(path.size() * 2);
  }
}

}  // namespace

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetResourceHandle() {
  return g_app != nullptr ? g_app->m_hInstance : ::GetModuleHandleW(nullptr);
}

CWinApp::CWinApp() : m_hInstance(::GetModuleHandleW(nullptr)) {
  g_app = this;
  const CString file = ModuleFileName();
  const size_t slash = file.find_last_of("\\/");
  const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const size_t dot = file.find_last_of('.');
  // A dot in a folder name starts no extension: in "C:\a.b\tool" the dot is at 4 and the name
  // starts at 7, so the name runs to the end.
  const size_t nameEnd = dot == CString::npos || dot < nameStart ? file.size() : dot;
  m_appName = file.substr(nameStart, nameEnd - nameStart);
  m_helpFilePath = file.substr(0, nameEnd) + ".HLP";
}

CWinApp::~CWinApp() {
  // A later application object may have taken the pointer over; then it stays.
  if (g_app == this) g_app = nullptr;
}

void CWinApp::OnHelp() { WinHelp(0x20000 + HelpTemplateId(), HELP_CONTEXT); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  if (!::WinHelpW(main, Wide(m_helpFilePath).c_str(), command, data)) {
    AfxMessageBox("Failed to launch help.");
  }
}

std::vector<CString> CWinApp::CommandLineArguments() {
  std::vector<CString> arguments;
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(words[i]));
  ::LocalFree(words);
  return arguments;
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

void CWinApp::BeginWaitCursor() {
  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // Only the outermost call saves the cursor; a nested one would save the wait cursor itself.
  if (m_waitCount++ == 0) m_cursorBeforeWait = previous;
}

void CWinApp::EndWaitCursor() {
  if (m_waitCount == 0) return;
  if (--m_waitCount == 0) ::SetCursor(m_cursorBeforeWait);
}
