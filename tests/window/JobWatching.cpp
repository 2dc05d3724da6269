/*
 * A timed poll, searches over one thread's dialogs, and a watcher whose Finish delivers sent
 * messages until its thread can be joined.
 */
#include "JobWatching.h"

#include <utility>

#include "WindowHarness.h"

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Tested before the clock, so even a zero limit gets one try.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(10);
  }
  return true;
}

namespace {

BOOL CALLBACK MatchProgressWindow(HWND window, LPARAM context) {
  if (::IsWindowVisible(window) && ClassOf(window) == "#32770" &&
      ::GetDlgItem(window, 1030) != nullptr) {
    *reinterpret_cast<HWND*>(context) = window;
    // FALSE ends the enumeration, keeping the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND ProgressWindowOf(DWORD thread) {
  HWND found = nullptr;
  ::EnumThreadWindows(thread, &MatchProgressWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

int OtherBoxesUp(HWND viewer, HWND box) {
  int up = 0;
  FindThreadWindow([&](HWND window) {
    if (::IsWindowVisible(window) && ClassOf(window) == "#32770" && window != viewer &&
        window != box) {
      ++up;
    }
    return false;
  });
  return up;
}

void Watcher::Start(std::function<void()> look) {
  Finish();
  // Cleared before the thread starts: afterwards it could overwrite the look's true and leave
  // Finish looping.
  m_done = false;
  m_thread = std::thread([this, look = std::move(look)] {
    look();
    m_done = true;
  });
}

void Watcher::Finish() {
  if (!m_thread.joinable()) return;
  while (!m_done) {
    // Peeking delivers messages sent by other threads, so a look blocked in SendMessage can go on;
    // posted ones stay queued.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    ::Sleep(1);
  }
  m_thread.join();
}
