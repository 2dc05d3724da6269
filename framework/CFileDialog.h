// CFileDialog: the platform's open-file (or save-file) dialog, centred over its owner.
#pragma once

#include <windows.h>
// commdlg.h needs windows.h before it.
#include <commdlg.h>

#include "CString.h"

class CWnd;

class CFileDialog {
 public:
  // filter: "Name|pattern|Name|pattern||". defaultExt with or without its dot.
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when a file was chosen, IDCANCEL otherwise (also when the dialog failed).
  // After IDOK the chosen file's folder is the current directory, unless
  // m_ofn.Flags holds OFN_NOCHANGEDIR, on every platform.
  INT_PTR DoModal();
  // The chosen file's full path.
  CString GetPathName() const { return m_file; }

  // Makes the folder of fullPath the current directory, as choosing that file
  // in the dialog does; the folder keeps its last separator, so that a drive's
  // root stays one. A path without a folder changes nothing.
  static void EnterFolderOf(const char* fullPath);

  OPENFILENAMEA m_ofn;

 private:
  static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL m_open;
  CString m_filter;  // the filter with its separators turned into zeros
  CString m_defaultExt;
  char m_file[MAX_PATH];
};
