#include "CFindDlg.h"

#include "CDataExchange.h"
#include "resource.h"

namespace {

// The check box's state, checked or not, tied to a flag.
void ExchangeCheck(CDataExchange* pDX, int id, bool& value) {
  if (pDX->Failed()) return;
  HWND box = pDX->PrepareCtrl(id);
  if (box == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = ::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  } else {
    ::SendMessageA(box, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

}  // namespace

CFindDlg::CFindDlg(CWnd* parent) : CDialog(IDD_FIND, parent) {}

const MessageMap* CFindDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Command<&CFindDlg::OnTextChanged>(IDC_FIND_TEXT, EN_CHANGE),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

void CFindDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_FIND_TEXT, m_text);
  DDV_MaxChars(pDX, m_text, maxTextLength);
  ExchangeCheck(pDX, IDC_MATCH_CASE, m_matchCase);
}

BOOL CFindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  OnTextChanged();
  return TRUE;
}

void CFindDlg::OnOK() {
  if (HasText()) CDialog::OnOK();
}

void CFindDlg::OnTextChanged() { ::EnableWindow(GetDlgItem(IDOK), HasText() ? TRUE : FALSE); }

bool CFindDlg::HasText() const { return ::GetWindowTextLengthA(GetDlgItem(IDC_FIND_TEXT)) > 0; }
