// CProgressDlg: the window a long job shows while it runs: what it is doing,
// a bar and the amounts, and Cancel.
#pragma once

#include <cstdint>
#include <functional>

#include "CDialog.h"
#include "CString.h"

class CProgressDlg : public CDialog {
 public:
  // onCancel runs for Cancel, Esc and the close box; the window stays until
  // its owner destroys it.
  explicit CProgressDlg(std::function<void()> onCancel);

  // Opens it over the owner, which it disables as a modal dialog would, and
  // gives it the focus; false when it could not be made.
  bool Open(CWnd* owner, const CString& caption);
  // Enables the owner again and destroys the window.
  void Close();

  void SetStep(const CString& text);
  // done of total bytes, going at rate bytes a second (0 when not known).
  void SetAmounts(uint64_t done, uint64_t total, double rate);

  // What the amounts line says for these figures.
  static CString AmountsText(uint64_t done, uint64_t total, double rate);
  // A size as Explorer writes it ("1.50 GB", "700 bytes").
  static CString SizeText(uint64_t bytes);
  // A time still to go, in words, rounded as a user reads it.
  static CString TimeText(double seconds);

 protected:
  void OnOK() override {}
  void OnCancel() override;

 private:
  std::function<void()> m_onCancel;
  HWND m_owner = nullptr;
  CString m_step, m_amounts;  // as shown, so that an unchanged line is not set again
  int m_bar = -1;
};
