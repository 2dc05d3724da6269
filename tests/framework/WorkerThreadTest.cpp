#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CFileException.h"
#include "WorkerThread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

TEST(WorkerThreadTest, LockKeepsCountsOfManyThreadsExact) {
  constexpr int kThreads = 6;
  constexpr int kEach = 200000;
  CLock lock;
  long counter = 0;
  std::vector<std::unique_ptr<WorkerThread>> workers;
  for (int i = 0; i < kThreads; ++i) {
    workers.push_back(std::make_unique<WorkerThread>([&] {
      for (int n = 0; n < kEach; ++n) {
        CLockScope scope(lock);
        ++counter;
      }
    }));
  }
  for (auto& worker : workers) worker->Join();
  EXPECT_EQ(counter, long{kThreads} * kEach);
}

// Every waiter is asleep before the wake, so a wake that reached only one, or
// a wait that let go of nothing, would leave the test waiting.
TEST(WorkerThreadTest, ConditionWakesOneWaiterOrAll) {
  constexpr int kWaiters = 4;
  CLock lock;
  CCondition changed;
  int waiting = 0;
  int tickets = 0;
  int woken = 0;
  std::vector<std::unique_ptr<WorkerThread>> workers;
  for (int i = 0; i < kWaiters; ++i) {
    workers.push_back(std::make_unique<WorkerThread>([&] {
      CLockScope scope(lock);
      ++waiting;
      changed.WakeAll();
      while (tickets == 0) changed.Wait(lock);
      --tickets;
      ++woken;
      changed.WakeAll();
    }));
  }
  CLockScope scope(lock);
  while (waiting < kWaiters) changed.Wait(lock);

  tickets = 1;
  changed.WakeOne();
  while (woken < 1) changed.Wait(lock);

  tickets = kWaiters - 1;
  changed.WakeAll();
  while (woken < kWaiters) changed.Wait(lock);
  EXPECT_EQ(tickets, 0);
}

TEST(WorkerThreadTest, TimedWaitGivesUpUnlessWoken) {
  using Clock = std::chrono::steady_clock;
  CLock lock;
  CCondition changed;
  CLockScope scope(lock);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(changed.WaitFor(lock, 60));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));

  bool done = false;
  WorkerThread waker([&] {
    CLockScope wakerScope(lock);
    done = true;
    changed.WakeOne();
  });
  const Clock::time_point woken = Clock::now();
  while (!done) ASSERT_TRUE(changed.WaitFor(lock, 20000)) << "the wake was missed";
  EXPECT_LT(Clock::now() - woken, std::chrono::seconds(10));
  waker.Join();  // done is set, so the waker has let go of the lock
}

TEST(WorkerThreadTest, JoinThrowsAgainWhatTheWorkThrew) {
  WorkerThread failing([] { throw std::runtime_error("no room left"); });
  try {
    failing.Join();
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no room left");
  }
  EXPECT_NO_THROW(failing.Join()) << "thrown once";

  // The program's own exceptions keep their type and what they carry.
  WorkerThread fileError(
      [] { throw CFileException(CFileException::diskFull, 112, "C:\\parts\\part_2.bin"); });
  try {
    fileError.Join();
    ADD_FAILURE() << "nothing was thrown";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(error.m_strFileName, "C:\\parts\\part_2.bin");
  }

  WorkerThread quiet([] {});
  EXPECT_NO_THROW(quiet.Join());
  // Never joined: the destructor waits and keeps what was thrown to itself.
  WorkerThread unjoined([] { throw std::runtime_error("dropped"); });
}

TEST(WorkerThreadTest, ProcessorCountIsTheProcessorsThisProcessMayUse) {
  const unsigned count = WorkerThread::ProcessorCount();
  EXPECT_GE(count, 1u);
#ifndef _WIN32
  // nproc counts the processors the affinity mask allows.
  FILE* tool = popen("nproc 2>/dev/null", "r");
  ASSERT_NE(tool, nullptr);
  unsigned nproc = 0;
  const bool read = fscanf(tool, "%u", &nproc) == 1;
  pclose(tool);
  if (read) {
    EXPECT_EQ(count, nproc);
  }
#endif
}

// A background worker runs below the thread that made it, a normal one as it.
TEST(WorkerThreadTest, ABelowNormalWorkerRunsBelowItsMaker) {
  auto priorityHere = [] {
#ifdef _WIN32
    return ::GetThreadPriority(::GetCurrentThread());
#else
    // Higher nice is lower priority: negated, so that below is smaller.
    return -getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
#endif
  };
  const int maker = priorityHere();
#ifndef _WIN32
  if (-maker > 15) GTEST_SKIP() << "this process already runs at nice " << -maker;
#endif
  int normal = 0, below = 0;
  WorkerThread([&] { normal = priorityHere(); }).Join();
  WorkerThread([&] { below = priorityHere(); }, ThreadPriority::belowNormal).Join();
  EXPECT_EQ(normal, maker);
  EXPECT_LT(below, maker);
#ifdef _WIN32
  EXPECT_EQ(below, THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

}  // namespace
