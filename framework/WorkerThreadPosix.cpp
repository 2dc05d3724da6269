// The threading pieces on POSIX threads.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "WorkerThread.h"

using ThreadStorage::As;

// The mutex is built inside the object's own bytes, so it needs no allocation and the header needs
// no pthread types.
CLock::CLock() { new (m_storage) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER); }
CLock::~CLock() { pthread_mutex_destroy(As<pthread_mutex_t>(m_storage)); }
void CLock::Lock() { pthread_mutex_lock(As<pthread_mutex_t>(m_storage)); }
void CLock::Unlock() { pthread_mutex_unlock(As<pthread_mutex_t>(m_storage)); }

// On the monotonic clock, so that a timed wait does not stretch or shrink
// when someone sets the system's time.
CCondition::CCondition() {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(new (m_storage) pthread_cond_t, &attributes);
  pthread_condattr_destroy(&attributes);
}

CCondition::~CCondition() { pthread_cond_destroy(As<pthread_cond_t>(m_storage)); }

void CCondition::Wait(CLock& lock) {
  pthread_cond_wait(As<pthread_cond_t>(m_storage), As<pthread_mutex_t>(lock.m_storage));
}

bool CCondition::WaitFor(CLock& lock, unsigned milliseconds) {
  // The wait takes an absolute deadline, which must be on the clock the constructor chose. For
  // 1500 ms from 10.7 s, the sums are 11 s and 1,200,000,000 ns, carried to 12.2 s. Nanoseconds of
  // a full second or more would be refused; both parts are below one second, so one carry is
  // enough.
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += static_cast<time_t>(milliseconds / 1000);
  until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  return pthread_cond_timedwait(As<pthread_cond_t>(m_storage), As<pthread_mutex_t>(lock.m_storage),
                                &until) != ETIMEDOUT;
}

void CCondition::WakeOne() { pthread_cond_signal(As<pthread_cond_t>(m_storage)); }
void CCondition::WakeAll() { pthread_cond_broadcast(As<pthread_cond_t>(m_storage)); }

// Shared by the owner and its thread. The worker writes thrown without a lock because the owner
// reads it only after pthread_join.
struct WorkerThread::State {
  std::function<void()> work;
  std::exception_ptr thrown;
  pthread_t thread;
  ThreadPriority priority = ThreadPriority::normal;
  bool joined = false;

  // Linux keeps a nice value per thread, which the thread may raise for
  // itself without any privilege; elsewhere the worker runs at normal.
  static void LowerOwnPriority() {
#ifdef __linux__
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    // Four steps nicer, capped at 19: 0 becomes 4, 17 becomes 19.
    if (errno == 0 && nice < 19) setpriority(PRIO_PROCESS, thread, nice + 4 > 19 ? 19 : nice + 4);
#endif
  }

  static void* Run(void* argument) {
    auto* state = static_cast<State*>(argument);
    if (state->priority == ThreadPriority::belowNormal) LowerOwnPriority();
    // An exception leaving a thread's start function would end the process, so it is kept for
    // Join.
    try {
      state->work();
    } catch (...) {
      state->thrown = std::current_exception();
    }
    return nullptr;
  }
};

WorkerThread::WorkerThread(std::function<void()> work, ThreadPriority priority)
    : m_state(new State) {
  // Run may read these fields at once, so they are set before the thread starts.
  m_state->work = std::move(work);
  m_state->priority = priority;
  if (pthread_create(&m_state->thread, nullptr, State::Run, m_state) != 0) {
    // The destructor does not run when the constructor throws.
    delete m_state;
    throw std::runtime_error("cannot start a thread");
  }
}

WorkerThread::~WorkerThread() {
  // The thread uses the state until it ends, so the join must precede the delete. An exception not
  // collected by Join is dropped.
  if (!m_state->joined) pthread_join(m_state->thread, nullptr);
  delete m_state;
}

void WorkerThread::Join() {
  if (!m_state->joined) {
    pthread_join(m_state->thread, nullptr);
    m_state->joined = true;
  }
  // The exchange clears the exception, so a second Join returns quietly.
  if (m_state->thrown) std::rethrow_exception(std::exchange(m_state->thrown, nullptr));
}

unsigned WorkerThread::ProcessorCount() {
#ifdef __linux__
  // Counts the processors the affinity mask allows: 2 for a process confined to 2 of 8.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

uint64_t WorkerThread::MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Part milliseconds are cut off: 12 s and 345,678,901 ns give 12345.
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}
