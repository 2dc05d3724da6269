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
