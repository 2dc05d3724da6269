// CViewerDlg: the viewer window, showing the open file a block at a time.
#pragma once

#include "CBlockReader.h"
#include "CDialog.h"

class CViewerDlg : public CDialog, private ReaderOwner {
 public:
  explicit CViewerDlg(CWnd* parent = nullptr);

  CBlockReader& Reader() { return m_reader; }
  HICON Icon() const { return m_hIcon; }

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Called for "Next" and for Enter in any box; never closes the window.
  void OnOK() override;

  // Called to paint; draws the icon while the window is minimised.
  void OnPaint();
  // Called for the icon shown while the minimised window is dragged.
  HCURSOR OnQueryDragIcon();
  // Called for the system menu's commands.
  void OnSysCommand(UINT id, LPARAM lParam);

  void OnBack() { m_reader.Back(); }
  void OnEnd() { m_reader.End(); }
  void OnBeginning() { m_reader.Beginning(); }
  void OnSet() { m_reader.SetJump(); }
  void OnGo() { m_reader.GoTo(); }
  // Called for "...": picks a file with the open-file dialog and opens it.
  void OnBrowse();

 private:
  void PullFields() override { UpdateData(TRUE); }
  void PushFields() override { UpdateData(FALSE); }
  void ShowMessage(const char* text) override;
  // Ends the system menu with a separator and the About entry.
  void AddAboutEntry();

  CBlockReader m_reader;
  HICON m_hIcon;
};
