// CGoToLineDlg: the Go to Line dialog, asking for the number of the line to show.
#pragma once

#include <cstdint>

#include "CDialog.h"
#include "CString.h"

class CGoToLineDlg : public CDialog {
 public:
  explicit CGoToLineDlg(CWnd* parent = nullptr);

  // Set before it opens: the lines counted so far, and whether that is all of
  // the file. While counting, any line from 1 on is taken: the command waits
  // for the count to reach it.
  uint64_t m_lines = 0;
  bool m_counted = false;
  // The text in the box, when it opens and as it closed with "Go".
  CString m_text;
  // After "Go": the line chosen.
  uint64_t m_line = 0;

  // Reads a line number as typed: decimal digits with white space around
  // them and nothing else; false for anything else, and for a number too
  // large for 64 bits, which is no line of any file.
  static bool ReadLineNumber(const CString& text, uint64_t& line);
  // "Please specify a line from 1 to N.", N grouped as the locale writes numbers.
  static CString OutOfRangeText(uint64_t lines);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Called when the dialog opens: the range line says which lines there are.
  BOOL OnInitDialog() override;
  // Called for "Go" and Enter: closes only with a line there is (or, while
  // counting, may be); otherwise says which lines there are and stays open.
  void OnOK() override;
};
