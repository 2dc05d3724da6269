// CSplitDlg: the split options dialog, asking how the open file is to be split.
#pragma once

#include "CDialog.h"
#include "CEdit.h"
#include "SplitOptions.h"

class CSplitDlg : public CDialog {
 public:
  explicit CSplitDlg(CWnd* parent = nullptr);

  // What the user chose; the defaults until the dialog has run.
  SplitOptions m_options;

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  // Called when the dialog opens: shows the defaults with the max-size box enabled.
  BOOL OnInitDialog() override;
  // Called for "Split" and Enter: closes only when every box reads back.
  void OnOK() override;
  // Called for "Cancel", Esc and the close box: closes whatever the boxes hold.
  void OnCancel() override;

  // Called for a click on either mode button, also on the one already checked:
  // enables the box of the chosen mode and clears both numbers.
  void OnModeChosen();

 private:
  CEdit m_fileCountEdit;
  CEdit m_maxSizeEdit;
};
