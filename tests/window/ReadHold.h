// ReadHold: a long job that cannot end before the test has acted. While it
// lives, the program's reads of one file (ReadFile, through its import table)
// off the window's thread stop at a point the test names and wait there until
// the test lets them go on, so that a test looks at or acts on a running job
// however fast the machine copies. Reads on the window's thread (the viewer's
// own blocks) are never held: they would stop the window itself.
//
// A held read gives way by itself when the window's thread waits for the
// reading thread to end (as it does when the session ends during a job), and
// when the hold is destroyed, so that it can never hang the test.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "ImportPatch.h"

class ReadHold {
 public:
  // path: the file whose reads are held; it must exist. Made on the window's thread.
  explicit ReadHold(const std::string& path);
  ~ReadHold();
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  // False when the program's calls could not be diverted.
  bool Patched() const;

  // The next read that would reach byte at of the file waits there.
  void HoldAt(uint64_t at);
  // Waits until a read is held; false when none came within the limit.
  bool AwaitHeld(std::chrono::milliseconds limit = std::chrono::milliseconds(60000));
  // Where the held read starts: every byte before it has been dealt with.
  uint64_t HeldAt();
  // Lets the held read go on; a point named before with HoldAt still holds.
  void Release();
  // HoldAt(next) and Release(), then AwaitHeld(): the job moves on to next.
  bool MoveTo(uint64_t next);
  // Reads of the file off the window's thread so far.
  uint64_t Reads();
  // Whether a read was let go because it was held longer than a test may wait.
  bool GaveUp();

 private:
  static BOOL WINAPI HeldReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                                  LPOVERLAPPED overlapped);
  static DWORD WINAPI WaitGivingWay(HANDLE handle, DWORD milliseconds);
  bool IsTheFile(HANDLE file) const;
  void BeforeRead(HANDLE file, DWORD count, LPOVERLAPPED overlapped);
  void GiveWayTo(HANDLE handle);

  static constexpr uint64_t kNowhere = UINT64_MAX;

  const DWORD m_windowThread;
  BY_HANDLE_FILE_INFORMATION m_identity{};
  bool m_known = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  uint64_t m_holdAt = kNowhere;
  bool m_held = false;
  uint64_t m_heldAt = 0;
  DWORD m_reader = 0;       // the thread that read the file last
  uint64_t m_releases = 0;  // counts the let-gos, so that a waiting read sees its own
  uint64_t m_reads = 0;
  bool m_gaveUp = false;
  bool m_closing = false;
  // Last: they come undone first, before the state they reach goes.
  ImportPatch m_read;
  ImportPatch m_wait;
};
