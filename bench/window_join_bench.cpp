// window_join_bench: joins a set of parts through the real program, driven
// from outside as a user drives it: it starts Plankview.exe, presses "Join
// Files", chooses PART in the open dialog, types OUTPUT into the save dialog
// and waits for the box that ends the join, whose text it prints; it then
// answers the box and closes the program. A thread of its own asks the viewer
// window all the while whether it answers (WM_NULL, sent with a time-out, every
// 50 ms) and whether the system counts it as hung (IsHungAppWindow: no look at
// its messages for 5 s, what Windows marks "(Not Responding)"), and reads the
// step line of any progress window the program shows.
//
//   window_join_bench PLANKVIEW_EXE PART OUTPUT [--browse]
//
// --browse takes the open dialog into PART's folder first, as a user goes
// there, so that the platform's dialog lists that folder before PART is
// chosen: the open dialog's step then shows what the listing costs.
//
// Prints, on success:
//   mode=window-join seconds=S choose_seconds=C join_seconds=J save_dialog_seconds=D
//     samples=N hung_samples=H max_gap_ms=G gap_phase=P gap_start=T
//     progress_windows=W progress_phase=Q progress_after=A
//   phase=NAME seconds=S samples=N hung_samples=H max_gap_ms=G   (one line per phase)
//   first_step=TEXT
//   last_step=TEXT
//   box=TEXT
// S is C + J: C from the open dialog's OK until the save dialog is up, J from
// the save dialog's OK until the box is up. D, the save dialog's time in
// between, is left out: it is the platform's dialog listing the folder it
// opens in (the parts' folder) and the driver's typing. G is the longest time
// between two answers, begun in phase P at T seconds after the program's
// window came up; Q is the phase a progress window was first seen in, A the
// seconds from the open dialog's OK until then. A phase's max_gap_ms is the
// longest time without an answer within it.
// A stuck step fails the run after its time limit, with the program ended.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ViewerDriving.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The steps of one join, in order; the sampler files its figures under the
// step the program is in.
enum Phase { before, openDialog, choosing, saveDialog, joining, box, phaseCount };
const char* const kPhaseNames[phaseCount] = {"before",      "open-dialog", "choosing",
                                             "save-dialog", "joining",     "box"};

// A joined box in a few seconds, a stuck window after these limits: enough for
// today's slowest join of 50,000 parts, short enough that a run always ends.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kDialogLimit = std::chrono::seconds(30);
constexpr auto kStepLimit = std::chrono::seconds(400);

constexpr int kBoxText = 0xFFFF;  // the static text of a message box

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
  std::string result(bytes, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], bytes,
                        nullptr, nullptr);
  return result;
}

// A control's text, read with WM_GETTEXT from its thread; empty when that
// thread does not answer within timeoutMs.
std::string ControlText(HWND control, UINT timeoutMs) {
  wchar_t text[1024] = L"";
  DWORD_PTR copied = 0;
  if (control == nullptr ||
      !::SendMessageTimeoutW(control, WM_GETTEXT, sizeof text / sizeof text[0],
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, timeoutMs,
                             &copied)) {
    return std::string();
  }
  return Utf8(text);
}

// The visible top-level windows of one process.
std::vector<HWND> WindowsOf(DWORD process) {
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->process && ::IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Has(HWND window, int id) { return ::GetDlgItem(window, id) != nullptr; }

std::string CaptionOf(HWND window) {
  char text[256] = "";
  ::GetWindowTextA(window, text, sizeof text);  // a caption: no round trip
  return text;
}

HWND FindWindowOf(DWORD process, const std::function<bool(HWND)>& fits) {
  for (HWND window : WindowsOf(process)) {
    if (fits(window)) return window;
  }
  return nullptr;
}

// What the sampler found, by phase.
struct PhaseFigures {
  int samples = 0;
  int hung = 0;
  double maxGapMs = 0;
};

struct Sampler {
  HWND viewer = nullptr;
  DWORD process = 0;
  Clock::time_point start;
  std::atomic<int> phase{before};
  std::atomic<bool> stop{false};
  // Read by the main thread only after the sampler's thread has ended.
  PhaseFigures figures[phaseCount];
  double maxGapMs = 0;
  int gapPhase = before;
  double gapStart = 0;
  std::set<HWND> progressWindows;
  int progressPhase = -1;
  Clock::time_point progressSeen;
  std::string firstStep;
  std::string lastStep;

  void Run() {
    Clock::time_point lastAnswer = Clock::now();
    int phaseAtAnswer = phase;
    int seenPhase = phase;
    Clock::time_point phaseStart = lastAnswer;
    int round = 0;
    while (!stop) {
      const int now = phase;
      if (now != seenPhase) {
        seenPhase = now;
        phaseStart = Clock::now();
      }
      PhaseFigures& figure = figures[now];
      ++figure.samples;
      if (::IsHungAppWindow(viewer)) ++figure.hung;
      DWORD_PTR result = 0;
      const bool answered =
          ::SendMessageTimeoutW(viewer, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result) != FALSE;
      const Clock::time_point after = Clock::now();
      // Within this phase: the time since the last answer or the phase's
      // start, whether or not this ping was answered.
      figure.maxGapMs = std::max(figure.maxGapMs, Ms(after - std::max(lastAnswer, phaseStart)));
      if (answered) {
        NoteGap(phaseAtAnswer, lastAnswer, after);
        lastAnswer = after;
        phaseAtAnswer = now;
      }
      if (++round % 4 == 0) WatchProgress(now);
      ::Sleep(50);
    }
    NoteGap(phaseAtAnswer, lastAnswer, Clock::now());
  }

  static double Ms(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
  }

  // Across phases: the longest time between two answers, and where it began.
  void NoteGap(int since, Clock::time_point from, Clock::time_point to) {
    const double ms = Ms(to - from);
    if (ms > maxGapMs) {
      maxGapMs = ms;
      gapPhase = since;
      gapStart = Seconds(from - start).count();
    }
  }

  // The progress window is the program's visible window with the bar.
  void WatchProgress(int now) {
    HWND progress =
        FindWindowOf(process, [](HWND window) { return Has(window, IDC_PROGRESS_BAR); });
    if (progress == nullptr) return;
    if (progressWindows.insert(progress).second && progressPhase < 0) {
      progressPhase = now;
      progressSeen = Clock::now();
    }
    const std::string step = ControlText(::GetDlgItem(progress, IDC_PROGRESS_STEP), 100);
    if (step.empty()) return;
    if (firstStep.empty()) firstStep = step;
    lastStep = step;
  }
};

std::string Describe(DWORD process) {
  std::string text;
  for (HWND window : WindowsOf(process)) {
    text += " [" + CaptionOf(window);
    const std::string boxText = ControlText(::GetDlgItem(window, kBoxText), 500);
    if (!boxText.empty()) text += ": " + boxText;
    text += "]";
  }
  return text.empty() ? " none" : text;
}

struct Program {
  PROCESS_INFORMATION info = {};
  ~Program() {
    if (info.hProcess == nullptr) return;
    if (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info.hProcess, 1);
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
  }
};

// Polls find every 20 ms until it gives a window or limit passes.
template <class Limit>
HWND WaitFor(const std::function<HWND()>& find, Limit limit) {
  const Clock::time_point until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (HWND window = find()) return window;
    ::Sleep(20);
  }
  return nullptr;
}

// Types path into a file dialog's name box and presses OK until the dialog
// goes: a press before the dialog is ready to take it does nothing.
bool ChooseIn(HWND dialog, const std::string& path) {
  const Clock::time_point until = Clock::now() + kDialogLimit;
  while (Clock::now() < until && ::IsWindow(dialog) && ::IsWindowVisible(dialog)) {
    bench::TypeFileName(dialog, path);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    for (int k = 0; k < 100 && ::IsWindow(dialog) && ::IsWindowVisible(dialog); ++k) ::Sleep(20);
  }
  return !::IsWindow(dialog) || !::IsWindowVisible(dialog);
}

int Fail(const char* what, DWORD process) {
  std::fprintf(stderr, "window_join_bench: %s; the program shows:%s\n", what,
               Describe(process).c_str());
  return 1;
}

int Run(const std::string& exe, const std::string& part, const std::string& output, bool browse) {
  Program program;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::string command = "\"" + exe + "\"";
  if (!::CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program.info)) {
    std::fprintf(stderr, "window_join_bench: cannot start %s (%lu)\n", exe.c_str(),
                 ::GetLastError());
    return 1;
  }
  const DWORD process = program.info.dwProcessId;
  HWND viewer = WaitFor(
      [&] {
        return FindWindowOf(process, [](HWND window) {
          return Has(window, IDC_JOIN) && CaptionOf(window).rfind("Plankview", 0) == 0;
        });
      },
      kStartLimit);
  if (viewer == nullptr) return Fail("no viewer window", process);

  Sampler sampler;
  sampler.viewer = viewer;
  sampler.process = process;
  sampler.start = Clock::now();
  std::thread watching([&] { sampler.Run(); });
  struct Stop {
    Sampler& sampler;
    std::thread& thread;
    ~Stop() {
      sampler.stop = true;
      if (thread.joinable()) thread.join();
    }
  } stopSampler{sampler, watching};

  auto fileDialog = [&](HWND other) {
    return FindWindowOf(process, [&](HWND window) {
      return window != other && ::GetWindow(window, GW_OWNER) == viewer &&
             Has(window, bench::kFileNameBox);
    });
  };
  // A box is the program's window with a static text, not a file dialog
  // (whose labels have the same id) nor the progress window.
  auto messageBox = [&] {
    return FindWindowOf(process, [&](HWND window) {
      return window != viewer && Has(window, kBoxText) && !Has(window, bench::kFileNameBox) &&
             !Has(window, IDC_PROGRESS_BAR);
    });
  };

  const Clock::time_point pressed = Clock::now();
  sampler.phase = openDialog;
  ::PostMessageW(viewer, WM_COMMAND, MAKEWPARAM(IDC_JOIN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(viewer, IDC_JOIN)));
  HWND open = WaitFor([&] { return fileDialog(nullptr); }, kDialogLimit);
  if (open == nullptr) return Fail("Join Files opened no file dialog", process);
  if (browse) {
    // The part's full path next: whatever the folder step did, it chooses
    // the part once the dialog has taken it.
    bench::TypeFileName(open, part.substr(0, part.find_last_of('\\') + 1));
    ::PostMessageA(open, WM_COMMAND, IDOK, 0);
  }
  if (!ChooseIn(open, part)) return Fail("the open dialog did not take the part", process);
  const Clock::time_point chosen = Clock::now();
  sampler.phase = choosing;

  HWND save = nullptr;
  HWND early = WaitFor(
      [&] {
        save = fileDialog(open);
        return save != nullptr ? save : messageBox();
      },
      kStepLimit);
  if (early == nullptr) return Fail("no save dialog after the part was chosen", process);
  if (save == nullptr) return Fail("a box came up instead of the save dialog", process);
  const Clock::time_point saveShown = Clock::now();
  sampler.phase = saveDialog;
  if (!ChooseIn(save, output)) return Fail("the save dialog did not take the output", process);
  const Clock::time_point saved = Clock::now();
  sampler.phase = joining;

  HWND ending = WaitFor(messageBox, kStepLimit);
  if (ending == nullptr) return Fail("no box at the end of the join", process);
  const Clock::time_point ended = Clock::now();
  sampler.phase = box;
  const std::string text = ControlText(::GetDlgItem(ending, kBoxText), 5000);

  ::PostMessageW(ending, WM_COMMAND, IDOK, 0);
  if (WaitFor([&] { return ::IsWindow(ending) ? nullptr : viewer; }, kDialogLimit) == nullptr) {
    return Fail("the box did not go", process);
  }
  const Clock::time_point answered = Clock::now();
  sampler.stop = true;
  watching.join();
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(program.info.hProcess, 30000) != WAIT_OBJECT_0) {
    return Fail("the program did not end after WM_CLOSE", process);
  }

  const double chooseSeconds = Seconds(saveShown - chosen).count();
  const double joinSeconds = Seconds(ended - saved).count();
  int samples = 0;
  int hung = 0;
  for (const PhaseFigures& figure : sampler.figures) {
    samples += figure.samples;
    hung += figure.hung;
  }
  std::printf(
      "mode=window-join seconds=%.3f choose_seconds=%.3f join_seconds=%.3f "
      "save_dialog_seconds=%.3f samples=%d hung_samples=%d max_gap_ms=%.0f gap_phase=%s "
      "gap_start=%.1f progress_windows=%zu progress_phase=%s progress_after=%.3f\n",
      chooseSeconds + joinSeconds, chooseSeconds, joinSeconds, Seconds(saved - saveShown).count(),
      samples, hung, sampler.maxGapMs, kPhaseNames[sampler.gapPhase], sampler.gapStart,
      sampler.progressWindows.size(),
      sampler.progressPhase < 0 ? "none" : kPhaseNames[sampler.progressPhase],
      sampler.progressPhase < 0 ? 0.0 : Seconds(sampler.progressSeen - chosen).count());
  const double phaseSeconds[phaseCount] = {Seconds(pressed - sampler.start).count(),
                                           Seconds(chosen - pressed).count(),
                                           chooseSeconds,
                                           Seconds(saved - saveShown).count(),
                                           joinSeconds,
                                           Seconds(answered - ended).count()};
  for (int p = 0; p < phaseCount; ++p) {
    const PhaseFigures& figure = sampler.figures[p];
    std::printf("phase=%s seconds=%.3f samples=%d hung_samples=%d max_gap_ms=%.0f\n",
                kPhaseNames[p], phaseSeconds[p], figure.samples, figure.hung, figure.maxGapMs);
  }
  std::printf("first_step=%s\nlast_step=%s\nbox=%s\n", sampler.firstStep.c_str(),
              sampler.lastStep.c_str(), text.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool browse = argc == 5 && std::string(argv[4]) == "--browse";
  if (argc != 4 && !browse) {
    std::fprintf(stderr, "usage: window_join_bench PLANKVIEW_EXE PART OUTPUT [--browse]\n");
    return 2;
  }
  return Run(argv[1], argv[2], argv[3], browse);
}
