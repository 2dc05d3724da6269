// CDataExchange: one pass of data exchange between a window's controls and
// its fields, and the way a failing field abandons it.
// DDX_Text: text boxes tied to text and to 32- and 64-bit numbers.
// DDX_Radio: a group of radio buttons tied to the index of the checked one.
// DDX_Control: a control tied to its window object.
// DDV_MaxChars, DDV_MinMaxUInt, DDV_MinMaxInt: checks of the value just read.
#pragma once

#include <windows.h>

#include <cstdint>

#include "CString.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* window, bool saveAndValidate);

  // The control about to be exchanged, remembered for a failure and for the
  // checks that follow it. Null when the window has no such control: the
  // exchange then fails without a message, and a debug trace names the id.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  HWND LastControl() const { return m_lastControl; }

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

// Every exchange step below does nothing once an earlier step of the same
// exchange has failed.

// The box's whole text.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Plain decimal digits. A box that does not read as a number fails with
// "Please enter a positive integer." (unsigned) or "Please enter an integer."
// (signed); a failed read leaves the field as it was.
void DDX_Text(CDataExchange* pDX, int id, uint64_t& value);
void DDX_Text(CDataExchange* pDX, int id, uint32_t& value);
void DDX_Text(CDataExchange* pDX, int id, int32_t& value);

// The group of radio buttons that starts at id and runs up to the next control
// that starts a group. Save: the index of the checked button, -1 if none.
// Load: checks the button whose index is value and clears the others.
void DDX_Radio(CDataExchange* pDX, int id, int& value);

// A check box, checked or not, tied to a flag.
void DDX_Check(CDataExchange* pDX, int id, bool& value);

// A combo box's chosen entry by its index: -1 (CB_ERR) when none is chosen,
// and a load of -1 chooses none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

// Subclasses the control into its object on the first exchange only.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Save: a text longer than count fails with "Please enter no more than %1
// characters.". Load, and a save that passes: the box takes at most count
// characters of input.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);
// Save: a value outside min..max fails with "Please enter an integer between
// %1 and %2.". The value has been stored by then.
void DDV_MinMaxUInt(CDataExchange* pDX, uint32_t value, uint32_t min, uint32_t max);

// The texts the steps above fail with, filled in: for a dialog that tells of
// a box that would fail without showing a message.
namespace ExchangeText {
CString NotPositive();  // an unsigned number box
CString NotInteger();   // a signed one
CString OutOfRange(int64_t min, int64_t max);
CString TooLong(int count);
}  // namespace ExchangeText
void DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t min, int32_t max);
