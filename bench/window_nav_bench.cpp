// window_nav_bench: times the viewer's navigation commands in the program's
// own window, driven from inside its modal loop: the application opens SOURCE,
// its first argument, at start (as "Open with" would), then Next, Back, End
// and Go run in turn over the last DATA_BYTES of the file, each one showing a
// block it did not show before.
//
//   window_nav_bench SOURCE DATA_BYTES [REPEATS] [--hex]
//
// With --hex the "Hex" box is clicked once the file is open (untimed), so that
// every command shows its block as a hex dump.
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
// "UTF-16 LE" holds a space), then one line per command:
//   view=text encodings=UTF-8
//   command=Next reps=R command_ms=C display_set_ms=D other_sets_ms=O gets_ms=G
//   own_ms=W own_share=F code_ms=K text_ms=T
// each figure the median over the repeats: D the display box's WM_SETTEXT, O
// the other boxes' (the position's, and any that changed), G all the boxes'
// WM_GETTEXT and WM_GETTEXTLENGTH; own is the command less its display set,
// code the command less every box's text set; T, outside the command, making
// the block's display text again with its conversions to UTF-16 and back.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BlockText.h"
#include "CBlockReader.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "ViewerDriving.h"
#include "WideText.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::minutes(5);
constexpr int kBoxes[] = {IDC_PATH, IDC_DISPLAY, IDC_JUMP, IDC_JUMPTO, IDC_FILESIZE, IDC_POSITION};

CViewerApp theApp;

double Now() {
  LARGE_INTEGER count, frequency;
  ::QueryPerformanceCounter(&count);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
  explicit Figures(const char* name) : command(name) {}
  const char* command;
  std::vector<double> total, display, others, gets, own, code, text;
};

class Driver {
 public:
  Driver(uint64_t size, FileMark mark, uint64_t dataStart, std::string data, int repeats, bool hex)
      : m_size(size),
        m_mark(mark),
        m_dataStart(dataStart),
        m_data(std::move(data)),
        m_repeats(repeats),
        m_hex(hex) {}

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
  const std::vector<Figures>& Results() const { return m_results; }
  // The encodings of the blocks checked, each once, in the order first seen.
  std::string Encodings() const {
    std::string names;
    for (const char* name : m_encodings) names += (names.empty() ? "" : "+") + std::string(name);
    return names;
  }

 private:
  enum class State { start, measuring, done };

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
        if (CWnd::TextOf(Item(IDC_FILESIZE)) == std::to_string(m_size)) m_state = State::measuring;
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

  // Times one command: prepare (untimed), the command, then the check that
  // the block [end - J, end) is shown with end as the position.
  void TimeOne(Figures& figures, int id, uint64_t end) {
    Settle();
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
    const uint64_t blockStart = end - m_jump;
    const char* block = m_data.data() + (blockStart - m_dataStart);
    // The expected text, made as the command made it, and taken to UTF-16 and
    // back as the push and the next pull take it: the share of the command's
    // code that goes into the display text itself.
    const double textStart = Now();
    const BlockEncoding encoding =
        MakeBlockText(m_expected, block, m_jump, m_mark, blockStart, end == m_size);
    // Offsets past 32 bits take 16 digits in every line of a large file's dump.
    if (m_hex) MakeHexDump(m_expected, block, m_jump, blockStart, m_size >> 32 != 0);
    const std::wstring wide = Wide(m_expected);
    const bool converted = Utf8(wide).size() == m_expected.size();
    figures.text.push_back(Now() - textStart);
    if (!converted) return Fail(std::string(figures.command) + ": the text did not convert back");
    const char* name = ShownName(encoding);
    if (CWnd::TextOf(Item(IDC_DISPLAY)) != m_expected ||
        CWnd::TextOf(Item(IDC_POSITION)) != std::to_string(end)) {
      return Fail(std::string(figures.command) + ": not the block ending at " +
                  std::to_string(end) + " (position " + CWnd::TextOf(Item(IDC_POSITION)) + ")");
    }
    if (CWnd::TextOf(Item(IDC_ENCODING)) != name) {
      return Fail(std::string(figures.command) + ": the block ending at " + std::to_string(end) +
                  " named " + CWnd::TextOf(Item(IDC_ENCODING)) + ", not " + name);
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

  void Measure() {
    m_jump = theApp.m_pMainWnd != nullptr
                 ? static_cast<CViewerDlg*>(theApp.m_pMainWnd)->Reader().JumpAmount()
                 : 0;
    const uint64_t j = m_jump;
    if (m_data.size() < (m_repeats + 3) * 2 * j) return Fail("too little data for the repeats");
    if (!ChooseView()) return Fail("the Hex box did not take the click");
    m_clock.Attach(Viewer());
    const uint64_t first = m_dataStart + j;  // the end of the data's first block

    Figures next("Next");
    GoTo(first);
    for (int r = 0; r < m_repeats && m_state != State::done; ++r) {
      TimeOne(next, IDOK, first + (r + 1) * j);
    }
    Figures back("Back");
    Command(IDC_END);
    for (int r = 0; r < m_repeats && m_state != State::done; ++r) {
      TimeOne(back, IDC_BACK, m_size - (r + 1) * j);
    }
    Figures end("End");
    for (int r = 0; r < m_repeats && m_state != State::done; ++r) {
      GoTo(first + r * j);  // elsewhere first, so that End shows a new block
      TimeOne(end, IDC_END, m_size);
    }
    Figures go("GoTo");
    for (int r = 0; r < m_repeats && m_state != State::done; ++r) {
      const uint64_t point = first + (r + 1) * 2 * j;
      ::SetWindowTextA(Item(IDC_JUMPTO), std::to_string(point).c_str());  // typed, untimed
      TimeOne(go, IDC_GO, point);
    }
    m_results = {next, back, end, go};
  }

  static Driver* s_driver;

  const uint64_t m_size;
  const FileMark m_mark;
  const uint64_t m_dataStart;
  const std::string m_data;
  const int m_repeats;
  const bool m_hex;
  CString m_expected;  // keeps its room from check to check
  std::vector<const char*> m_encodings;
  uint32_t m_jump = 0;
  State m_state = State::start;
  std::string m_error;
  UINT_PTR m_timer = 0;
  Clock::time_point m_deadline;
  SetTextClock m_clock;
  std::vector<Figures> m_results;
};

Driver* Driver::s_driver = nullptr;

// The file's mark and its last count bytes, read before the viewer holds it.
bool ReadEnds(const std::string& path, uint64_t count, uint64_t* size, FileMark* mark,
              std::string* data) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length = {};
  ::GetFileSizeEx(file, &length);
  *size = static_cast<uint64_t>(length.QuadPart);
  char head[3] = {};
  DWORD headCount = 0;
  bool ok = count <= *size && ::ReadFile(file, head, sizeof head, &headCount, nullptr);
  *mark = MarkOf(head, headCount);
  if (ok) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(*size - count);
    data->assign(count, '\0');
    DWORD got = 0;
    ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         ::ReadFile(file, &(*data)[0], static_cast<DWORD>(count), &got, nullptr) && got == count;
  }
  ::CloseHandle(file);
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: window_nav_bench SOURCE DATA_BYTES [REPEATS] [--hex]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool hex = argc > 3 && std::string(argv[argc - 1]) == "--hex";
  if (hex) --argc;
  if (argc != 3 && argc != 4) return Usage();
  char* end = nullptr;
  const unsigned long long dataBytes = std::strtoull(argv[2], &end, 10);
  if (*end != '\0' || dataBytes == 0 || dataBytes > (64u << 20)) return Usage();
  const int repeats = argc == 4 ? std::atoi(argv[3]) : 15;
  if (repeats < 1) return Usage();

  uint64_t size = 0;
  FileMark mark = FileMark::none;
  std::string data;
  if (!ReadEnds(argv[1], dataBytes, &size, &mark, &data)) {
    std::fprintf(stderr, "cannot read the last %llu bytes of %s\n", dataBytes, argv[1]);
    return 1;
  }

  Driver driver(size, mark, size - dataBytes, std::move(data), repeats, hex);
  driver.Start();
  theApp.InitInstance();
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "navigation: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  std::printf("view=%s encodings=%s\n", hex ? "hex" : "text", driver.Encodings().c_str());
  for (const Figures& f : driver.Results()) {
    const double total = Median(f.total), own = Median(f.own);
    std::printf(
        "command=%s reps=%zu command_ms=%.3f display_set_ms=%.3f other_sets_ms=%.3f "
        "gets_ms=%.3f own_ms=%.3f own_share=%.4f code_ms=%.3f text_ms=%.3f\n",
        f.command, f.total.size(), 1000 * total, 1000 * Median(f.display), 1000 * Median(f.others),
        1000 * Median(f.gets), 1000 * own, own / total, 1000 * Median(f.code),
        1000 * Median(f.text));
  }
  return 0;
}
