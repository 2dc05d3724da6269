// hung_sampler: watches a top-level window of another program and asks the
// system every half second whether it counts that window as hung, the test
// behind "(Not Responding)". Waits up to a minute for the window to appear and
// stops when it is gone. Prints one line per sample:
//   t=SECONDS hung=0|1 position=TEXT
// where TEXT is the window's "Current Position" box, read with a short time-out
// ("-" when the window did not answer in time), and at the end:
//   samples=N hung_samples=H
//
//   hung_sampler CAPTION
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "resource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hung_sampler CAPTION\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  HWND window = nullptr;
  for (int tries = 0; tries < 1200 && window == nullptr; ++tries) {
    window = ::FindWindowA(nullptr, argv[1]);
    if (window == nullptr) ::Sleep(50);
  }
  if (window == nullptr) {
    std::fprintf(stderr, "hung_sampler: no window \"%s\"\n", argv[1]);
    return 1;
  }
  const Clock::time_point start = Clock::now();
  int samples = 0;
  int hung = 0;
  while (::IsWindow(window)) {
    const bool isHung = ::IsHungAppWindow(window) != FALSE;
    char text[32] = "-";
    DWORD_PTR copied = 0;
    HWND box = ::GetDlgItem(window, IDC_POSITION);
    if (!::SendMessageTimeoutA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                               SMTO_ABORTIFHUNG, 200, &copied)) {
      std::snprintf(text, sizeof text, "-");
    }
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("t=%.1f hung=%d position=%s\n", t, isHung ? 1 : 0, text);
    std::fflush(stdout);
    ++samples;
    hung += isHung ? 1 : 0;
    ::Sleep(500);
  }
  std::printf("samples=%d hung_samples=%d\n", samples, hung);
  return 0;
}
