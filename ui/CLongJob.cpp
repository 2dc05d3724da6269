#include "CLongJob.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <string>
#include <utility>

#include "CFileException.h"
#include "CProgressDlg.h"
#include "CTaskbarProgress.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

// At most four times a second: each repaint costs Wine about 2 ms.
constexpr ULONGLONG kRefreshMilliseconds = 250;
// The speed is that of the last few seconds, so that it follows a slower disk.
constexpr ULONGLONG kRateMilliseconds = 3000;

DWORD g_windowDelay = 300;

// An edit control's change notes (EN_ codes).
bool IsEditNote(UINT code) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_KILLFOCUS:
    case EN_CHANGE:
    case EN_UPDATE:
    case EN_ERRSPACE:
    case EN_MAXTEXT:
    case EN_HSCROLL:
    case EN_VSCROLL:
      return true;
    default:
      return false;
  }
}

// The progress window's caption.
UINT CaptionOf(CLongJob::Kind kind) {
  switch (kind) {
    case CLongJob::Kind::split:
      return IDS_SPLITTING;
    case CLongJob::Kind::join:
      return IDS_JOINING;
    case CLongJob::Kind::lines:
      return IDS_COUNTING_LINES;
    case CLongJob::Kind::find:
      return IDS_FINDING;
    case CLongJob::Kind::findAll:
      return IDS_FINDING_ALL;
    case CLongJob::Kind::saveLines:
      return IDS_SAVE_LINES_TITLE;
  }
  return IDS_FINDING;
}

bool IsClose(UINT message, WPARAM wParam) {
  return message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
}

}  // namespace

// What the job's thread reports, read by the window's thread.
class CLongJob::Progress final : public JobProgress {
 public:
  explicit Progress(const std::function<void(JobProgress&)>& work) : m_work(work) {}

  void Begin(uint64_t totalBytes) override { m_total = totalBytes; }
  void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
    SetStep(false, number, count, name);
  }
  void BeginCheck(uint64_t number, uint64_t count, const CString& name) override {
    SetStep(true, number, count, name);
  }
  bool Advance(uint64_t doneBytes) override {
    m_done.store(doneBytes, std::memory_order_relaxed);
    return !m_stop.load(std::memory_order_relaxed);
  }

  static DWORD WINAPI RunWork(void* context) {
    auto& progress = *static_cast<Progress*>(context);
    try {
      progress.m_work(progress);
    } catch (...) {
      progress.m_error = std::current_exception();
    }
    return 0;
  }

  // The file being checked before the copy, or the part being copied.
  CString PartStep() {
    ::AcquireSRWLockExclusive(&m_lock);
    const bool checking = m_checking;
    const uint64_t number = m_number;
    const uint64_t count = m_count;
    const CString name = m_name;
    ::ReleaseSRWLockExclusive(&m_lock);
    if (count == 0) return {};
    return FillIn(LoadResourceString(checking ? IDS_CHECK_STEP : IDS_PART_STEP),
                  {Grouped(number), Grouped(count), name});
  }

  // Bytes a second over the last few seconds; 0 before there is a second sample.
  double Rate(ULONGLONG now, uint64_t done) {
    m_samples.push_back({now, done});
    while (m_samples.size() > 2 && now - m_samples[1].at >= kRateMilliseconds) {
      m_samples.pop_front();
    }
    const Sample& first = m_samples.front();
    if (now <= first.at || done < first.done) return 0;
    return static_cast<double>(done - first.done) * 1000.0 / static_cast<double>(now - first.at);
  }

  const std::function<void(JobProgress&)>& m_work;
  std::exception_ptr m_error;
  std::atomic<uint64_t> m_total{0};
  std::atomic<uint64_t> m_done{0};
  std::atomic<bool> m_stop{false};
  bool m_windowTried = false;

 private:
  struct Sample {
    ULONGLONG at;
    uint64_t done;
  };
  std::deque<Sample> m_samples;
  void SetStep(bool checking, uint64_t number, uint64_t count, const CString& name) {
    ::AcquireSRWLockExclusive(&m_lock);
    m_checking = checking;
    m_number = number;
    m_count = count;
    m_name = name;
    ::ReleaseSRWLockExclusive(&m_lock);
  }

  // A lock of the system's: the standard one brings in the runtime's ANSI error texts.
  SRWLOCK m_lock = SRWLOCK_INIT;
  bool m_checking = false;
  uint64_t m_number = 0;
  uint64_t m_count = 0;
  CString m_name;
};

CLongJob::CLongJob(CWnd& window)
    : m_window(window), m_runHeld(::RegisterWindowMessageW(L"Plankview.RunHeldCommand")) {}

CLongJob::~CLongJob() { DiscardHeld(); }

void CLongJob::SetWindowDelay(DWORD milliseconds) { g_windowDelay = milliseconds; }

void CLongJob::Prepare(Kind kind, const CString& subject, int counterId) {
  m_kind = kind;
  m_subject = subject;
  m_counterId = counterId;
}

bool CLongJob::Run(const std::function<void(JobProgress&)>& work) {
  Progress progress(work);
  m_stoppedForClose = false;
  m_counter = m_counterId != 0 ? m_window.GetDlgItem(m_counterId) : nullptr;
  // Ending the session in the middle of a part would leave it cut short.
  const bool blocksShutdown = m_kind == Kind::split;
  if (blocksShutdown) {
    ::ShutdownBlockReasonCreate(
        m_window.m_hWnd,
        Wide(FillIn(LoadResourceString(IDS_SPLITTING_REASON), {m_subject})).c_str());
  }
  m_progress = &progress;
  m_thread = ::CreateThread(nullptr, 0, &Progress::RunWork, &progress, 0, nullptr);
  if (m_thread != nullptr) {
    Wait(m_thread, progress);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  } else {
    // No thread to be had: the job runs here, unwatched.
    Progress::RunWork(&progress);
  }
  m_progress = nullptr;
  if (m_dialog) {
    m_dialog->Close();
    m_dialog.reset();
  }
  if (m_taskbar) {
    if (progress.m_error) {
      m_taskbar->ShowError();
    } else {
      m_taskbar->Hide();
    }
  }
  if (blocksShutdown) ::ShutdownBlockReasonDestroy(m_window.m_hWnd);
  for (const MSG& msg : m_threadHeld) {
    ::PostThreadMessageW(::GetCurrentThreadId(), msg.message, msg.wParam, msg.lParam);
  }
  m_threadHeld.clear();
  if (m_quitSeen) {
    m_quitSeen = false;
    ::PostQuitMessage(m_quitCode);
  }
  // A job run outside any command has nothing to wait for.
  if (m_depth == 0) CommandsOver();
  if (progress.m_error) std::rethrow_exception(progress.m_error);
  return !progress.m_stop;
}

void CLongJob::ShowError() {
  if (m_taskbar) m_taskbar->ShowError();
}

void CLongJob::Wait(HANDLE thread, Progress& progress) {
  const ULONGLONG start = ::GetTickCount64();
  const ULONGLONG openAt = g_windowDelay == INFINITE ? ULLONG_MAX : start + g_windowDelay;
  // The first count comes with the window, so that neither comes twice in a row.
  ULONGLONG nextRefresh =
      start + (g_windowDelay == INFINITE ? kRefreshMilliseconds : g_windowDelay);
  progress.Rate(start, 0);
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    if (!progress.m_windowTried && now >= openAt) {
      OpenWindow(progress);
      Refresh(progress, now);
      nextRefresh = now + kRefreshMilliseconds;
    } else if (now >= nextRefresh) {
      Refresh(progress, now);
      nextRefresh = now + kRefreshMilliseconds;
    }
    const ULONGLONG next = std::min(nextRefresh, progress.m_windowTried ? ULLONG_MAX : openAt);
    const auto timeout = static_cast<DWORD>(next > now ? std::min<ULONGLONG>(next - now, 1000) : 0);
    // Until the window is up only sent messages are taken, so that the
    // system never counts the window as hung; the user's input waits.
    const bool windowUp = m_dialog != nullptr;
    const DWORD woke =
        ::MsgWaitForMultipleObjectsEx(1, &thread, timeout, windowUp ? QS_ALLINPUT : QS_SENDMESSAGE,
                                      windowUp ? MWMO_INPUTAVAILABLE : 0);
    if (woke == WAIT_OBJECT_0) return;
    if (woke != WAIT_OBJECT_0 + 1) continue;
    MSG msg;
    if (!windowUp) {
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      continue;
    }
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Kept for the loop that ends the program, once the job has stopped.
        m_quitSeen = true;
        m_quitCode = static_cast<int>(msg.wParam);
        progress.m_stop = true;
        break;
      }
      // A message for the thread rather than a window is no part of the
      // progress window: it waits, and a thread timer comes again anyway.
      if (msg.hwnd == nullptr) {
        if (msg.message != WM_TIMER) m_threadHeld.push_back(msg);
        continue;
      }
      if (m_dialog && m_dialog->m_hWnd != nullptr && ::IsDialogMessageW(m_dialog->m_hWnd, &msg)) {
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      // Whatever is left waits for the loop the job returns to.
      if (::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) return;
    }
  }
}

void CLongJob::OpenWindow(Progress& progress) {
  progress.m_windowTried = true;
  m_dialog = std::make_unique<CProgressDlg>([this] {
    if (m_progress != nullptr) m_progress->m_stop = true;
  });
  if (!m_dialog->Open(&m_window, LoadResourceString(CaptionOf(m_kind)))) {
    m_dialog.reset();
    return;
  }
  m_taskbar = std::make_unique<CTaskbarProgress>(m_window.m_hWnd);
}

void CLongJob::Refresh(Progress& progress, ULONGLONG now) {
  const uint64_t done = progress.m_done;
  const uint64_t total = progress.m_total;
  if (m_counter != nullptr) {
    ::SetWindowTextW(m_counter, std::to_wstring(done).c_str());
    ::UpdateWindow(m_counter);
  }
  const double rate = progress.Rate(now, done);
  if (!m_dialog) return;
  m_dialog->SetStep(m_kind == Kind::find || m_kind == Kind::findAll
                        ? FillIn(LoadResourceString(IDS_SEARCHING_STEP), {m_subject})
                    : m_kind == Kind::saveLines ? m_subject
                                                : progress.PartStep());
  m_dialog->SetAmounts(done, total, rate);
  if (m_taskbar) m_taskbar->Show(done, total);
}

bool CLongJob::IsCommand(UINT message) {
  return message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_CLOSE ||
         message == WM_DROPFILES;
}

bool CLongJob::IsHeld(UINT message, WPARAM wParam, LPARAM lParam) const {
  switch (message) {
    case WM_COMMAND:
      // The counter's own notes come from its counting; anything else that
      // names it, by its id or its handle, is a command like any other.
      return !(m_counter != nullptr && reinterpret_cast<HWND>(lParam) == m_counter &&
               LOWORD(wParam) == m_counterId && IsEditNote(HIWORD(wParam)));
    case WM_SYSCOMMAND:
      // The program's own entries wait; the system's (minimise, move) go on.
      return (wParam & 0xFFF0) < 0xF000;
    case WM_DROPFILES:
      return true;
    default:
      return false;
  }
}

void CLongJob::StopForClose(const MSG& close) {
  m_progress->m_stop = true;
  m_stoppedForClose = true;
  // Closing is the last word: what was held before it would only run into it.
  DiscardHeld();
  m_held.push_back(close);
}

LRESULT CLongJob::Dispatch(UINT message, WPARAM wParam, LPARAM lParam,
                           const std::function<LRESULT()>& handle) {
  if (message == m_runHeld) {
    m_runHeldPosted = false;
    if (m_progress == nullptr && m_depth == 0 && !m_held.empty()) {
      const MSG next = m_held.front();
      m_held.pop_front();
      // Through this procedure again: it counts as a command, and the next
      // one is asked for when it is over.
      ::SendMessageW(m_window.m_hWnd, next.message, next.wParam, next.lParam);
    }
    return 0;
  }
  if (m_progress != nullptr) {
    const MSG held{m_window.m_hWnd, message, wParam, lParam, 0, {}};
    if (message == WM_QUERYENDSESSION) {
      // A Find loses nothing when it is cut short.
      if (m_kind == Kind::split) return FALSE;
    } else if (message == WM_ENDSESSION) {
      // The program may be ended as soon as this returns: the job must have
      // stopped, a split's incomplete part or a join's output deleted, by then.
      if (wParam != FALSE) {
        StopForClose(MSG{m_window.m_hWnd, WM_CLOSE, 0, 0, 0, {}});
        if (m_thread != nullptr) ::WaitForSingleObject(m_thread, INFINITE);
      }
      return 0;
    } else if (IsClose(message, wParam)) {
      StopForClose(held);
      return 0;
    } else if (IsHeld(message, wParam, lParam)) {
      m_held.push_back(held);
      return 0;
    }
  }
  if (!IsCommand(message)) return handle();
  ++m_depth;
  LRESULT result = 0;
  // A file error is reported here rather than by the framework, on the way
  // out, so that its box counts as part of the command.
  try {
    result = handle();
  } catch (const CFileException& error) {
    ReportFileException(error);
  }
  if (--m_depth == 0) CommandsOver();
  return result;
}

void CLongJob::CommandsOver() {
  // The error a job ended in has been told by now.
  m_taskbar.reset();
  if (m_held.empty() || m_runHeldPosted) return;
  m_runHeldPosted = ::PostMessageW(m_window.m_hWnd, m_runHeld, 0, 0) != FALSE;
}

void CLongJob::DiscardHeld() {
  for (const MSG& msg : m_held) {
    if (msg.message == WM_DROPFILES) ::DragFinish(reinterpret_cast<HDROP>(msg.wParam));
  }
  m_held.clear();
}
