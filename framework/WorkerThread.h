// WorkerThread, CLock, CCondition: the few threading pieces the program uses,
// on the platform's own primitives (Win32 threads, slim reader/writer locks and
// condition variables; POSIX threads elsewhere). The C++ library's own bring
// in its ANSI error texts on Windows.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <new>

namespace ThreadStorage {

// The platform's object that a backend keeps in a class's storage bytes.
template <typename Native, typename Storage>
Native* As(Storage& storage) {
  static_assert(sizeof(Native) <= sizeof(Storage), "the native object does not fit");
  static_assert(alignof(Native) <= alignof(void*), "the native object is aligned beyond its place");
  return std::launder(reinterpret_cast<Native*>(storage));
}

}  // namespace ThreadStorage

class CLock {
 public:
  CLock();
  ~CLock();
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;
  void Lock();
  void Unlock();

 private:
  friend class CCondition;
  alignas(void*) unsigned char m_storage[64];
};

// Holds a lock for as long as it lives.
class CLockScope {
 public:
  explicit CLockScope(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~CLockScope() { m_lock.Unlock(); }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;

 private:
  CLock& m_lock;
};

class CCondition {
 public:
  CCondition();
  ~CCondition();
  CCondition(const CCondition&) = delete;
  CCondition& operator=(const CCondition&) = delete;
  // Releases lock (held by the caller) while it waits, and takes it again.
  // May return without a wake: check the condition in a loop.
  void Wait(CLock& lock);
  // As Wait, but gives up after about milliseconds: false when it did.
  bool WaitFor(CLock& lock, unsigned milliseconds);
  void WakeOne();
  void WakeAll();

 private:
  alignas(void*) unsigned char m_storage[64];
};

// How a worker shares the processors with the window's thread: a background
// job (the line count) runs below normal so that navigation stays quick.
enum class ThreadPriority { normal, belowNormal };

// Runs work on a thread of its own from construction. Join waits for its end
// and throws again what work threw; the destructor joins without throwing.
class WorkerThread {
 public:
  explicit WorkerThread(std::function<void()> work,
                        ThreadPriority priority = ThreadPriority::normal);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  void Join();

  // The processors this process may run on (at least 1).
  static unsigned ProcessorCount();
  // A clock for time limits: milliseconds from some fixed moment, never
  // going back. (The C++ library's clock pulls an ANSI entry point into the
  // Windows build.)
  static uint64_t MonotonicMilliseconds();

 private:
  struct State;
  State* m_state;
};
