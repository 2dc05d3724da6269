// CSplitDlg: the split options dialog, asking how the open file is to be split,
// and saying, as the user types, what the split will write and where. It opens
// with the options last used and keeps them when Split closes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "CDialog.h"
#include "CEdit.h"
#include "SplitOptions.h"

class CSplitDlg : public CDialog {
 public:
  // The source's lines once they are counted (for its size as the split will
  // copy it); false while they are not.
  using CountedLines = std::function<bool(uint64_t* lines)>;

  // sourceSize: the bytes of the file to be split, for the line saying what
  // the split will write; sourceName: its file name, for the names after the
  // source; countedLines: where the plan of a split by lines finds the count
  // (none: never counted).
  CSplitDlg(CWnd* parent, uint64_t sourceSize, const CString& sourceName = CString(),
            CountedLines countedLines = CountedLines());

  // What the user chose; the defaults until the dialog has run. The max file
  // size is the typed number times the unit.
  SplitOptions m_options;

  // The units of the max file size, in the order of the unit list.
  enum SizeUnit : int { bytes = 0, kilobytes, megabytes, gigabytes };

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  // Called when the dialog opens: fills the lists and shows the options last
  // used, with the boxes of their mode enabled.
  BOOL OnInitDialog() override;
  // Called for "Split" and Enter: closes only when every box reads back, and
  // then keeps what they hold for the next time.
  void OnOK() override;
  // Called for "Cancel", Esc and the close box: closes whatever the boxes hold.
  void OnCancel() override;

  // Called for a click on a mode button, also on the one already checked:
  // enables the boxes of the chosen mode and clears the size and the count.
  void OnModeChosen();
  // Called when the max-size box or the unit changes by hand: the preset no
  // longer says what they hold.
  void OnSizeEdited();
  // Called when a preset is chosen: its size goes into the box and the unit.
  void OnPresetChosen();
  // Called for a click on "Split at line ends": the header box follows it.
  void OnLineEndsClicked();
  // Called for a click on "Name parts after the source": the name boxes show
  // the source's names, or again what they held before.
  void OnNamesClicked();
  void OnChooseFolder();
  // Sets every field back to its default; nothing is kept until Split.
  void OnDefaults();
  // While the source is counted: shows the plan again once it is.
  LRESULT OnTimer(WPARAM id, LPARAM);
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
  CString LinesPlanLine(const SplitOptions& options) const;
  // Each box enabled as the mode and the check boxes have it.
  void EnableBoxes();
  bool Checked(int id) const;
  // The mode of the radio button checked, or -1 for none.
  int CheckedMode() const;
  // The four name boxes' texts.
  void SetNameTexts(const CString (&texts)[4]);
  // What Split keeps: the options read, with the names typed rather than
  // the source's.
  void Keep() const;

  uint64_t m_sourceSize;
  CString m_sourceName;
  CountedLines m_countedLines;
  // What the size was typed as; m_options.maxFileSize is their product.
  uint32_t m_sizeNumber = 0;
  int m_sizeUnit = bytes;
  int m_keptPreset = -1;
  // Set while the dialog itself writes the size, which is no edit by hand.
  bool m_settingSize = false;
  // While the names are the source's: the mask, extension, incrementer and
  // digits boxes' texts as they were, to give back.
  CString m_typedNames[4];
  bool m_counting = false;  // the plan's timer runs

  CEdit m_fileCountEdit;
  CEdit m_maxSizeEdit;
  CWnd m_unitList;
  CWnd m_presetList;
};
