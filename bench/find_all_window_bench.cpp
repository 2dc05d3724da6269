// find_all_window_bench: the memory a Find All's results take in the real
// viewer window, driven from inside its modal loops: the process's private
// bytes with the file shown and the window idle, then after a Find All that
// lists every line, and after the list has been scrolled through its rows
// (each row shown reads its line from the file).
//
//   find_all_window_bench FILE TEXT
//     the file shown, TEXT found all (its case folded); prints
//     find_all rows=N idle_kb=A found_kb=B scrolled_kb=C seconds=S
#include <windows.h>
// windows.h first: commctrl.h uses its types.
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "ViewerDriving.h"
#include "WideText.h"
#include "resource.h"

namespace {

using bench::Now;

CViewerApp theApp;

// A run that goes wrong ends rather than waits.
constexpr double kTimeLimitSeconds = 300;

// The process's private bytes: its committed private memory, summed over the
// address space (Wine leaves PrivateUsage 0, so it is counted the same way on
// both).
uint64_t PrivateKb() {
  uint64_t bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; ::VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
  }
  return bytes / 1024;
}

HWND OwnedWithCaption(HWND owner, const std::wstring& caption) {
  struct Search {
    HWND owner;
    const std::wstring& caption;
    HWND found;
  } search{owner, caption, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, 64);
        if (::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == s->owner &&
            s->caption == text) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The run, a step per timer tick, the viewer's own loops running between them.
struct Run {
  CViewerDlg* viewer = nullptr;
  std::string text;
  int step = 0;
  int waited = 0;
  double started = 0, found = 0, deadline = 0;
  uint64_t idleKb = 0, foundKb = 0, scrolledKb = 0;
  long long rows = -1;
  bool failed = false;
} g_run;

void Fail(const char* what) {
  std::fprintf(stderr, "find_all_window_bench: %s\n", what);
  g_run.failed = true;
  bench::CloseEverything(g_run.viewer->m_hWnd);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& run = g_run;
  HWND viewer = run.viewer->m_hWnd;
  if (run.failed || viewer == nullptr) return;
  if (Now() > run.deadline) {
    Fail("out of time");
    return;
  }
  switch (run.step) {
    case 0:
      // The file shown, its line count over: a few ticks for both to settle.
      if (!run.viewer->Reader().IsOpen()) {
        if (++run.waited > 100) Fail("the file did not open");
        return;
      }
      if (++run.waited < 20) return;
      run.idleKb = PrivateKb();
      run.step = 1;
      ::PostMessageW(viewer, WM_COMMAND, ID_FIND, 0);
      return;
    case 1: {
      HWND find = OwnedWithCaption(viewer, L"Find");
      if (find == nullptr) return;
      ::SetWindowTextW(::GetDlgItem(find, IDC_FIND_TEXT), Wide(run.text).c_str());
      run.step = 2;
      run.started = Now();
      ::SendMessageW(::GetDlgItem(find, IDC_FIND_ALL), BM_CLICK, 0, 0);
      return;
    }
    case 2: {
      HWND results = OwnedWithCaption(viewer, L"Find Results");
      if (results == nullptr) return;
      run.found = Now();
      run.foundKb = PrivateKb();
      HWND list = ::GetDlgItem(results, IDC_RESULTS_LIST);
      run.rows = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
      // Through the rows a page at a time, a hundred places, each one drawn.
      for (int place = 0; place <= 100; ++place) {
        const auto row = static_cast<WPARAM>(run.rows > 0 ? (run.rows - 1) * place / 100 : 0);
        ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
        ::UpdateWindow(list);
      }
      run.scrolledKb = PrivateKb();
      run.step = 3;
      bench::CloseEverything(viewer);
      return;
    }
    default:
      return;
  }
}

}  // namespace

int main() {
  const std::vector<CString> arguments = CWinApp::CommandLineArguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: find_all_window_bench FILE TEXT\n");
    return 2;
  }
  CViewerDlg viewer;
  g_run.viewer = &viewer;
  g_run.text = arguments[1];
  g_run.deadline = Now() + kTimeLimitSeconds;
  viewer.OpenAtStart(arguments[0]);
  theApp.m_pMainWnd = &viewer;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Tick);
  viewer.DoModal();
  ::KillTimer(nullptr, timer);
  theApp.m_pMainWnd = nullptr;
  if (g_run.failed || g_run.step != 3) return 1;
  std::printf("find_all rows=%lld idle_kb=%llu found_kb=%llu scrolled_kb=%llu seconds=%.3f\n",
              g_run.rows, static_cast<unsigned long long>(g_run.idleKb),
              static_cast<unsigned long long>(g_run.foundKb),
              static_cast<unsigned long long>(g_run.scrolledKb), g_run.found - g_run.started);
  return 0;
}
