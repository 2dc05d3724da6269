// window_nav_bench: times the viewer's navigation commands in the program's
// own window, driven from inside its modal loop, on one file or on two in
// turn. The application opens SOURCE, its first argument, at start (as "Open
// with" would); OTHER is dropped on the window, as from Explorer, when the
// commands turn to it, and SOURCE dropped again when they turn back. Next,
// Back, End and Go each run REPEATS times on each file over its last
// DATA_BYTES, each showing a block it did not show before.
//
//   window_nav_bench SOURCE [OTHER] DATA_BYTES [REPEATS] [--hex] [--checks] [--no-count]
//
// With two files each kind of command runs on one and then on the other, the
// order turned for every other kind (1 2, 2 1, 1 2, 2 1), so that what slows
// the machine for a while slows both alike: one process's figures differ from
// the next one's by far more than two files' in the same process do. With
// --hex the "Hex" box is clicked once the first file is open (untimed), so
// that every command shows its block as a hex dump. The live file's checks
// are off (their timer stopped) unless --checks is given: then the timer
// runs, and one check, untimed, comes before every command, as the timer
// would between two presses; each line then ends with check_ms=C, its median.
// With --no-count no file is counted by lines, the peer of the runs where the
// count goes on beside the commands; each line's counting=N says after how
// many of its commands "Current Line" still said the count was running.
//
// Each command is timed from its WM_COMMAND arriving at the viewer until the
// handler returns, by which time the display box holds the new block (checked
// afterwards, with the position and the encoding's name, against what the
// reader's rules make of the file's bytes). The text sets of the boxes are
// timed on their own inside a subclass of each box, so that the command's time
// splits into the display box's text set and everything else, the program's
// own share. Between commands the window is painted, untimed, as it would be
// before a user's next press. Prints the view and the encodings the checked
// blocks were shown in (the names joined by "+", to the end of the line, as
// "UTF-16 LE" holds a space), then one line per file and command:
//   view=text encodings=UTF-8
//   source=1 command=Next reps=R command_ms=C display_set_ms=D other_sets_ms=O
//   gets_ms=G own_ms=W own_share=F code_ms=K text_ms=T
// each figure the median over the repeats: D the display box's WM_SETTEXT, O
// the other boxes' (the position's, and any that changed), G all the boxes'
// WM_GETTEXT and WM_GETTEXTLENGTH; own is the command less its display set,
// code the command less every box's text set; T, outside the command, making
// the block's display text again with its conversions to UTF-16 and back.
#include <windows.h>
// shlobj.h (DROPFILES) needs the types of windows.h: the line keeps it below.
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BlockText.h"
#include "CBlockReader.h"
#include "CLineCommand.h"
#include "CLiveFileCommand.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "ViewerDriving.h"
#include "WideText.h"
#include "resource.h"

namespace {

using bench::Median;
using bench::Now;

using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::minutes(5);
constexpr int kBoxes[] = {IDC_PATH, IDC_DISPLAY, IDC_JUMP, IDC_JUMPTO, IDC_FILESIZE, IDC_POSITION};

CViewerApp theApp;

// Time spent inside WM_SETTEXT of each of the viewer's boxes. A wide
// procedure, as the program's own: an ANSI one would have every text the
// program sets converted to the code page and back on the way through.
class SetTextClock {
 public:
  void Attach(HWND viewer) {
    s_clock = this;
    for (size_t k = 0; k < std::size(kBoxes); ++k) {
      HWND box = ::GetDlgItem(viewer, kBoxes[k]);
      m_procs[k] = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
  }
  void Reset() { m_display = m_others = m_gets = 0; }
  double Display() const { return m_display; }
  double Others() const { return m_others; }
  double Gets() const { return m_gets; }

 private:
  static LRESULT CALLBACK Proc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    SetTextClock* self = s_clock;
    const int id = ::GetDlgCtrlID(box);
    size_t k = 0;
    while (kBoxes[k] != id) ++k;
    const bool set = message == WM_SETTEXT;
    const bool get = message == WM_GETTEXT || message == WM_GETTEXTLENGTH;
    if (!set && !get) return ::CallWindowProcW(self->m_procs[k], box, message, wParam, lParam);
    const double start = Now();
    const LRESULT result = ::CallWindowProcW(self->m_procs[k], box, message, wParam, lParam);
    const double spent = Now() - start;
    if (get) {
      self->m_gets += spent;
    } else {
      (id == IDC_DISPLAY ? self->m_display : self->m_others) += spent;
    }
    return result;
  }

  static SetTextClock* s_clock;
  WNDPROC m_procs[std::size(kBoxes)] = {};
  double m_display = 0;
  double m_others = 0;
  double m_gets = 0;
};

SetTextClock* SetTextClock::s_clock = nullptr;

// The name the encoding box shows, written out here so that a wrong name fails.
const char* ShownName(BlockEncoding encoding) {
  switch (encoding) {
    case BlockEncoding::utf8:
      return "UTF-8";
    case BlockEncoding::utf16le:
      return "UTF-16 LE";
    case BlockEncoding::utf16be:
      return "UTF-16 BE";
    case BlockEncoding::ansi:
      return "ANSI";
  }
  return "?";
}

struct Figures {
  explicit Figures(const char* name) : command(name) {}
  const char* command;
  std::vector<double> total, display, others, gets, own, code, text, check;
  int counting = 0;  // commands after which the line count was still running
};

// A file the commands run on, and what the checks need of it.
struct Source {
  std::string path;  // full, as dropped
  uint64_t size = 0;
  FileMark mark = FileMark::none;
  uint64_t dataStart = 0;  // of the last DATA_BYTES, held in data
  std::string data;
};

class Driver {
 public:
  Driver(std::vector<Source> sources, int repeats, bool hex, bool checks)
      : m_sources(std::move(sources)), m_repeats(repeats), m_hex(hex), m_checks(checks) {}

  void Start() {
    s_driver = this;
    m_deadline = Clock::now() + kTimeLimit;
    m_timer = ::SetTimer(nullptr, 0, 10, &Driver::OnTimer);
  }
  void Stop() {
    ::KillTimer(nullptr, m_timer);
    s_driver = nullptr;
  }

  bool Done() const { return m_state == State::done && m_error.empty(); }
  const std::string& Error() const { return m_error; }
  // Per source, one per command kind.
  const std::vector<std::vector<Figures>>& Results() const { return m_results; }
  // The encodings of the blocks checked, each once, in the order first seen.
  std::string Encodings() const {
    std::string names;
    for (const char* name : m_encodings) names += (names.empty() ? "" : "+") + std::string(name);
    return names;
  }

 private:
  enum class State { start, measuring, done };
  enum class Kind { next, back, end, go };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_driver != nullptr) s_driver->Tick();
  }

  HWND Viewer() const {
    CWnd* main = theApp.m_pMainWnd;
    return main != nullptr ? main->m_hWnd : nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(Viewer(), id); }
  void Command(int id) const {
    ::SendMessageA(Viewer(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(id)));
  }
  // What a user's next press would find: the window painted.
  void Settle() const {
    ::RedrawWindow(Viewer(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  void GoTo(uint64_t point) const {
    ::SetWindowTextA(Item(IDC_JUMPTO), std::to_string(point).c_str());
    Command(IDC_GO);
  }
  bool Shows(const Source& source) const {
    return CWnd::TextOf(Item(IDC_FILESIZE)) == std::to_string(source.size);
  }
  // Drops the file on the viewer, as Explorer would; the viewer frees the memory.
  void Drop(const std::string& path) const {
    const std::wstring wide = Wide(path);
    // Zeroed: the name ends in two nulls.
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t));
    if (memory == nullptr) return;
    auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(wide.begin(), wide.end(), reinterpret_cast<wchar_t*>(files + 1));
    ::GlobalUnlock(memory);
    ::SendMessageW(Viewer(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }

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
        // A box over the viewer is the open's error.
        if (HWND box = bench::OwnedWindow(Viewer())) {
          return Fail("the file did not open: " + CWnd::TextOf(::GetDlgItem(box, 0xFFFF)));
        }
        if (Shows(m_sources[0])) m_state = State::measuring;
        return;
      case State::measuring:
        Measure();
        if (m_state == State::done) return;
        m_state = State::done;
        ::PostMessageA(Viewer(), WM_COMMAND, IDCANCEL, 0);
        return;
      case State::done:
        return;
    }
  }

  // Times one command: the command, then the check that the block
  // [end - J, end) of the source is shown with end as the position.
  void TimeOne(Figures& figures, int id, const Source& source, uint64_t end) {
    if (m_checks) {
      const double checkStart = Now();
      ::SendMessageA(Viewer(), WM_TIMER, CLiveFileCommand::timerId, 0);
      figures.check.push_back(Now() - checkStart);
    }
    m_clock.Reset();
    const double start = Now();
    Command(id);
    const double total = Now() - start;
    figures.total.push_back(total);
    figures.display.push_back(m_clock.Display());
    figures.others.push_back(m_clock.Others());
    figures.gets.push_back(m_clock.Gets());
    figures.own.push_back(total - m_clock.Display());
    figures.code.push_back(total - m_clock.Display() - m_clock.Others());
    if (m_clock.Display() == 0) return Fail(std::string(figures.command) + " set no display");
    if (CWnd::TextOf(Item(IDC_LINE)).find("counting") != std::string::npos) ++figures.counting;
    const uint64_t blockStart = end - m_jump;
    const char* block = source.data.data() + (blockStart - source.dataStart);
    // The expected text, made as the command made it, and taken to UTF-16 and
    // back as the push and the next pull take it: the share of the command's
    // code that goes into the display text itself.
    const double textStart = Now();
    const BlockEncoding encoding =
        MakeBlockText(m_expected, block, m_jump, source.mark, blockStart, end == source.size);
    // Offsets past 32 bits take 16 digits in every line of a large file's dump.
    if (m_hex) MakeHexDump(m_expected, block, m_jump, blockStart, source.size >> 32 != 0);
    const std::wstring wide = Wide(m_expected);
    const bool converted = Utf8(wide).size() == m_expected.size();
    figures.text.push_back(Now() - textStart);
    if (!converted) return Fail(std::string(figures.command) + ": the text did not convert back");
    const char* name = ShownName(encoding);
    const std::string at = " the block ending at " + std::to_string(end) + " of " + source.path;
    if (CWnd::TextOf(Item(IDC_DISPLAY)) != m_expected ||
        CWnd::TextOf(Item(IDC_POSITION)) != std::to_string(end)) {
      return Fail(std::string(figures.command) + ": not" + at + " (position " +
                  CWnd::TextOf(Item(IDC_POSITION)) + ")");
    }
    if (CWnd::TextOf(Item(IDC_ENCODING)) != name) {
      return Fail(std::string(figures.command) + ":" + at + " named " +
                  CWnd::TextOf(Item(IDC_ENCODING)) + ", not " + name);
    }
    if (std::find(m_encodings.begin(), m_encodings.end(), name) == m_encodings.end()) {
      m_encodings.push_back(name);
    }
  }

  // The view the commands are timed in: the check box clicked as a user would.
  bool ChooseView() {
    if (!m_hex) return true;
    ::SendMessageA(Item(IDC_HEX), BM_CLICK, 0, 0);
    return ::IsDlgButtonChecked(Viewer(), IDC_HEX) == BST_CHECKED;
  }

  // The repeats of one kind of command on source k, each after the untimed
  // steps that make it show a new block, and with the window painted.
  void RunKind(Kind kind, size_t k) {
    const Source& source = m_sources[k];
    if (m_shown != k) {
      Drop(source.path);
      if (!Shows(source)) return Fail(source.path + " did not open");
      m_shown = k;
    }
    const uint64_t j = m_jump;
    const uint64_t first = source.dataStart + j;  // the end of the data's first block
    Figures& figures = m_results[k][static_cast<size_t>(kind)];
    // Next and Back walk on from one block to the next, End and Go come from another.
    if (kind == Kind::next) GoTo(first);
    if (kind == Kind::back) Command(IDC_END);
    for (int r = 0; r < m_repeats && m_state != State::done; ++r) {
      switch (kind) {
        case Kind::next:
          Settle();
          TimeOne(figures, IDOK, source, first + (r + 1) * j);
          break;
        case Kind::back:
          Settle();
          TimeOne(figures, IDC_BACK, source, source.size - (r + 1) * j);
          break;
        case Kind::end:
          GoTo(first + r * j);
          Settle();
          TimeOne(figures, IDC_END, source, source.size);
          break;
        case Kind::go: {
          const uint64_t point = first + (r + 1) * 2 * j;
          ::SetWindowTextA(Item(IDC_JUMPTO), std::to_string(point).c_str());  // typed
          Settle();
          TimeOne(figures, IDC_GO, source, point);
          break;
        }
      }
    }
  }

  void Measure() {
    m_jump = theApp.m_pMainWnd != nullptr
                 ? static_cast<CViewerDlg*>(theApp.m_pMainWnd)->Reader().JumpAmount()
                 : 0;
    for (const Source& source : m_sources) {
      if (source.data.size() < (m_repeats + 3) * 2 * uint64_t{m_jump}) {
        return Fail("too little data for the repeats");
      }
    }
    if (!ChooseView()) return Fail("the Hex box did not take the click");
    if (!m_checks) ::KillTimer(Viewer(), CLiveFileCommand::timerId);
    m_clock.Attach(Viewer());
    m_results.assign(m_sources.size(),
                     {Figures("Next"), Figures("Back"), Figures("End"), Figures("GoTo")});
    // Each file goes first for every other kind, so that the file shown stays
    // for the next kind: 1 2, 2 1, 1 2, 2 1.
    const Kind kinds[] = {Kind::next, Kind::back, Kind::end, Kind::go};
    for (size_t n = 0; n < std::size(kinds); ++n) {
      for (size_t i = 0; i < m_sources.size() && m_state != State::done; ++i) {
        RunKind(kinds[n], n % 2 ? m_sources.size() - 1 - i : i);
      }
    }
  }

  static Driver* s_driver;

  const std::vector<Source> m_sources;
  const int m_repeats;
  const bool m_hex;
  const bool m_checks;
  CString m_expected;  // keeps its room from check to check
  std::vector<const char*> m_encodings;
  uint32_t m_jump = 0;
  size_t m_shown = 0;  // the source on display; the first is opened at start
  State m_state = State::start;
  std::string m_error;
  UINT_PTR m_timer = 0;
  Clock::time_point m_deadline;
  SetTextClock m_clock;
  std::vector<std::vector<Figures>> m_results;
};

Driver* Driver::s_driver = nullptr;

// The file's mark and its last count bytes, read before the viewer holds it.
bool ReadEnds(const std::string& path, uint64_t count, Source* source) {
  char full[MAX_PATH] = {};
  if (::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr) == 0) return false;
  source->path = full;
  HANDLE file = ::CreateFileA(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length = {};
  ::GetFileSizeEx(file, &length);
  source->size = static_cast<uint64_t>(length.QuadPart);
  char head[3] = {};
  DWORD headCount = 0;
  bool ok = count <= source->size && ::ReadFile(file, head, sizeof head, &headCount, nullptr);
  source->mark = MarkOf(head, headCount);
  if (ok) {
    source->dataStart = source->size - count;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(source->dataStart);
    source->data.assign(count, '\0');
    DWORD got = 0;
    ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         ::ReadFile(file, &source->data[0], static_cast<DWORD>(count), &got, nullptr) &&
         got == count;
  }
  ::CloseHandle(file);
  return ok;
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_nav_bench SOURCE [OTHER] DATA_BYTES [REPEATS] [--hex] [--checks] "
               "[--no-count]\n");
  return 2;
}

bool IsNumber(const char* text) {
  return *text != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool hex = false, checks = false, count = true;
  while (!args.empty() &&
         (args.back() == "--hex" || args.back() == "--checks" || args.back() == "--no-count")) {
    if (args.back() == "--hex") {
      hex = true;
    } else if (args.back() == "--checks") {
      checks = true;
    } else {
      count = false;
    }
    args.pop_back();
  }
  // The files, then the numbers.
  size_t files = 0;
  while (files < args.size() && !IsNumber(args[files].c_str())) ++files;
  const size_t numbers = args.size() - files;
  if (files < 1 || files > 2 || numbers < 1 || numbers > 2) return Usage();
  const unsigned long long dataBytes = std::strtoull(args[files].c_str(), nullptr, 10);
  if (dataBytes == 0 || dataBytes > (64u << 20)) return Usage();
  const int repeats = numbers == 2 ? std::atoi(args[files + 1].c_str()) : 15;
  if (repeats < 1) return Usage();

  std::vector<Source> sources(files);
  for (size_t k = 0; k < files; ++k) {
    if (!ReadEnds(args[k], dataBytes, &sources[k])) {
      std::fprintf(stderr, "cannot read the last %llu bytes of %s\n", dataBytes, args[k].c_str());
      return 1;
    }
  }

  CLineCommand::SetCounting(count);
  Driver driver(std::move(sources), repeats, hex, checks);
  driver.Start();
  theApp.InitInstance();
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "navigation: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  std::printf("view=%s encodings=%s\n", hex ? "hex" : "text", driver.Encodings().c_str());
  for (size_t k = 0; k < driver.Results().size(); ++k) {
    for (const Figures& f : driver.Results()[k]) {
      const double total = Median(f.total), own = Median(f.own);
      std::printf(
          "source=%zu command=%s reps=%zu command_ms=%.3f display_set_ms=%.3f "
          "other_sets_ms=%.3f gets_ms=%.3f own_ms=%.3f own_share=%.4f code_ms=%.3f "
          "text_ms=%.3f counting=%d",
          k + 1, f.command, f.total.size(), 1000 * total, 1000 * Median(f.display),
          1000 * Median(f.others), 1000 * Median(f.gets), 1000 * own, own / total,
          1000 * Median(f.code), 1000 * Median(f.text), f.counting);
      if (checks) std::printf(" check_ms=%.3f", 1000 * Median(f.check));
      std::printf("\n");
    }
  }
  return 0;
}
