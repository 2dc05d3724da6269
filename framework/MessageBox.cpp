/*
 * Shows the program's modal boxes through the wide API: every path ends in ShowBox, which converts
 * the UTF-8 text and takes the owner from MessageBoxOwner.
 */
#include "MessageBox.h"

#include "CFileException.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "ResourceString.h"
#include "WideText.h"

namespace {

int ShowBox(const char* text, UINT type) {
  CWinApp* app = AfxGetApp();
  // Kept in a local because MessageBoxW gets a pointer into it. With no application the caption is
  // null and Windows supplies its default title.
  const std::wstring caption = app != nullptr ? Wide(app->m_appName) : std::wstring();
  return ::MessageBoxW(MessageBoxOwner(), Wide(text).c_str(),
                       app != nullptr ? caption.c_str() : nullptr, type);
}

}  // namespace

HWND MessageBoxOwner() {
  if (HWND active = ::GetActiveWindow()) return active;
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr) {
    return ::GetLastActivePopup(app->m_pMainWnd->m_hWnd);
  }
  return nullptr;
}

int AfxMessageBox(const char* text, UINT type) {
  // Only the icon bits are tested, so MB_YESNO alone gains the exclamation.
  if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
  return ShowBox(text, type);
}

int AfxMessageBox(UINT textId, UINT type) {
  CString text;
  return LoadResourceString(textId, text) ? AfxMessageBox(text.c_str(), type) : 0;
}

void ReportFileException(const CFileException& error) {
  ShowBox(error.GetErrorMessage().c_str(), MB_OK | MB_ICONSTOP);
}
