// Watching a long job of the viewer's from a thread of the test's own, as a
// user or another program would: waiting for something to hold, finding the
// progress window, a thread that looks on while the viewer's thread runs, and
// knowing when the viewer's thread has handled what the look sent it.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Polls until the condition holds; false when it did not within the limit.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::milliseconds(60000));

// The thread's progress window while one is up (a dialog with a bar 1030), or null.
HWND ProgressWindowOf(DWORD thread);

// How many dialogs of the thread besides the viewer and this box are up:
// a box should never stand on another.
int OtherBoxesUp(HWND viewer, HWND box);

// A thread that looks on while the viewer's thread runs a job. It reads the
// windows through messages, so the viewer's thread answers them while it
// waits for the look to end.
class Watcher {
 public:
  Watcher() = default;
  ~Watcher() { Finish(); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void Start(std::function<void()> look);
  // Waits for the look to end, answering what it sends meanwhile.
  void Finish();

 private:
  std::thread m_thread;
  std::atomic<bool> m_done{true};
};

// Tells a thread of the test's when a window of the viewer's thread has
// handled a message sent or posted to it (a press as a user's input would
// bring it, a close): while it lives the window is subclassed. A message
// matches when its wParam, under the mask, is wParam. One at a time.
class MessageHandled {
 public:
  MessageHandled(HWND window, UINT message, WPARAM wParam, WPARAM mask = ~WPARAM{0});
  ~MessageHandled();
  MessageHandled(const MessageHandled&) = delete;
  MessageHandled& operator=(const MessageHandled&) = delete;

  // Waits until the window's procedure has returned from the message; false
  // when it did not within the limit.
  bool Await(std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window;
};
