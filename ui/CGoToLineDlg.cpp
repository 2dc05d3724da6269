/*
 * Asks for a line number, checks it and keeps the dialog open until it is usable or the user
 * cancels. ReadLineNumber judges only the form of the text; OnOK adds the range check and sets
 * m_line only on success.
 */
#include "CGoToLineDlg.h"

#include "CDataExchange.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "ResourceString.h"
#include "resource.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

CGoToLineDlg::CGoToLineDlg(CWnd* parent) : CDialog(IDD_GOTO_LINE, parent) {}

bool CGoToLineDlg::ReadLineNumber(const CString& text, uint64_t& line) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsSpace(text[i])) ++i;
  const size_t first = i;
  uint64_t value = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Past 2^64 - 1 it would wrap onto a small line.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // No digit was read: the box is empty, blank or starts with something else.
  if (i == first) return false;
  while (i < n && IsSpace(text[i])) ++i;
  // Anything left over, as in "12a" or "1 2", refuses the whole text.
  if (i != n) return false;
  line = value;
  return true;
}

CString CGoToLineDlg::OutOfRangeText(uint64_t lines) {
  return FillIn(LoadResourceString(IDS_LINE_OUT_OF_RANGE), {Grouped(lines)});
}

void CGoToLineDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_LINE_NUMBER, m_text); }

BOOL CGoToLineDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTextOf(GetDlgItem(IDC_LINE_RANGE),
            FillIn(LoadResourceString(m_counted ? IDS_LINE_RANGE : IDS_LINE_RANGE_COUNTING),
                   {Grouped(m_lines)})
                .c_str());
  return TRUE;
}

void CGoToLineDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  uint64_t line = 0;
  const bool read = ReadLineNumber(m_text, line);
  // Zero is well formed but no line, since counting starts at 1; the upper limit holds only once
  // m_lines is final.
  if (!read || line == 0 || (m_counted && line > m_lines)) {
    AfxMessageBox(OutOfRangeText(m_lines).c_str());
    // Back to the box with its text selected, to be typed over.
    HWND box = GetDlgItem(IDC_LINE_NUMBER);
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    return;
  }
  m_line = line;
  EndDialog(IDOK);
}
