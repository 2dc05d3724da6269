// RecordingRunner: runs a job as the window's progress does, on a thread of
// its own while the caller waits, logging what the job reports and asking it
// to stop where a test says.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "JobProgress.h"

class RecordingProgress : public JobProgress {
 public:
  void Begin(uint64_t totalBytes) override { log.push_back("begin " + std::to_string(totalBytes)); }
  void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
    log.push_back("part " + std::to_string(number) + " of " + std::to_string(count) + ": " + name);
  }
  void BeginCheck(uint64_t number, uint64_t count, const CString& name) override {
    log.push_back("check " + std::to_string(number) + " of " + std::to_string(count) + ": " + name);
  }
  bool Advance(uint64_t doneBytes) override {
    log.push_back("advance " + std::to_string(doneBytes));
    advances.push_back(doneBytes);
    if ((stopAtCall != 0 && advances.size() >= stopAtCall) || doneBytes >= stopAtBytes) {
      stopped = true;
    }
    return !stopped;
  }

  // The Advance (counted from 1) that asks to stop, and every one after it; 0 for none.
  uint64_t stopAtCall = 0;
  // Or the first that reports at least this many bytes done.
  uint64_t stopAtBytes = UINT64_MAX;
  bool stopped = false;
  std::vector<std::string> log;
  std::vector<uint64_t> advances;
};

// Runs work on a thread of its own while the caller waits, as the window runs
// a job; what it throws is thrown again here.
inline void RunOnAThreadOfItsOwn(const std::function<void(JobProgress&)>& work,
                                 JobProgress& progress) {
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      error = std::current_exception();
    }
  });
  worker.join();
  if (error) std::rethrow_exception(error);
}

class RecordingRunner : public JobRunner {
 public:
  bool Run(const std::function<void(JobProgress&)>& work) override {
    if (events) events->push_back("job begins");
    struct EndNoted {
      std::vector<std::string>* events;
      ~EndNoted() {
        if (events) events->push_back("job ends");
      }
    } endNoted{events};
    RunOnAThreadOfItsOwn(work, progress);
    return !progress.stopped && !stopAfterwards;
  }

  RecordingProgress progress;
  // A stop asked for once the job had seen its last Advance.
  bool stopAfterwards = false;
  // Where the job begins and ends, among the window's events, when given.
  std::vector<std::string>* events = nullptr;
};
