// What the window benchmarks share in driving the viewer from inside its own
// modal loops: finding the dialog it opened, typing into the open-file
// dialog's name box, and closing everything when a run fails.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// Seconds on the performance counter.
inline double Now() {
  LARGE_INTEGER count, frequency;
  ::QueryPerformanceCounter(&count);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The middle value (the mean of the two middle ones); 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr int kFileNameBox = 0x47C;  // the open-file dialog's name box (cmb13)

// The visible window owner owns (a dialog or box it opened), if any.
inline HWND OwnedWindow(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == s->owner) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whatever is open over the viewer goes, innermost first, then the viewer, so
// that a failed run still ends.
inline void CloseEverything(HWND viewer) {
  if (HWND owned = OwnedWindow(viewer)) ::PostMessageA(owned, WM_COMMAND, IDCANCEL, 0);
  ::PostMessageA(viewer, WM_COMMAND, IDCANCEL, 0);
}

inline void TypeFileName(HWND dialog, const std::string& text) {
  HWND name = ::GetDlgItem(dialog, kFileNameBox);
  // In the platform's dialog the name box is a combo box holding an edit.
  HWND combo = ::FindWindowExA(name, nullptr, "ComboBox", nullptr);
  HWND edit = ::FindWindowExA(combo != nullptr ? combo : name, nullptr, "Edit", nullptr);
  ::SetWindowTextA(edit != nullptr ? edit : name, text.c_str());
}

// One step of choosing path in the open-file dialog: the dialog may start in
// a folder it remembers, and the folder it shows becomes the current one, so
// the first step goes to folder and the second chooses the file. Returns true
// once the file was chosen.
inline bool ChooseFileStep(HWND dialog, const std::string& folder, const std::string& path,
                           bool* wentToFolder) {
  const bool inFolder = *wentToFolder;
  TypeFileName(dialog, inFolder ? path : folder);
  *wentToFolder = true;
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return inFolder;
}

}  // namespace bench
