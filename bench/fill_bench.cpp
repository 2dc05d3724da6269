// fill_bench: times filling the viewer's display box, the costliest thing a
// block shows: the viewer window from the program's own template, then
// SetWindowTextA of 10000 printable characters into box 1003 and its repaint,
// two different texts in turn. Prints one line:
//   mode=fill sets=N median_ms=M best_ms=B
// The same program built with and without the manifest tells what common
// controls 6 change; the Wine prefix's ThemeActive setting tells what the
// visual style costs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "resource.h"

namespace {

INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

}  // namespace

int main() {
  HWND viewer = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_VIEWER),
                                     nullptr, &DialogProc, 0);
  if (viewer == nullptr) {
    std::fprintf(stderr, "fill_bench: no viewer window\n");
    return 1;
  }
  ::ShowWindow(viewer, SW_SHOWNORMAL);
  ::UpdateWindow(viewer);
  Pump();
  HWND box = ::GetDlgItem(viewer, IDC_DISPLAY);

  // Printable text in lines, as a text file's block looks.
  std::string texts[2];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; texts[k].size() < 10000; ++i) {
      texts[k] += static_cast<char>(i % 80 == 79 ? '\n' : ' ' + (i * 7 + k * 13) % 95);
    }
    texts[k].resize(10000);
  }
  constexpr int kSets = 40;
  std::vector<double> ms;
  for (int i = 0; i < kSets; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ::SetWindowTextA(box, texts[i % 2].c_str());
    ::UpdateWindow(box);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    Pump();
  }
  ::DestroyWindow(viewer);
  std::sort(ms.begin(), ms.end());
  std::printf("mode=fill sets=%d median_ms=%.1f best_ms=%.1f\n", kSets, ms[kSets / 2], ms.front());
  return 0;
}
