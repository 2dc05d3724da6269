// CAboutBox: the About dialog, with the build stamp and the link to the web site.
#pragma once

#include "CDialog.h"
#include "CLinkLabel.h"
#include "CString.h"

class CAboutBox : public CDialog {
 public:
  CAboutBox();
  ~CAboutBox() override = default;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CString m_buildText;
  CLinkLabel m_link;
};
