// CFileDialog: the platform's open-file (or save-file) dialog, centred over its owner.
#pragma once

#include <windows.h>
// commdlg.h needs windows.h before it.
#include <commdlg.h>

#include <string>

#include "CString.h"

class CWnd;

class CFileDialog {
 public:
  // The longest path the dialog hands back, in UTF-16 units with the zero:
  // the longest the system's file calls take.
  static constexpr DWORD maxPath = 32768;

  // filter: "Name|pattern|Name|pattern||". defaultExt with or without its dot.
  // Texts are UTF-8.
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when a file was chosen, IDCANCEL otherwise (also when the dialog failed).
  // After IDOK the chosen file's folder is the current directory, unless
  // m_ofn.Flags holds OFN_NOCHANGEDIR, on every platform.
  INT_PTR DoModal();
  // The chosen file's full path, UTF-8.
  CString GetPathName() const;
  // The folder the dialog opens in (UTF-8); empty: the platform's choice.
  void SetInitialFolder(const CString& folder);

  OPENFILENAMEW m_ofn;

 private:
  static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL m_open;
  std::wstring m_filter;  // the filter with its separators turned into zeros
  std::wstring m_defaultExt;
  std::wstring m_initialFolder;
  std::wstring m_file;  // maxPath units, the chosen path up to its zero
};
