// CViewerDlg: the viewer window, showing the open file a block at a time.
#pragma once

#include "CAnchorLayout.h"
#include "CBlockReader.h"
#include "CDialog.h"
#include "CDisplayBox.h"
#include "CFileSplitter.h"
#include "CFindCommand.h"
#include "CLongJob.h"
#include "SplitterOwner.h"

class CViewerDlg : public CDialog, private ReaderOwner, private SplitterOwner {
 public:
  explicit CViewerDlg(CWnd* parent = nullptr);

  CBlockReader& Reader() { return m_reader; }
  // The file to open once the window is up, as named on the command line
  // (relative to the current directory or full); a failure is reported then.
  void OpenAtStart(const CString& path) { m_startPath = path; }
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
  // Every message goes through the long job's hold: during a split or a Find
  // the commands that reach the window wait for its end.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnBack() { m_reader.Back(); }
  void OnEnd() { m_reader.End(); }
  void OnBeginning() { m_reader.Beginning(); }
  void OnSet() { m_reader.SetJump(); }
  void OnGo() { m_reader.GoTo(); }
  // Called for "...": picks a file with the open-file dialog and opens it.
  void OnBrowse();
  // Called for files dropped on the window: opens the first one as choosing it
  // with "..." does.
  void OnDropFiles(HDROP drop);
  // Called once the window is up when a file was named at start.
  LRESULT OnOpenAtStart(WPARAM, LPARAM);
  // Called for "Split File": asks for the options, splits the open file and
  // shows its first block again.
  void OnSplit();
  // Called for "Join Files": asks for a part (or its checksum list) and the
  // joined file's name, and puts the parts back together. The file shown
  // stays open.
  void OnJoin();
  // Called for Ctrl+F and the system menu's Find entry, F3 and Shift+F3.
  void OnFind() { m_find.Ask(); }
  void OnFindNext() { m_find.FindNext(); }
  void OnFindPrevious() { m_find.FindPrevious(); }
  // Called for "Hex" and "Wrap": how the display box shows the block.
  void OnHex();
  void OnWrap();
  // Called as the window is resized, and for the smallest size it may take.
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);

 private:
  void PullFields() override;
  void PushFields() override;
  bool PushesHeld() const override { return m_holdPushes; }
  void ShowMessage(UserMessage message) override;
  bool ConfirmReplace(const CString& name, uint64_t others, const CString& folder) override;
  bool ConfirmManyFiles(uint64_t count, const CString& folder) override;
  void ShowNamedMessage(UserMessage message, const CString& name) override;
  void BeginBusy() override;
  void EndBusy() override;
  // Ends the system menu with a separator and the About entry.
  void AddAboutEntry();
  // Opens a chosen file, as "...", a dropped file and the command line all
  // do: the path shown, its folder made current, the file opened and its
  // first block shown. False when it cannot be opened, the cause in *error.
  bool OpenFile(const CString& fullPath, CFileException* error = nullptr);
  // The caption names the open file, if any: "NAME - Plankview V2.0".
  void ShowFileInCaption();
  // The line under the buttons: what a split wrote, or nothing.
  void ShowSplitWritten(const CFileSplitter& splitter, const SplitOptions& options);
  void ClearStatus();

  // Nothing is repainted until a split command ends, so while one of these
  // lives the pushes are held back. Only the first pull reads the controls,
  // before the copy starts on the job's thread, which must not touch them:
  // nothing can change them during the command, so every later pull would
  // read back the fields as they stand. The push last held is done before
  // anything can be seen: at a message box, and when the hold ends, also on
  // the way out of a file error before its box is shown.
  class PushHold {
   public:
    explicit PushHold(CViewerDlg& window);
    ~PushHold();
    PushHold(const PushHold&) = delete;
    PushHold& operator=(const PushHold&) = delete;

   private:
    CViewerDlg& m_window;
  };
  void FlushHeldPush();
  // The split's own message after Cancel, naming the part it deleted.
  void ShowSplitCancelled(const CFileSplitter& splitter);

  CBlockReader m_reader;
  HICON m_hIcon;
  CString m_caption;  // the template's, shown alone while no file is open
  CAnchorLayout m_layout;
  CString m_startPath;
  bool m_holdPushes = false;
  bool m_pushHeld = false;
  bool m_pulledInHold = false;

  // Above the About entry: the Find entry, with a separator of its own.
  void AddFindEntry();

  CDisplayBox m_display;
  CLongJob m_job{*this};
  CFindCommand m_find{*this, m_reader, m_display, m_job};
};
