// CLongJob: runs the viewer's long jobs (a split, a join, a Find) while the window
// keeps answering. The work runs on a thread of its own; a job still running
// after a moment shows the progress window, with Cancel, and the progress on
// the taskbar button. Nothing else runs inside a job: the commands that reach
// the window meanwhile are held, and run afterwards one at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "CString.h"
#include "CWnd.h"
#include "JobProgress.h"

class CProgressDlg;
class CTaskbarProgress;

class CLongJob final : public JobRunner {
 public:
  enum class Kind { split, find, join, lines, findAll, saveLines };

  // window: the viewer, whose procedure sends every message through Dispatch.
  explicit CLongJob(CWnd& window);
  ~CLongJob();
  CLongJob(const CLongJob&) = delete;
  CLongJob& operator=(const CLongJob&) = delete;

  // Says what the next Run is: a split of the file named subject (its name
  // without the folder), a Find or a Find All of the text subject, a join
  // into the file named subject, a wait for the line count to reach a line
  // (no subject), or the saving of Find All's lines into the file named
  // subject. A join, like a Find, lets the session end: the end
  // of the session stops it and waits until it has deleted its incomplete
  // output. counterId: a box of
  // the window that counts the bytes done, a few times a second (0 for none);
  // its own change notes are let through during the job.
  void Prepare(Kind kind, const CString& subject, int counterId = 0);
  bool Run(const std::function<void(JobProgress&)>& work) override;

  // True while a job runs or a command is still in hand, its boxes included:
  // the file shown is that command's until it is over.
  bool Busy() const { return m_progress != nullptr || m_depth > 0; }
  // True when the last job was stopped because the window is closing or the
  // session ending: it then says nothing about having stopped.
  bool StoppedForClose() const { return m_stoppedForClose; }
  // The job just run ended in an error that the user is being told of: the
  // taskbar button shows so until the command that ran it is over.
  void ShowError();

  // The window's procedure sends every message here; handle is the rest of
  // that procedure. During a job the commands are held (the close box stops
  // the job and closes afterwards); once the command that ran a job is over,
  // its boxes included, the held ones run one at a time, each after the one
  // before it has ended.
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam,
                   const std::function<LRESULT()>& handle);

  // How long a job runs before its window opens (300 ms). A benchmark holds
  // the window off with INFINITE, to measure what it costs.
  static void SetWindowDelay(DWORD milliseconds);

 private:
  class Progress;

  // Whether the message waits for the job's end.
  bool IsHeld(UINT message, WPARAM wParam, LPARAM lParam) const;
  static bool IsCommand(UINT message);
  // Stops the job in hand with no message, and holds only the close.
  void StopForClose(const MSG& close);
  // Runs the messages and shows the progress until the work's thread ends.
  void Wait(HANDLE thread, Progress& progress);
  void OpenWindow(Progress& progress);
  void Refresh(Progress& progress, ULONGLONG now);
  // No command is running any more: the taskbar is cleared, and the next
  // held message is asked for.
  void CommandsOver();
  void DiscardHeld();

  CWnd& m_window;
  const UINT m_runHeld;  // the message that runs the next held one
  Kind m_kind = Kind::split;
  CString m_subject;
  int m_counterId = 0;
  HWND m_counter = nullptr;

  Progress* m_progress = nullptr;  // of the job running, else null
  HANDLE m_thread = nullptr;       // the job's thread while it runs
  std::unique_ptr<CProgressDlg> m_dialog;
  std::unique_ptr<CTaskbarProgress> m_taskbar;  // until the job's command is over
  bool m_stoppedForClose = false;
  bool m_quitSeen = false;
  int m_quitCode = 0;
  int m_depth = 0;  // commands running, one inside another's box
  bool m_runHeldPosted = false;
  std::deque<MSG> m_held;
  std::vector<MSG> m_threadHeld;  // posted to the thread during the job
};
