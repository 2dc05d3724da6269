// ReadHold: a long job that cannot end before the test has acted. While it
// lives, the program's reads of one file (ReadFile, through its import table)
// off the window's thread stop at a point the test names and wait there until
// the test lets them go on, so that a test looks at or acts on a running job
// however fast the machine copies. Reads on the window's thread (the viewer's
// own blocks) are never held: they would stop the window itself.
// OpenHold does the same for the opens of one named file (CreateFileW), for
// a job that walks through many files before it copies: its looking up of a
// name that does not exist is held too.
//
// The viewer's line count reads the file shown on a thread of its own, below
// normal priority: its reads are held only by a ReadHold made for them
// (Whose::lineCount), which holds nothing else; an OpenHold never holds it.
//
// A held call gives way by itself when the window's thread waits for the
// calling thread to end (as it does when the session ends during a job), and
// when the hold is destroyed, so that it can never hang the test. One hold
// lives at a time.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "ImportPatch.h"

// What both kinds of hold share: a call that waits until let go.
class CallHold {
 public:
  CallHold(const CallHold&) = delete;
  CallHold& operator=(const CallHold&) = delete;

  // Waits until a call is held; false when none came within the limit.
  bool AwaitHeld(std::chrono::milliseconds limit = std::chrono::milliseconds(60000));
  // Lets the held call go on.
  void Release();
  // Whether a call was let go because it was held longer than a test may wait.
  bool GaveUp();

 protected:
  CallHold();
  ~CallHold() = default;

  // With the lock taken, by the calling thread: waits until let go.
  void HoldHere(std::unique_lock<std::mutex>& lock);
  // Wakes a held call for good; no call is held from now on.
  void Close();
  // The window's thread is about to wait for handle, a thread, to end.
  void GiveWayTo(HANDLE handle);
  // With the lock taken: no call is held from now on unless named again.
  virtual void Disarm() = 0;
  // The stand-in for WaitForSingleObject, which gives way (see GiveWayTo).
  static DWORD WINAPI WaitGivingWay(HANDLE handle, DWORD milliseconds);

  const DWORD m_windowThread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  DWORD m_caller = 0;  // the thread that made the call last
  bool m_closing = false;

 private:
  bool m_held = false;
  uint64_t m_releases = 0;  // counts the let-gos, so that a waiting call sees its own
  bool m_gaveUp = false;
};

class ReadHold final : public CallHold {
 public:
  enum class Whose { jobs, lineCount };

  // path: the file whose reads are held; it must exist. Made on the window's thread.
  explicit ReadHold(const std::string& path, Whose whose = Whose::jobs);
  ~ReadHold();

  // False when the program's calls could not be diverted.
  bool Patched() const;

  // The next read that would reach byte at of the file waits there.
  void HoldAt(uint64_t at);
  // Where the held read starts: every byte before it has been dealt with.
  uint64_t HeldAt();
  // HoldAt(next) and Release(), then AwaitHeld(): the job moves on to next.
  bool MoveTo(uint64_t next);
  // Reads of the file off the window's thread so far.
  uint64_t Reads();

 private:
  static BOOL WINAPI HeldReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                                  LPOVERLAPPED overlapped);
  bool IsTheFile(HANDLE file) const;
  void BeforeRead(HANDLE file, DWORD count, LPOVERLAPPED overlapped);
  void Disarm() override;

  static constexpr uint64_t kNowhere = UINT64_MAX;

  BY_HANDLE_FILE_INFORMATION m_identity{};
  bool m_known = false;
  const Whose m_whose;
  uint64_t m_holdAt = kNowhere;
  uint64_t m_heldAt = 0;
  uint64_t m_reads = 0;
  // Last: they come undone first, before the state they reach goes.
  ImportPatch m_read;
  ImportPatch m_wait;
};

class OpenHold final : public CallHold {
 public:
  // path: the file whose first open off the window's thread waits; it need
  // not exist. Made on the window's thread.
  explicit OpenHold(const std::string& path);
  ~OpenHold();

  // False when the program's calls could not be diverted.
  bool Patched() const;

 private:
  static HANDLE WINAPI HeldCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                      LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                      DWORD flags, HANDLE model);
  void BeforeOpen(LPCWSTR name);
  void Disarm() override;

  std::wstring m_path;  // in full
  bool m_armed = true;
  ImportPatch m_open;
  ImportPatch m_wait;
};
