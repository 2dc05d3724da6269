#include "CAboutBox.h"

#include "CDataExchange.h"
#include "ResourceString.h"
#include "resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUTBOX) {}

void CAboutBox::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_BUILD, m_buildText);
  DDX_Control(pDX, IDC_LINK, m_link);
}

BOOL CAboutBox::OnInitDialog() {
  CDialog::OnInitDialog();
  // When this file was compiled: "Mmm dd yyyy - hh:mm:ss".
  m_buildText += __DATE__ " - " __TIME__;
  CString url;
  LoadResourceString(IDS_LINK_URL, url);
  // The label keeps its short caption; the click and the tooltip use the full address.
  m_link.SetURL(url);
  m_link.SetUnderline(FALSE);
  UpdateData(FALSE);
  return TRUE;
}
