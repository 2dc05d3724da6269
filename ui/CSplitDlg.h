// CSplitDlg: the split options dialog, asking how the open file is to be split,
// and saying, as the user types, what the split will write and where.
#pragma once

#include <cstdint>

#include "CDialog.h"
#include "CEdit.h"
#include "SplitOptions.h"

class CSplitDlg : public CDialog {
 public:
  // sourceSize: the bytes of the file to be split, for the line saying what
  // the split will write.
  CSplitDlg(CWnd* parent, uint64_t sourceSize);

  // What the user chose; the defaults until the dialog has run. The max file
  // size is the typed number times the unit.
  SplitOptions m_options;

  // The units of the max file size, in the order of the unit list.
  enum SizeUnit : int { bytes = 0, kilobytes, megabytes, gigabytes };

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  // Called when the dialog opens: fills the lists and shows the defaults with
  // the max-size box enabled.
  BOOL OnInitDialog() override;
  // Called for "Split" and Enter: closes only when every box reads back.
  void OnOK() override;
  // Called for "Cancel", Esc and the close box: closes whatever the boxes hold.
  void OnCancel() override;

  // Called for a click on either mode button, also on the one already checked:
  // enables the boxes of the chosen mode and clears both numbers.
  void OnModeChosen();
  // Called when the max-size box or the unit changes by hand: the preset no
  // longer says what they hold.
  void OnSizeEdited();
  // Called when a preset is chosen: its size goes into the box and the unit.
  void OnPresetChosen();
  // Called when anything the two lines depend on changes.
  void UpdateLines();

 private:
  // The boxes read as the data exchange reads them, into a record of their
  // own and without a message: the message of the first box that would fail
  // goes to failure instead (empty when none does), and a box that fails
  // gives the default.
  SplitOptions ReadQuietly(CString& failure) const;
  // What the options will write from the source, or why the split refuses them.
  CString PlanLine(const SplitOptions& options) const;

  uint64_t m_sourceSize;
  // What the size was typed as; m_options.maxFileSize is their product.
  uint32_t m_sizeNumber = 0;
  int m_sizeUnit = bytes;
  // Set while the dialog itself writes the size, which is no edit by hand.
  bool m_settingSize = false;

  CEdit m_fileCountEdit;
  CEdit m_maxSizeEdit;
  CWnd m_unitList;
  CWnd m_presetList;
};
