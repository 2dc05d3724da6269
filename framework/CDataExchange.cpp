#include "CDataExchange.h"

#include <string>

#include "CWnd.h"
#include "MessageBox.h"
#include "NumberText.h"

CDataExchange::CDataExchange(CWnd* window, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window) {}

HWND CDataExchange::PrepareCtrl(int id) {
  m_lastControl = m_pDlgWnd->GetDlgItem(id);
  m_lastIsEdit = false;
  return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  PrepareCtrl(id);
  m_lastIsEdit = true;
  return m_lastControl;
}

void CDataExchange::Fail() {
  m_failed = true;
  if (m_lastControl == nullptr) return;
  ::SetFocus(m_lastControl);
  if (m_lastIsEdit) ::SendMessageA(m_lastControl, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->Failed()) return;
  HWND control = pDX->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = CWnd::TextOf(control);
  } else {
    ::SetWindowTextA(control, value.c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int id, uint64_t& value) {
  if (pDX->Failed()) return;
  HWND control = pDX->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    uint64_t read = 0;
    if (!ReadNumberText(CWnd::TextOf(control).c_str(), read)) {
      AfxMessageBox("Please enter a positive integer.");
      pDX->Fail();
      return;
    }
    value = read;
  } else {
    ::SetWindowTextA(control, std::to_string(value).c_str());
  }
}
