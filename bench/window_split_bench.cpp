// window_split_bench: times one split through the program's own viewer window,
// driven from inside its message loops as a user would drive it: the program's
// application starts the viewer, "..." opens the source through the open-file
// dialog, "Split File" opens the options dialog, the max size and the mask are
// typed into its boxes and "Split" is pressed. The time runs from that press
// until the command returns, with the viewer showing the first block again.
//
//   window_split_bench SOURCE MASK PART_BYTES [--no-progress-window] [--cancel-after BYTES]
//                      [--lines] [--header]
//   window_split_bench --loop SOURCE MASK CUTS HEADER_BYTES
//
// The dialog starts from its Defaults, whatever the last run kept. --lines
// splits by lines, PART_BYTES then being the lines per part, once the
// viewer's count of them has ended; --header repeats the first line in every
// part after the first.
//
// --loop is the peer of a split by lines: Wine's own ReadFile/WriteFile loop
// in 256 KiB pieces, writing the parts MASK1.txt, MASK2.txt, ... that end at
// the source offsets listed in the text file CUTS (one a line, the last the
// source's size), with the source's first HEADER_BYTES bytes written again
// at the start of every part after the first. Prints
//   mode=loop seconds=S parts=K
//
// The options come last: the program's application opens the first argument
// as a file. --no-progress-window holds the progress window off for the whole
// split, to measure what it costs. --cancel-after presses the progress
// window's Cancel once "Current Position" shows at least BYTES and answers the
// box that says so, the one box the run expects; the parts before the one
// named in it must be on disk.
//
// The open-file dialog is taken to SOURCE's folder, which it makes the current
// one, so a relative MASK puts the parts beside the source. Prints one line:
//   mode=window|cancel seconds=S dialog_seconds=D parts=K bytes=B
//   progress_windows=W idle_peak_bytes=I peak_bytes=P [cancelled_part=N cancel_seen=C]
// where D is the part of S spent before the options dialog starts to go away,
// W the progress windows that opened, I the peak once the file is shown and
// before the split, P the peak at the end; after a cancel K and B are the
// whole parts left, N the part the box named and C the count Cancel was
// pressed at.
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CBlockReader.h"
#include "CFileSplitter.h"
#include "CLongJob.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "LegacyText.h"
#include "PeakMemory.h"
#include "SplitOptions.h"
#include "ViewerDriving.h"
#include "ZeroScan.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a 1 GiB split on a slow day; a stuck run fails instead of hanging.
constexpr auto kTimeLimit = std::chrono::minutes(5);

CViewerApp theApp;

std::string TextOf(HWND window) { return CWnd::TextOf(window); }

// What a user sees of a block right after opening or splitting: the display
// box up to the first zero byte, and the position after the block.
struct FirstBlock {
  std::string display;
  uint64_t position = 0;
  uint64_t size = 0;
};

bool ReadFirstBlock(const std::string& path, FirstBlock* block) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(file, &size);
  char buffer[CBlockReader::defaultJump] = {};
  DWORD got = 0;
  const bool ok = ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE;
  ::CloseHandle(file);
  // As the box shows the bytes: read through the code page, in UTF-8.
  block->display = LegacyToUtf8(buffer, LengthToFirstZero(buffer, got));
  block->position = got;
  block->size = static_cast<uint64_t>(size.QuadPart);
  return ok;
}

// The viewer thread's progress window while one is up: a dialog with the bar.
HWND ProgressWindowOf(DWORD thread) {
  HWND found = nullptr;
  ::EnumThreadWindows(
      thread,
      [](HWND window, LPARAM data) -> BOOL {
        if (!::IsWindowVisible(window) || ::GetDlgItem(window, IDC_PROGRESS_BAR) == nullptr) {
          return TRUE;
        }
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Presses the progress window's Cancel once "Current Position" shows at least
// a given count, as a user watching it would. From a thread of its own: while
// a job runs, the viewer's thread dispatches no thread timers, but it answers
// the messages this one sends.
class CancelWatcher {
 public:
  void Start(HWND viewer, uint64_t afterBytes) {
    m_uiThread = ::GetCurrentThreadId();
    m_position = ::GetDlgItem(viewer, IDC_POSITION);
    m_after = afterBytes;
    m_stop = false;
    m_thread = ::CreateThread(nullptr, 0, &CancelWatcher::Run, this, 0, nullptr);
  }

  // Waits for the thread, answering what it sends meanwhile.
  void Stop() {
    if (m_thread == nullptr) return;
    m_stop = true;
    while (::MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
      MSG msg;
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }

  // The count shown when Cancel was pressed; 0 if it never was.
  uint64_t PressedAt() const { return m_pressedAt; }

 private:
  static DWORD WINAPI Run(void* context) {
    auto& self = *static_cast<CancelWatcher*>(context);
    while (!self.m_stop) {
      if (HWND progress = ProgressWindowOf(self.m_uiThread)) {
        wchar_t text[32] = {};
        DWORD_PTR copied = 0;
        if (::SendMessageTimeoutW(self.m_position, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text),
                                  SMTO_ABORTIFHUNG, 1000, &copied) != 0) {
          const uint64_t shown = std::wcstoull(text, nullptr, 10);
          if (shown >= self.m_after) {
            self.m_pressedAt = shown;
            ::PostMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
            return 0;
          }
        }
      }
      ::Sleep(20);
    }
    return 0;
  }

  DWORD m_uiThread = 0;
  HWND m_position = nullptr;
  uint64_t m_after = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_pressedAt{0};
  HANDLE m_thread = nullptr;
};

// The steps, run from a thread timer in whichever modal loop is up. A step
// that presses a button returns only when the button's command has ended, so
// the steps for the dialogs it opens run nested inside it, from the dialog's
// own loop; a timer message comes only once that loop has nothing else to do,
// that is once the dialog is set up.
class Driver {
 public:
  Driver(std::string path, std::string folder, std::string mask, std::string partBytes,
         FirstBlock expected, uint64_t cancelAfter, bool byLines, bool header)
      : m_byLines(byLines),
        m_header(header),
        m_path(std::move(path)),
        m_folder(std::move(folder)),
        m_mask(std::move(mask)),
        m_partBytes(std::move(partBytes)),
        m_part(std::strtoull(m_partBytes.c_str(), nullptr, 10)),
        m_expected(std::move(expected)),
        m_cancelAfter(cancelAfter) {}

  void Start() {
    s_driver = this;
    m_deadline = Clock::now() + kTimeLimit;
    m_hook = ::SetWindowsHookExA(WH_CBT, &Driver::Hook, nullptr, ::GetCurrentThreadId());
    StartTimer();
  }

  void Stop() {
    StopTimer();
    ::UnhookWindowsHookEx(m_hook);
    s_driver = nullptr;
  }

  bool Done() const { return m_state == State::done && m_error.empty(); }
  const std::string& Error() const { return m_error; }
  double Seconds() const { return Between(m_pressed, m_returned); }
  double DialogSeconds() const { return Between(m_pressed, m_dialogGoing); }
  int ProgressWindows() const { return m_progressWindows; }
  uint64_t IdlePeakBytes() const { return m_idlePeak; }
  uint64_t CancelledPart() const { return m_cancelledPart; }
  uint64_t CancelPressedAt() const { return m_watcher.PressedAt(); }

 private:
  enum class State { start, browsing, opened, splitting, split, done };

  // The timer is the driver's, not the program's: while the split runs it is
  // off, so that it does not wake the viewer's thread every 10 ms once the
  // progress window takes all its messages. A box after the split starts it
  // again (Hook), and so does the split's end.
  void StartTimer() {
    if (m_timer == 0) m_timer = ::SetTimer(nullptr, 0, 10, &Driver::OnTimer);
  }
  void StopTimer() {
    if (m_timer != 0) ::KillTimer(nullptr, m_timer);
    m_timer = 0;
  }

  static double Between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  }

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_driver != nullptr) s_driver->Tick();
  }

  // Notes when the options dialog starts to be destroyed, counts the
  // progress windows that went, and starts the timer again for a box that
  // comes up during the split.
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    Driver* self = s_driver;
    if (code == HCBT_ACTIVATE && self != nullptr && self->m_state == State::split) {
      const auto window = reinterpret_cast<HWND>(wParam);
      if (window != self->Viewer() && ::GetDlgItem(window, IDC_PROGRESS_BAR) == nullptr) {
        self->StartTimer();
      }
    }
    if (code == HCBT_DESTROYWND && self != nullptr) {
      const auto window = reinterpret_cast<HWND>(wParam);
      if (self->m_splitDialog != nullptr && window == self->m_splitDialog) {
        self->m_dialogGoing = Clock::now();
        self->m_splitDialog = nullptr;
      } else if (::GetDlgItem(window, IDC_PROGRESS_BAR) != nullptr) {
        ++self->m_progressWindows;
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HWND Viewer() const {
    CWnd* main = theApp.m_pMainWnd;
    return main != nullptr ? main->m_hWnd : nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(Viewer(), id); }
  void Click(HWND button) const { ::SendMessageA(button, BM_CLICK, 0, 0); }

  HWND Owned() const { return bench::OwnedWindow(Viewer()); }

  void Fail(const std::string& error) {
    if (m_error.empty()) m_error = error;
    bench::CloseEverything(Viewer());
    m_state = State::done;
  }

  void Tick() {
    if (Viewer() == nullptr || m_state == State::done) return;
    if (Clock::now() > m_deadline) return Fail("time limit passed");
    switch (m_state) {
      case State::start:
        m_state = State::browsing;
        Click(Item(IDC_BROWSE));
        if (!m_answered) return Fail("the open-file dialog did not open");
        CheckShown("after opening");
        if (m_state == State::done) return;
        m_idlePeak = PeakMemoryBytes();
        m_state = State::opened;
        return;
      case State::browsing:
        if (m_answered) return;
        if (HWND dialog = Owned()) {
          m_answered = bench::ChooseFileStep(dialog, m_folder, m_path, &m_wentToFolder);
        }
        return;
      case State::opened:
        // A split by lines as soon as the viewer has counted them.
        if (m_byLines && TextOf(Item(IDC_LINE)).find(" of ") == std::string::npos) return;
        m_state = State::splitting;
        if (m_cancelAfter != 0) m_watcher.Start(Viewer(), m_cancelAfter);
        Click(Item(IDC_SPLIT));
        m_returned = Clock::now();
        StartTimer();
        m_watcher.Stop();
        if (m_state == State::splitting) return Fail("the options dialog did not open");
        if (m_state == State::done) return;
        if (m_cancelAfter != 0 && m_cancelledPart == 0) {
          return Fail("the split ended without the cancel box");
        }
        CheckShown("after the split");
        if (m_state == State::done) return;
        m_state = State::done;
        ::PostMessageA(Viewer(), WM_COMMAND, IDCANCEL, 0);
        return;
      case State::splitting:
        if (HWND dialog = Owned()) {
          if (::GetDlgItem(dialog, IDC_MAXSIZE) == nullptr) {
            return Fail("not the options dialog: " + TextOf(dialog));
          }
          Click(::GetDlgItem(dialog, IDC_DEFAULTS));
          if (m_byLines) {
            Click(::GetDlgItem(dialog, IDC_LINECOUNT_MODE));
            ::SetWindowTextA(::GetDlgItem(dialog, IDC_LINES_PER_FILE), m_partBytes.c_str());
          } else {
            ::SetWindowTextA(::GetDlgItem(dialog, IDC_MAXSIZE), m_partBytes.c_str());
          }
          if (m_header) Click(::GetDlgItem(dialog, IDC_REPEAT_HEADER));
          ::SetWindowTextA(::GetDlgItem(dialog, IDC_MASK), m_mask.c_str());
          m_splitDialog = dialog;
          m_state = State::split;
          StopTimer();
          m_pressed = Clock::now();
          Click(::GetDlgItem(dialog, IDOK));
        }
        return;
      case State::split:
        // Only a message can pump now: the split was cancelled, the engine
        // refused or an output failed.
        if (HWND box = Owned()) {
          if (m_cancelledPart != 0) return;  // answered, not yet gone
          const std::string text = TextOf(::GetDlgItem(box, 0xFFFF));
          ::PostMessageA(box, WM_COMMAND, IDOK, 0);
          if (m_cancelAfter == 0) return Fail("the split showed a message: " + text);
          AnswerCancelled(text);
        }
        return;
      case State::done:
        return;
    }
  }

  // The cancel box names the part that was being written, which is gone,
  // while every part before it is there.
  void AnswerCancelled(const std::string& text) {
    uint64_t number = 1;
    while (::GetFileAttributesA(NameOf(number).c_str()) != INVALID_FILE_ATTRIBUTES) ++number;
    const std::string expected =
        number == 1 ? "Split cancelled. The incomplete part " + NameOf(number) + " was deleted."
                    : "Split cancelled. The incomplete part " + NameOf(number) +
                          " was deleted; the parts before it are complete.";
    if (text != expected) return Fail("the cancel box says: " + text + "; expected: " + expected);
    // Cancel was pressed once the count showed cancelAfter, so no earlier part is cut.
    if (number <= m_cancelAfter / m_part) {
      return Fail("cancelled in part " + std::to_string(number) + ", before " +
                  std::to_string(m_cancelAfter) + " bytes");
    }
    m_cancelledPart = number;
  }

  // The split's output name, with the options dialog's extension.
  std::string NameOf(uint64_t number) const { return m_mask + std::to_string(number) + ".txt"; }

  // The viewer shows the source's first block, as a user would read it.
  void CheckShown(const char* when) {
    const std::string position = TextOf(Item(IDC_POSITION));
    const std::string size = TextOf(Item(IDC_FILESIZE));
    if (position != std::to_string(m_expected.position) ||
        size != std::to_string(m_expected.size)) {
      return Fail(std::string(when) + ": position " + position + ", size " + size);
    }
    const std::string shown = TextOf(Item(IDC_DISPLAY));
    if (shown != m_expected.display) {
      size_t at = 0;
      while (at < shown.size() && at < m_expected.display.size() &&
             shown[at] == m_expected.display[at]) {
        ++at;
      }
      char detail[160];
      std::snprintf(
          detail, sizeof detail,
          ": the display box shows %zu bytes, the first block has %zu; they differ "
          "from byte %zu (0x%02X shown, 0x%02X in the file)",
          shown.size(), m_expected.display.size(), at,
          at < shown.size() ? static_cast<unsigned char>(shown[at]) : 0u,
          at < m_expected.display.size() ? static_cast<unsigned char>(m_expected.display[at]) : 0u);
      return Fail(when + std::string(detail));
    }
  }

  static Driver* s_driver;

  const bool m_byLines;
  const bool m_header;
  const std::string m_path;
  const std::string m_folder;
  const std::string m_mask;
  const std::string m_partBytes;
  const uint64_t m_part;
  const FirstBlock m_expected;
  const uint64_t m_cancelAfter;
  CancelWatcher m_watcher;
  State m_state = State::start;
  bool m_wentToFolder = false;
  bool m_answered = false;
  std::string m_error;
  HHOOK m_hook = nullptr;
  UINT_PTR m_timer = 0;
  HWND m_splitDialog = nullptr;
  int m_progressWindows = 0;
  uint64_t m_idlePeak = 0;
  uint64_t m_cancelledPart = 0;
  Clock::time_point m_deadline;
  Clock::time_point m_pressed;
  Clock::time_point m_dialogGoing;
  Clock::time_point m_returned;
};

Driver* Driver::s_driver = nullptr;

// The peer of a split by lines (see --loop above).
int RunLoop(const char* source, const std::string& mask, const char* cutsPath, uint64_t header) {
  std::vector<uint64_t> cuts;
  if (FILE* list = std::fopen(cutsPath, "r")) {
    unsigned long long cut = 0;
    while (std::fscanf(list, "%llu", &cut) == 1) cuts.push_back(cut);
    std::fclose(list);
  }
  if (cuts.empty()) {
    std::fprintf(stderr, "no cuts in %s\n", cutsPath);
    return 1;
  }
  constexpr DWORD kPiece = 256 * 1024;
  std::vector<char> piece(kPiece);
  std::vector<char> first(static_cast<size_t>(header));
  const auto started = Clock::now();
  HANDLE in = ::CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 1;
  DWORD got = 0;
  if (header != 0 &&
      (!::ReadFile(in, first.data(), static_cast<DWORD>(header), &got, nullptr) || got != header)) {
    return 1;
  }
  ::SetFilePointer(in, 0, nullptr, FILE_BEGIN);
  uint64_t at = 0;
  HANDLE out = INVALID_HANDLE_VALUE;
  size_t part = 0;
  auto write = [&out](const char* bytes, DWORD count) {
    DWORD wrote = 0;
    return ::WriteFile(out, bytes, count, &wrote, nullptr) && wrote == count;
  };
  auto next = [&]() {
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    const std::string name = mask + std::to_string(++part) + ".txt";
    out = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    return part == 1 || header == 0 || write(first.data(), static_cast<DWORD>(header));
  };
  if (!next()) return 1;
  while (::ReadFile(in, piece.data(), kPiece, &got, nullptr) && got != 0) {
    DWORD from = 0;
    while (from < got) {
      // The bytes of this piece that belong to the part being written.
      const uint64_t room = cuts[part - 1] - at;
      const DWORD take = static_cast<DWORD>(room < got - from ? room : got - from);
      if (take != 0 && !write(piece.data() + from, take)) return 1;
      from += take;
      at += take;
      if (at == cuts[part - 1] && part < cuts.size() && !next()) return 1;
    }
  }
  ::CloseHandle(out);
  ::CloseHandle(in);
  std::printf("mode=loop seconds=%.6f parts=%zu\n",
              std::chrono::duration<double>(Clock::now() - started).count(), part);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_split_bench SOURCE MASK PART_BYTES [--no-progress-window] "
               "[--cancel-after BYTES] [--lines] [--header]\n"
               "       window_split_bench --loop SOURCE MASK CUTS HEADER_BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--loop") == 0) {
    return RunLoop(argv[2], argv[3], argv[4], std::strtoull(argv[5], nullptr, 10));
  }
  if (argc < 4) return Usage();
  const std::string source = argv[1];
  const std::string mask = argv[2];
  const std::string partBytes = argv[3];
  char* end = nullptr;
  const unsigned long long part = std::strtoull(partBytes.c_str(), &end, 10);
  if (*end != '\0' || part == 0 || part > UINT32_MAX) return Usage();
  uint64_t cancelAfter = 0;
  bool byLines = false, header = false;
  for (int arg = 4; arg < argc; ++arg) {
    if (std::strcmp(argv[arg], "--lines") == 0) {
      byLines = true;
    } else if (std::strcmp(argv[arg], "--header") == 0) {
      header = true;
    } else if (std::strcmp(argv[arg], "--no-progress-window") == 0) {
      CLongJob::SetWindowDelay(INFINITE);
    } else if (std::strcmp(argv[arg], "--cancel-after") == 0 && arg + 1 < argc) {
      cancelAfter = std::strtoull(argv[++arg], &end, 10);
      if (*end != '\0' || cancelAfter == 0) return Usage();
    } else {
      return Usage();
    }
  }

  char full[MAX_PATH] = {};
  char* name = nullptr;
  if (::GetFullPathNameA(source.c_str(), MAX_PATH, full, &name) == 0 || name == nullptr) {
    return Usage();
  }
  FirstBlock expected;
  if (!ReadFirstBlock(full, &expected)) {
    std::fprintf(stderr, "cannot read %s\n", full);
    return 1;
  }
  const std::string path = full;
  *name = '\0';
  const std::string folder = full;
  ::SetCurrentDirectoryA(folder.c_str());

  Driver driver(path, folder, mask, partBytes, expected, cancelAfter, byLines, header);
  driver.Start();
  // The program's own start: the viewer, modal, until it closes.
  theApp.InitInstance();
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "window split: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  SplitOptions options;
  options.maxFileSize = static_cast<uint32_t>(part);
  uint64_t parts = CFileSplitter::Plan(options, expected.size).count;
  if (byLines) {
    // As the lines fell: the parts on disk.
    parts = 0;
    while (::GetFileAttributesA((mask + std::to_string(parts + 1) + ".txt").c_str()) !=
           INVALID_FILE_ATTRIBUTES) {
      ++parts;
    }
  }
  uint64_t bytes = expected.size;
  if (cancelAfter != 0) {
    parts = driver.CancelledPart() - 1;
    bytes = parts * part;
  }
  std::printf("mode=%s seconds=%.6f dialog_seconds=%.6f parts=%" PRIu64 " bytes=%" PRIu64
              " progress_windows=%d idle_peak_bytes=%" PRIu64 " peak_bytes=%" PRIu64,
              cancelAfter != 0 ? "cancel" : "window", driver.Seconds(), driver.DialogSeconds(),
              parts, bytes, driver.ProgressWindows(), driver.IdlePeakBytes(), PeakMemoryBytes());
  if (cancelAfter != 0) {
    std::printf(" cancelled_part=%" PRIu64 " cancel_seen=%" PRIu64, driver.CancelledPart(),
                driver.CancelPressedAt());
  }
  std::printf("\n");
  return 0;
}
