// CViewerDlg: the viewer window, showing the open file a block at a time. It
// wires its buttons, keys and menu bar to the reader and to its commands.
#pragma once

#include "CAnchorLayout.h"
#include "CBlockReader.h"
#include "CDialog.h"
#include "CDisplayBox.h"
#include "CFileScroller.h"
#include "CFindAllCommand.h"
#include "CFindCommand.h"
#include "CJoinCommand.h"
#include "CLineCommand.h"
#include "CLiveFileCommand.h"
#include "CLongJob.h"
#include "COpenFileChooser.h"
#include "CRecentFiles.h"
#include "CSplitCommand.h"
#include "CViewerSettings.h"

class CViewerDlg : public CDialog, private ReaderOwner {
 public:
  explicit CViewerDlg(CWnd* parent = nullptr);

  // With Wrap kept on, the display box is made without horizontal scrolling
  // from the start, instead of being made again once the window is up.
  INT_PTR DoModal() override;

  CBlockReader& Reader() { return m_reader; }
  // Closes the file shown and stops what reads it beside the reader (the line
  // count), so that the file is free at once.
  void CloseFile();
  // The file to open once the window is up, as named on the command line
  // (relative to the current directory or full); a failure is reported then.
  void OpenAtStart(const CString& path) { m_startPath = path; }
  HICON Icon() const { return m_hIcon; }

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Called for "Next" and for Enter: Enter in "Jump to point (Now)" is Go,
  // in "Amount to Jump" Set, and Next anywhere else; never closes the window.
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

  // Back, Beginning, Go and a Find match show another block: Follow is
  // unchecked then. Next and End keep it.
  void OnBack() {
    m_live.Leaving([&] { m_reader.Back(); });
  }
  void OnEnd() { m_reader.End(); }
  void OnBeginning() {
    m_live.Leaving([&] { m_reader.Beginning(); });
  }
  void OnSet() { m_reader.SetJump(); }
  void OnGo() {
    m_live.Leaving([&] { m_reader.GoTo(); });
  }
  // Called for "...", Ctrl+O and File, Open: picks a file with the open-file
  // dialog and opens it.
  void OnBrowse();
  // Called for files dropped on the window: opens the first one as choosing it
  // with "..." does.
  void OnDropFiles(HDROP drop);
  // Called once the window is up when a file was named at start.
  LRESULT OnOpenAtStart(WPARAM, LPARAM);
  // Called for the File menu's recent files; not a map entry: the item's id tells the file.
  bool OnUnhandledCommand(UINT id, UINT code) override;
  // Called as the window closes: its place and size are kept.
  LRESULT OnDestroy(WPARAM, LPARAM);
  // The split shows its last piece with its pushes held: the line follows after.
  void OnSplit() {
    m_split.Run();
    m_lines.FieldsPushed();
  }
  void OnJoin() { m_join.Run(); }
  // Called for Ctrl+F and the system menu's Find entry, F3 and Shift+F3.
  void OnFind() {
    m_live.Leaving([&] { m_find.Ask(); });
  }
  void OnFindNext() {
    m_live.Leaving([&] { m_find.FindNext(); });
  }
  void OnFindPrevious() {
    m_live.Leaving([&] { m_find.FindPrevious(); });
  }
  // Called for the Find Results window's Enter or double click on a row, and
  // its "Save Lines...".
  void OnShowResult() {
    m_live.Leaving([&] { m_findAll.ShowChosen(); });
  }
  void OnSaveLines() { m_findAll.SaveLines(); }
  // Called for "Follow Tail", View, Follow Tail (Ctrl+T), View, Reload (F5)
  // and the checks' timer.
  void OnFollow() {
    m_live.FollowAsBox();
    m_settings.KeepFollow(m_live.Following());
  }
  void OnViewFollow();
  void OnReload() { m_live.Reload(); }
  LRESULT OnTimer(WPARAM id, LPARAM);
  // Called for "Hex" and "Wrap": how the display box shows the block.
  void OnHex();
  void OnWrap();
  // Called for View, Hex and View, Wrap: as a click on the box.
  void OnViewHex();
  void OnViewWrap();
  // Called for Ctrl+G and View, Go to Line.
  void OnGoToLine() {
    m_live.Leaving([&] { m_lines.GoToLine(); });
  }
  // Called for View, Fixed-Width Font: the text's font, and the item's check mark.
  void OnFixedFont();
  // Called for Help, About and the system menu's About entry.
  void OnAbout();
  // Called for the display box's scroll bar, wheel and keys past its text.
  // Scrolling on past the box's end, or to the file's end, keeps Follow, as
  // Next and End do; a scroll that shows any other block unchecks it.
  LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
  // Called as the window is resized, and for the smallest size it may take.
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);

 private:
  // The reader's pulls and pushes; the split command holds them while it runs.
  void PullFields() override;
  void PushFields() override;
  bool PushesHeld() const override { return m_split.PushesHeld(); }
  void ShowMessage(UserMessage message) override;
  // Ends the system menu with the Find entry and the About entry, each after
  // a separator.
  void AddSystemMenuEntries();
  // Opens a chosen file, as "...", a dropped file and the command line all
  // do: the path shown, its folder made current, the file opened and its
  // first block shown. One that cannot be opened is reported with the
  // framework's file-error box, and the window then shows no file, only
  // the path tried.
  void OpenFile(const CString& fullPath);
  // The caption names the open file, if any: "NAME - Plankview V2.0".
  void ShowFileInCaption();
  void ClearStatus();
  // Flips the check box, as a click does, and runs its handler.
  void Toggle(int box, void (CViewerDlg::*handler)());
  // The menu's check mark as the box is.
  void CheckMenuAsBox(int box, UINT item);
  // As the window comes up: the settings kept from the last run.
  void RestoreSettings();

  CBlockReader m_reader;
  HICON m_hIcon;
  CString m_caption;  // the template's, shown alone while no file is open
  CAnchorLayout m_layout;
  CString m_startPath;

  CDisplayBox m_display;
  CFileScroller m_scroller{m_reader, m_display};
  CLongJob m_job{*this};
  CFindCommand m_find{*this, m_reader, m_display, m_job};
  CFindAllCommand m_findAll{*this, m_reader, m_display, m_job};
  CSplitCommand m_split{*this, m_reader, m_job, m_lines};
  CJoinCommand m_join{*this, m_job};
  CLiveFileCommand m_live{*this, m_reader, m_display, m_job};
  CLineCommand m_lines{*this, m_reader, m_job};
  CViewerSettings m_settings;
  COpenFileChooser m_chooser;
  CRecentFiles m_recent;
  bool m_fixedFont = false;
};
