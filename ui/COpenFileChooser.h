// COpenFileChooser: the viewer's open-file dialog ("...", Ctrl+O, File,
// Open). It opens in the folder of the file last opened, by any way, with the
// file type last chosen in it, both kept between runs of the program.
#pragma once

#include "CString.h"
#include "CWnd.h"

class COpenFileChooser {
 public:
  // Once the window is up: the kept folder and file type.
  void Load();
  // Runs the dialog over owner; true with the chosen file's full path.
  bool Choose(CWnd& owner, CString* path);
  // Any file opened: its folder is where the dialog opens next.
  void Opened(const CString& fullPath);

 private:
  CString m_folder;
  int m_filter = 1;  // from 1, in the dialog's list
};
