// window_find_bench: times one search through the program's own viewer window,
// driven from inside its message loops as a user would drive it: the program's
// application starts the viewer, the file is shown, Ctrl+F opens the Find
// dialog, the text is typed (the case check box set as asked) and "Find Next"
// is pressed. The time runs from that press until the block at the match is
// shown and its bytes selected in the display box.
//
//   window_find_bench [--match-case] FILE TEXT OFFSET
//
// OFFSET is where the match must be found. Prints one line:
//   mode=window seconds=S found=OFFSET position=P bytes=B peak_bytes=P
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "CBlockReader.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "PeakMemory.h"
#include "ViewerDriving.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a 64 GiB search on a slow day; a stuck run fails instead of hanging.
constexpr auto kTimeLimit = std::chrono::minutes(5);

CViewerApp theApp;

std::string TextOf(HWND window) { return CWnd::TextOf(window); }

void HoldCtrl(bool down) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

bool SameText(const std::string& a, const std::string& b, bool matchCase) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (!matchCase) {
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
    }
    if (x != y) return false;
  }
  return true;
}

// The steps, run from a thread timer in whichever modal loop is up; a timer
// message comes only once that loop has nothing else to do.
class Driver {
 public:
  Driver(std::string path, std::string text, bool matchCase, uint64_t offset)
      : m_path(std::move(path)),
        m_text(std::move(text)),
        m_matchCase(matchCase),
        m_offset(offset) {}

  void Start() {
    s_driver = this;
    m_deadline = Clock::now() + kTimeLimit;
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &Driver::Hook, nullptr, ::GetCurrentThreadId());
    m_timer = ::SetTimer(nullptr, 0, 10, &Driver::OnTimer);
  }

  void Stop() {
    ::KillTimer(nullptr, m_timer);
    ::UnhookWindowsHookEx(m_hook);
    s_driver = nullptr;
  }

  bool Done() const { return m_state == State::done && m_error.empty(); }
  const std::string& Error() const { return m_error; }
  double Seconds() const { return std::chrono::duration<double>(m_shown - m_pressed).count(); }
  const std::string& Position() const { return m_position; }
  const std::string& Size() const { return m_size; }

 private:
  enum class State { start, asking, searching, shown, done };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_driver != nullptr) s_driver->Tick();
  }

  // The selection in the display box is the search's last step.
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    Driver* self = s_driver;
    if (code == HC_ACTION && self != nullptr && self->m_state == State::searching) {
      const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
      if (sent->message == EM_SETSEL && sent->hwnd == self->Item(IDC_DISPLAY)) {
        self->m_shown = Clock::now();
        self->m_state = State::shown;
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  CViewerDlg* Viewer() const { return static_cast<CViewerDlg*>(theApp.m_pMainWnd); }
  HWND Item(int id) const { return ::GetDlgItem(Viewer()->m_hWnd, id); }

  // The visible window the viewer owns (a dialog or box it opened), if any.
  HWND Owned() const { return bench::OwnedWindow(Viewer()->m_hWnd); }

  void Fail(const std::string& error) {
    if (m_error.empty()) m_error = error;
    bench::CloseEverything(Viewer()->m_hWnd);
    m_state = State::done;
  }

  void Tick() {
    if (Viewer() == nullptr || Viewer()->m_hWnd == nullptr || m_state == State::done) return;
    if (Clock::now() > m_deadline) return Fail("time limit passed");
    switch (m_state) {
      case State::start:
        ::SetWindowTextA(Item(IDC_PATH), m_path.c_str());
        if (!Viewer()->Reader().Open(m_path)) return Fail("cannot open " + m_path);
        m_size = TextOf(Item(IDC_FILESIZE));
        // Ctrl+F on the focused "Next" button.
        ::SetFocus(Item(IDOK));
        HoldCtrl(true);
        ::PostMessageA(Item(IDOK), WM_KEYDOWN, 'F', 1);
        ::PostMessageA(Item(IDOK), WM_KEYUP, 'F', 0xC0000001);
        m_state = State::asking;
        return;
      case State::asking: {
        HoldCtrl(false);
        HWND dialog = Owned();
        if (dialog == nullptr) return Fail("Ctrl+F opened no dialog");
        if (TextOf(dialog) != "Find") {
          // A message box names itself by the program; its text says why.
          return Fail("not the Find dialog: " + TextOf(dialog) + ": " +
                      TextOf(::GetDlgItem(dialog, 0xFFFF)));
        }
        ::SetWindowTextA(::GetDlgItem(dialog, IDC_FIND_TEXT), m_text.c_str());
        ::SendMessageA(::GetDlgItem(dialog, IDC_MATCH_CASE), BM_SETCHECK,
                       m_matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
        m_state = State::searching;
        m_pressed = Clock::now();
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        return;
      }
      case State::searching:
        // Only a message can pump now: the text was not found.
        if (HWND box = Owned()) {
          const std::string text = TextOf(::GetDlgItem(box, 0xFFFF));
          ::PostMessageA(box, WM_COMMAND, IDOK, 0);
          Fail("the search showed a message: " + text);
        }
        return;
      case State::shown:
        Check();
        if (m_state == State::done) return;
        m_state = State::done;
        ::PostMessageA(Viewer()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
      case State::done:
        return;
    }
  }

  // The block at the match, as a user reads it off the window.
  void Check() {
    if (Owned() != nullptr) return Fail("a box is up over the match");
    m_position = TextOf(Item(IDC_POSITION));
    const uint64_t size = std::strtoull(m_size.c_str(), nullptr, 10);
    const uint64_t end = m_offset + CBlockReader::defaultJump;
    const uint64_t expected = end < size ? end : size;
    if (m_position != std::to_string(expected)) {
      return Fail("position " + m_position + ", not " + std::to_string(expected));
    }
    const std::string shown = TextOf(Item(IDC_DISPLAY));
    if (!SameText(shown.substr(0, m_text.size()), m_text, m_matchCase)) {
      return Fail("the block shown does not start with the text");
    }
    DWORD from = 0, to = 0;
    ::SendMessageA(Item(IDC_DISPLAY), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
    if (from != 0 || to != m_text.size()) return Fail("the match is not selected");
  }

  static Driver* s_driver;

  const std::string m_path;
  const std::string m_text;
  const bool m_matchCase;
  const uint64_t m_offset;
  State m_state = State::start;
  std::string m_error;
  std::string m_position;
  std::string m_size;
  HHOOK m_hook = nullptr;
  UINT_PTR m_timer = 0;
  Clock::time_point m_deadline;
  Clock::time_point m_pressed;
  Clock::time_point m_shown;
};

Driver* Driver::s_driver = nullptr;

int Usage() {
  std::fprintf(stderr, "usage: window_find_bench FILE TEXT OFFSET [--match-case]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The program opens the file its command line names first, as the driver
  // does: the option goes last, so that the first is the file.
  const int arg = 1;
  const bool matchCase = argc == 5 && std::strcmp(argv[4], "--match-case") == 0;
  if (argc != 4 && !matchCase) return Usage();
  char full[MAX_PATH] = {};
  if (::GetFullPathNameA(argv[arg], MAX_PATH, full, nullptr) == 0) return Usage();
  char* end = nullptr;
  const uint64_t offset = std::strtoull(argv[arg + 2], &end, 10);
  if (*end != '\0') return Usage();

  Driver driver(full, argv[arg + 1], matchCase, offset);
  driver.Start();
  // The program's own start: the viewer, modal, until it closes.
  theApp.InitInstance();
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "window find: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  std::printf("mode=window seconds=%.6f found=%" PRIu64 " position=%s bytes=%s peak_bytes=%" PRIu64
              "\n",
              driver.Seconds(), offset, driver.Position().c_str(), driver.Size().c_str(),
              PeakMemoryBytes());
  return 0;
}
