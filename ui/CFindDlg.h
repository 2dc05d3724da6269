// CFindDlg: the Find dialog, asking for the text to look for in the open file.
#pragma once

#include <vector>

#include "CDialog.h"
#include "CString.h"

class CFindDlg : public CDialog {
 public:
  // The longest text the box takes.
  static constexpr int maxTextLength = 255;

  explicit CFindDlg(CWnd* parent = nullptr);

  // What the boxes show when the dialog opens, and what was chosen after "Find Next".
  CString m_text;
  std::vector<CString> m_texts;  // offered in the text box's list, in order
  bool m_matchCase = false;
  bool m_regex = false;  // the text is a regular expression
  bool m_wrap = false;   // past the end (Up: the start) on from the other end
  bool m_up = false;     // which way "Find Next" looks: Up, or Down from the block on display

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  // Called when the dialog opens: "Find Next" only for a text to look for.
  BOOL OnInitDialog() override;
  // Called for "Find Next" and Enter: closes only with a text to look for.
  // Enter reaches here even while the button is disabled.
  void OnOK() override;

  // Called whenever the text changes, and when one of the list is chosen.
  void OnTextChanged();
  void OnTextChosen();
  // Called for "Find All": closes with IDC_FIND_ALL, as "Find Next" does with IDOK.
  void OnFindAll();

 private:
  bool HasText() const;
  void EnableFind(bool enable);
};
