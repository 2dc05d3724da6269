// The threading pieces on Win32's own: slim reader/writer locks (taken
// exclusively), condition variables and CreateThread.
#include <windows.h>

#include <new>
#include <stdexcept>
#include <utility>

#include "WorkerThread.h"

using ThreadStorage::As;

// Neither needs destroying: both are a pointer's worth of state.
CLock::CLock() { InitializeSRWLock(new (m_storage) SRWLOCK); }
CLock::~CLock() = default;
void CLock::Lock() { AcquireSRWLockExclusive(As<SRWLOCK>(m_storage)); }
void CLock::Unlock() { ReleaseSRWLockExclusive(As<SRWLOCK>(m_storage)); }

CCondition::CCondition() { InitializeConditionVariable(new (m_storage) CONDITION_VARIABLE); }
CCondition::~CCondition() = default;

// The caller must hold the lock; it is released during the sleep and held again on return. Wakes
// can be spurious, so callers must recheck their condition in a loop.
void CCondition::Wait(CLock& lock) {
  SleepConditionVariableSRW(As<CONDITION_VARIABLE>(m_storage), As<SRWLOCK>(lock.m_storage),
                            INFINITE, 0);
}

// False means the time ran out; any other failure counts as a wake, so the caller looks at its
// condition again.
bool CCondition::WaitFor(CLock& lock, unsigned milliseconds) {
  return SleepConditionVariableSRW(As<CONDITION_VARIABLE>(m_storage), As<SRWLOCK>(lock.m_storage),
                                   milliseconds, 0) ||
         GetLastError() != ERROR_TIMEOUT;
}

void CCondition::WakeOne() { WakeConditionVariable(As<CONDITION_VARIABLE>(m_storage)); }
void CCondition::WakeAll() { WakeAllConditionVariable(As<CONDITION_VARIABLE>(m_storage)); }

// Lives on the heap because the running thread keeps a raw pointer to it; it may be deleted only
// after the thread has ended.
struct WorkerThread::State {
  std::function<void()> work;
  std::exception_ptr thrown;
  HANDLE thread = nullptr;

  static DWORD WINAPI Run(void* argument) {
    auto* state = static_cast<State*>(argument);
    try {
      state->work();
    } catch (...) {
      // An exception leaving a thread procedure would end the process, so it is kept here for Join
      // to rethrow.
      state->thrown = std::current_exception();
    }
    return 0;
  }

  void Wait() {
    // Null once waited for, which lets the destructor follow a Join.
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
  }
};

WorkerThread::WorkerThread(std::function<void()> work, ThreadPriority priority)
    : m_state(new State) {
  m_state->work = std::move(work);
  // Suspended until its priority is set, so that none of its work runs at normal.
  m_state->thread = CreateThread(nullptr, 0, State::Run, m_state, CREATE_SUSPENDED, nullptr);
  if (!m_state->thread) {
    // The destructor does not run when a constructor throws.
    delete m_state;
    throw std::runtime_error("cannot start a thread");
  }
  if (priority == ThreadPriority::belowNormal) {
    SetThreadPriority(m_state->thread, THREAD_PRIORITY_BELOW_NORMAL);
  }
  ResumeThread(m_state->thread);
}

// Blocks until the work returns; an exception no Join collected is dropped.
WorkerThread::~WorkerThread() {
  m_state->Wait();
  delete m_state;
}

void WorkerThread::Join() {
  m_state->Wait();
  // The exchange empties the slot, so a second Join does not throw it again.
  if (m_state->thrown) std::rethrow_exception(std::exchange(m_state->thrown, nullptr));
}

unsigned WorkerThread::ProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    // Each pass clears the lowest set bit: 1011, 1010, 1000, 0 counts three.
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

uint64_t WorkerThread::MonotonicMilliseconds() { return ::GetTickCount64(); }
