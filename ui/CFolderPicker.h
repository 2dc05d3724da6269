// CFolderPicker: the system's folder picker, for the folder of a split's parts.
#pragma once

#include <windows.h>

#include "CString.h"

class CFolderPicker {
 public:
  // Shows the picker owned by owner, with the title given, in the folder
  // start (when it exists); true, with chosen set to the folder's full path,
  // when the user chose one. The common item dialog where it can be made,
  // else the older folder browser.
  static bool Choose(HWND owner, const CString& title, const CString& start, CString* chosen);

 private:
  // False, with made false, when the item dialog cannot be made here.
  static bool ChooseByItemDialog(HWND owner, const CString& title, const CString& start,
                                 CString* chosen, bool* made);
  static bool ChooseByBrowser(HWND owner, const CString& title, const CString& start,
                              CString* chosen);
};
