// CDataExchange: one pass of data exchange between a window's controls and
// its fields, and the way a failing field abandons it.
// DDX_Text: text boxes tied to text and to unsigned 64-bit numbers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "CString.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* window, bool saveAndValidate);

  // The control about to be exchanged, remembered for a failure. Null when
  // the window has no such control.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);

  // Called after a field's message was shown: the focus goes back to the
  // control last prepared (its text selected when it is an edit box) and the
  // rest of this exchange is skipped.
  void Fail();
  bool Failed() const { return m_failed; }

  bool m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

 private:
  HWND m_lastControl = nullptr;
  bool m_lastIsEdit = false;
  bool m_failed = false;
};

// The box's whole text.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Plain decimal digits; a box that does not read back as a number fails with
// "Please enter a positive integer.".
void DDX_Text(CDataExchange* pDX, int id, uint64_t& value);
