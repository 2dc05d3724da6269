#include "CFileDialog.h"

#include <cstring>
#include <string>

#include "CWnd.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_ofn{}, m_open(openFileDialog), m_file{} {
  if (filter != nullptr) {
    m_filter = filter;
    for (char& c : m_filter) {
      if (c == '|') c = '\0';
    }
    // The list ends with two zeros even when the text lacks its closing "||".
    m_filter.push_back('\0');
  }
  // The platform wants the extension without its dot; with it the name
  // would come back as "name..txt".
  if (defaultExt != nullptr) m_defaultExt = defaultExt[0] == '.' ? defaultExt + 1 : defaultExt;
  if (fileName != nullptr) strncpy(m_file, fileName, MAX_PATH - 1);

  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_file;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
  // The hook only centres the dialog over its owner.
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  m_ofn.lpfnHook = &CFileDialog::HookProc;
}

INT_PTR CFileDialog::DoModal() {
  const BOOL chosen = m_open ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  if (!chosen) return IDCANCEL;
  // Windows leaves the chosen file's folder current; Wine only when the user
  // went into that folder, not for a full path typed into the name box.
  if (!(m_ofn.Flags & OFN_NOCHANGEDIR)) EnterFolderOf(m_file);
  return IDOK;
}

void CFileDialog::EnterFolderOf(const char* fullPath) {
  // A folder gone meanwhile does not undo the choice: opening the file will
  // tell the caller.
  if (const char* slash = std::strrchr(fullPath, '\\')) {
    ::SetCurrentDirectoryA(
        std::string(fullPath, static_cast<size_t>(slash + 1 - fullPath)).c_str());
  }
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
    // The hook's window is a child of the real dialog.
    CWnd dialog;
    dialog.Attach(::GetParent(hWnd));
    dialog.CenterWindow();
    dialog.Detach();
  }
  return 0;
}
