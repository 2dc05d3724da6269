// CTaskbarProgress: a job's progress on a window's taskbar button, through
// the shell's taskbar list. Where the system has none, it shows nothing and
// nothing fails.
#pragma once

#include <windows.h>

#include <cstdint>

struct ITaskbarList3;

class CTaskbarProgress {
 public:
  explicit CTaskbarProgress(HWND window);
  ~CTaskbarProgress();  // the button shows no progress again
  CTaskbarProgress(const CTaskbarProgress&) = delete;
  CTaskbarProgress& operator=(const CTaskbarProgress&) = delete;

  // The share done, in the normal state.
  void Show(uint64_t done, uint64_t total);
  // The error state, for a job that ended in one.
  void ShowError();
  // No progress shown.
  void Hide();

 private:
  HWND m_window;
  ITaskbarList3* m_list = nullptr;
  bool m_comStarted = false;
};
