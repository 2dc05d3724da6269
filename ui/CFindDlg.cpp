/*
 * Moves the find choices between the members and the dialog's controls, and keeps both find
 * buttons disabled while there is no text to look for. The dialog ends with IDOK or IDC_FIND_ALL,
 * by which the caller tells the two searches apart.
 */
#include "CFindDlg.h"

#include "CDataExchange.h"
#include "WideText.h"
#include "resource.h"

CFindDlg::CFindDlg(CWnd* parent) : CDialog(IDD_FIND, parent) {}

const MessageMap* CFindDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Command<&CFindDlg::OnTextChanged>(IDC_FIND_TEXT, CBN_EDITCHANGE),
      Map::Command<&CFindDlg::OnTextChosen>(IDC_FIND_TEXT, CBN_SELCHANGE),
      Map::Command<&CFindDlg::OnFindAll>(IDC_FIND_ALL),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

void CFindDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_FIND_TEXT, m_text);
  DDV_MaxChars(pDX, m_text, maxTextLength);
  DDX_Check(pDX, IDC_MATCH_CASE, m_matchCase);
  DDX_Check(pDX, IDC_FIND_REGEX, m_regex);
  DDX_Check(pDX, IDC_FIND_WRAP, m_wrap);
  // The radio buttons in template order: Up, then Down.
  int direction = m_up ? 0 : 1;
  DDX_Radio(pDX, IDC_FIND_UP, direction);
  // The exchange runs both ways, so the flag is turned into a button index and back: Up is 0, Down
  // is 1.
  m_up = direction == 0;
}

BOOL CFindDlg::OnInitDialog() {
  HWND box = GetDlgItem(IDC_FIND_TEXT);
  for (const CString& text : m_texts) {
    ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  CDialog::OnInitDialog();
  // Comes last, so that the buttons follow the text the box opens with.
  OnTextChanged();
  return TRUE;
}

void CFindDlg::OnOK() {
  if (HasText()) CDialog::OnOK();
}

void CFindDlg::OnFindAll() {
  // EndDialog alone would not fetch the controls' values, so UpdateData does it first; if it
  // fails, the dialog stays open.
  if (HasText() && UpdateData(TRUE)) EndDialog(IDC_FIND_ALL);
}

void CFindDlg::OnTextChanged() { EnableFind(HasText()); }

// The box takes the chosen text only after this notice; the list holds no empty one.
void CFindDlg::OnTextChosen() {
  EnableFind(::SendMessageW(GetDlgItem(IDC_FIND_TEXT), CB_GETCURSEL, 0, 0) != CB_ERR || HasText());
}

void CFindDlg::EnableFind(bool enable) {
  ::EnableWindow(GetDlgItem(IDOK), enable ? TRUE : FALSE);
  ::EnableWindow(GetDlgItem(IDC_FIND_ALL), enable ? TRUE : FALSE);
}

bool CFindDlg::HasText() const { return ::GetWindowTextLengthW(GetDlgItem(IDC_FIND_TEXT)) > 0; }
