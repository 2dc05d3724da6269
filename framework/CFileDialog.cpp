#include "CFileDialog.h"

#include "CFile.h"
#include "CWnd.h"
#include "WideText.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_ofn{}, m_open(openFileDialog), m_file(maxPath, L'\0') {
  if (filter != nullptr) {
    m_filter = Wide(filter);
    for (wchar_t& c : m_filter) {
      if (c == L'|') c = L'\0';
    }
    // The list ends with two zeros even when the text lacks its closing "||".
    m_filter.push_back(L'\0');
  }
  // The platform wants the extension without its dot; with it the name
  // would come back as "name..txt".
  if (defaultExt != nullptr)
    m_defaultExt = Wide(defaultExt[0] == '.' ? defaultExt + 1 : defaultExt);
  // A name too long for the buffer is cut, keeping the zero at its end.
  if (fileName != nullptr) Wide(fileName).copy(&m_file[0], maxPath - 1);

  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = &m_file[0];
  m_ofn.nMaxFile = maxPath;
  m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
  // The hook only centres the dialog over its owner.
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  m_ofn.lpfnHook = &CFileDialog::HookProc;
}

CString CFileDialog::GetPathName() const { return Utf8(m_file.c_str()); }

void CFileDialog::SetInitialFolder(const CString& folder) {
  m_initialFolder = Wide(folder);
  m_ofn.lpstrInitialDir = m_initialFolder.empty() ? nullptr : m_initialFolder.c_str();
}

INT_PTR CFileDialog::DoModal() {
  const BOOL chosen = m_open ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  if (!chosen) return IDCANCEL;
  // Windows leaves the chosen file's folder current; Wine only when the user
  // went into that folder, not for a full path typed into the name box.
  if (!(m_ofn.Flags & OFN_NOCHANGEDIR)) CFile::EnterFolderOf(GetPathName().c_str());
  return IDOK;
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
