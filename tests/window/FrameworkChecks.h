// Small readings shared by the framework window tests.
#pragma once

#include <windows.h>

#include <vector>

// The ids of a box's buttons a user can see, in window order; also while
// the box is still on its way up.
inline std::vector<int> VisibleButtons(HWND box) {
  std::vector<int> ids;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (::lstrcmpiA(name, "Button") == 0 && (::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) {
      ids.push_back(::GetDlgCtrlID(child));
    }
  }
  return ids;
}

// Removes a WM_QUIT left in the thread's queue; true when there was one.
inline bool TakeQuit(int* exitCode = nullptr) {
  MSG msg;
  if (!::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  if (exitCode != nullptr) *exitCode = static_cast<int>(msg.wParam);
  return true;
}

// True when the edit box has the focus with all its text selected, as a
// failed field leaves it.
inline bool FocusedWithAllSelected(HWND box) {
  DWORD start = 1, end = 0;
  ::SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return ::GetFocus() == box && start == 0 &&
         end == static_cast<DWORD>(::GetWindowTextLengthA(box));
}
