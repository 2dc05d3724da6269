// window_scroll_bench: times dragging the display box's thumb across a file in
// the program's own window, driven from inside its modal loop, against the
// same number of Go commands to the same blocks in the same process. The
// application opens SOURCE at start (as "Open with" would).
//
//   window_scroll_bench SOURCE [DRAGS] [--hex]
//
// Each drag goes through the system's own tracking of the thumb, as the mouse
// would: the thumb taken at the top, moved one pixel at a time to the bottom
// of its travel, and let go. The moves are all queued before the press, so
// each one's SB_THUMBTRACK comes as soon as the one before has shown its block
// and painted the box: the time between two blocks shown is then all the
// program's and the system's own, with no wait for the mouse. It is read off
// as each SB_THUMBTRACK returns to the tracking (a subclass of the viewer), and
// every block shown is checked to start further into the file than the one
// before, the last one near the end.
//
// The peer, after each drag: a Go to each block the drag showed, typed and
// pressed, each followed by the box painted, as the drag paints it. With
// --hex every block is shown as a hex dump. Prints, each over all drags:
//   view=hex drags=D blocks=B end=E
//   drag_ms_median=M drag_ms_p95=P drag_ms_max=X go_ms_median=G drag_over_go=R
// where E is the last block's end and R the median drag's time per block over
// the median Go's (each drag against the Go commands run right after it).
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CBlockReader.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "ViewerDriving.h"
#include "resource.h"

namespace {

using bench::Median;
using bench::Now;

using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::minutes(5);

CViewerApp theApp;

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<size_t>(q * (values.size() - 1))];
}

// A block the drag showed: when its SB_THUMBTRACK returned, and where it starts.
struct Shown {
  double at;
  uint64_t start;
};
std::vector<Shown>* g_shown = nullptr;
CViewerDlg* g_viewer = nullptr;

// A subclass of the viewer: a hook of the thread would see every message sent
// in it, and under Wine costs more than a block's whole display.
LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
  if (g_shown != nullptr && message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
    g_shown->push_back({Now(), g_viewer->Reader().ShownBlockStart()});
  }
  return result;
}

class Driver {
 public:
  Driver(int drags, bool hex) : m_drags(drags), m_hex(hex) {}

  void Start() {
    s_driver = this;
    m_deadline = Clock::now() + kTimeLimit;
    m_timer = ::SetTimer(nullptr, 0, 10, &Driver::OnTimer);
  }
  void Stop() {
    ::KillTimer(nullptr, m_timer);
    s_driver = nullptr;
  }
  bool Done() const { return m_done && m_error.empty(); }
  const std::string& Error() const { return m_error; }

  std::vector<double> dragTimes;  // between blocks, every drag's
  std::vector<double> goTimes;
  std::vector<double> ratios;  // per drag: its median over its Go commands' median
  size_t blocks = 0;
  uint64_t end = 0;

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_driver != nullptr) s_driver->Tick();
  }
  CViewerDlg* Viewer() const { return static_cast<CViewerDlg*>(theApp.m_pMainWnd); }
  HWND Item(int id) const { return ::GetDlgItem(Viewer()->m_hWnd, id); }
  void Fail(const std::string& error) {
    if (m_error.empty()) m_error = error;
    bench::CloseEverything(Viewer()->m_hWnd);
    m_done = true;
  }

  void Tick() {
    if (Viewer() == nullptr || Viewer()->m_hWnd == nullptr || m_done) return;
    if (Clock::now() > m_deadline) return Fail("time limit passed");
    if (HWND box = bench::OwnedWindow(Viewer()->m_hWnd)) {
      return Fail("a box opened: " + CWnd::TextOf(::GetDlgItem(box, 0xFFFF)));
    }
    if (!Viewer()->Reader().IsOpen()) return;
    m_done = true;
    Measure();
    ::PostMessageA(Viewer()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  }

  // One drag from the top of the thumb's travel to its bottom, a pixel a move.
  bool Drag(std::vector<Shown>& shown) {
    HWND box = Item(IDC_DISPLAY);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (!::GetScrollBarInfo(box, OBJID_VSCROLL, &bar)) return false;
    const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
    const int thumb = bar.xyThumbBottom - bar.xyThumbTop;
    const int travel = bar.rcScrollBar.bottom - bar.rcScrollBar.top - 2 * arrow - thumb;
    if (thumb <= 0 || travel <= 0 || bar.xyThumbTop != arrow) return false;
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    const int grab = bar.rcScrollBar.top + bar.xyThumbTop + thumb / 2;
    LPARAM at = 0;
    for (int y = 1; y <= travel; ++y) {
      POINT point{x, grab + y};
      ::ScreenToClient(box, &point);
      at = MAKELPARAM(point.x, point.y);
      ::PostMessageW(box, WM_MOUSEMOVE, MK_LBUTTON, at);
    }
    ::PostMessageW(box, WM_LBUTTONUP, 0, at);
    g_shown = &shown;
    ::SendMessageW(box, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, grab));
    g_shown = nullptr;
    return true;
  }

  void Measure() {
    CBlockReader& reader = Viewer()->Reader();
    if (m_hex) ::SendMessageA(Item(IDC_HEX), BM_CLICK, 0, 0);
    if (m_hex != (::IsDlgButtonChecked(Viewer()->m_hWnd, IDC_HEX) == BST_CHECKED)) {
      return Fail("the Hex box did not take the click");
    }
    HWND box = Item(IDC_DISPLAY);
    // The subclass that times the drag's blocks is there for the Go commands
    // too, so that both pay for it.
    g_viewer = Viewer();
    ::SetWindowSubclass(g_viewer->m_hWnd, &ViewerProc, 1, 0);
    Run(reader, box);
    ::RemoveWindowSubclass(g_viewer->m_hWnd, &ViewerProc, 1);
  }

  void Run(CBlockReader& reader, HWND box) {
    const uint64_t size = reader.FileSize();
    const uint64_t jump = reader.JumpAmount();
    for (int d = 0; d < m_drags; ++d) {
      ::SendMessageA(Item(IDC_BEGINNING), BM_CLICK, 0, 0);
      ::RedrawWindow(Viewer()->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      std::vector<Shown> shown;
      if (!Drag(shown)) return Fail("no thumb to drag at the top of the bar");
      // The press shows the first block again; the moves show the rest.
      if (shown.size() < 100) return Fail("too few blocks shown: " + std::to_string(shown.size()));
      std::vector<double> between;
      for (size_t k = 1; k < shown.size(); ++k) {
        if (shown[k].start <= shown[k - 1].start) {
          return Fail("a move did not show a block further on, at " +
                      std::to_string(shown[k].start));
        }
        between.push_back(shown[k].at - shown[k - 1].at);
      }
      end = shown.back().start + jump;
      if (end + size / 100 < size) return Fail("the drag ended at " + std::to_string(end));
      blocks += shown.size();
      dragTimes.insert(dragTimes.end(), between.begin(), between.end());

      // The peer: Go to each of those blocks, and the box painted.
      std::vector<double> gos;
      for (size_t k = 1; k < shown.size(); ++k) {
        ::SetWindowTextA(Item(IDC_JUMPTO), std::to_string(shown[k].start + jump).c_str());
        const double start = Now();
        ::SendMessageA(Viewer()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_GO, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Item(IDC_GO)));
        ::UpdateWindow(box);
        gos.push_back(Now() - start);
        if (reader.ShownBlockStart() != shown[k].start) return Fail("a Go missed its block");
      }
      goTimes.insert(goTimes.end(), gos.begin(), gos.end());
      ratios.push_back(Median(between) / Median(gos));
    }
  }

  static Driver* s_driver;
  const int m_drags;
  const bool m_hex;
  bool m_done = false;
  std::string m_error;
  UINT_PTR m_timer = 0;
  Clock::time_point m_deadline;
};

Driver* Driver::s_driver = nullptr;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool hex = !args.empty() && args.back() == "--hex";
  if (hex) args.pop_back();
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: window_scroll_bench SOURCE [DRAGS] [--hex]\n");
    return 2;
  }
  const int drags = args.size() == 2 ? std::atoi(args[1].c_str()) : 5;
  if (drags < 1) return 2;

  Driver driver(drags, hex);
  driver.Start();
  theApp.InitInstance();
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "scroll: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  std::printf("view=%s drags=%d blocks=%zu end=%llu\n", hex ? "hex" : "text", drags, driver.blocks,
              static_cast<unsigned long long>(driver.end));
  std::printf(
      "drag_ms_median=%.3f drag_ms_p95=%.3f drag_ms_max=%.3f go_ms_median=%.3f "
      "drag_over_go=%.3f\n",
      1000 * Median(driver.dragTimes), 1000 * Quantile(driver.dragTimes, 0.95),
      1000 * Quantile(driver.dragTimes, 1.0), 1000 * Median(driver.goTimes), Median(driver.ratios));
  return 0;
}
