// JobProgress: what a long job (a split, a search through a file) tells the one
// watching it, and how it learns that it should stop.
// JobRunner: who runs such a job; DirectRunner runs it on the spot, unwatched.
#pragma once

#include <cstdint>
#include <functional>

#include "CString.h"

class JobProgress {
 public:
  // The bytes the whole job will go through, before its first Advance.
  virtual void Begin(uint64_t totalBytes) = 0;
  // A split starts writing part number (counted from 1) of count, by name as
  // it is opened.
  virtual void BeginPart(uint64_t number, uint64_t count, const CString& name) = 0;
  // Before the copy: the job looks at file number (from 1) of count, by name
  // (a join's part being found and opened, a split's output name being
  // looked up), so that a walk through many files says where it is.
  virtual void BeginCheck(uint64_t /*number*/, uint64_t /*count*/, const CString& /*name*/) {}
  // After each piece: the bytes done so far of the total. False asks the job
  // to stop as soon as it can and leave things as a cancel must.
  virtual bool Advance(uint64_t doneBytes) = 0;

 protected:
  ~JobProgress() = default;
};

class JobRunner {
 public:
  // Runs work to its end and returns once it has. The runner may run it on
  // another thread, showing its progress and offering to stop it meanwhile,
  // so work touches nothing but the objects it is given (no window), and the
  // caller touches none of them until Run returns. An exception that work
  // throws is thrown again here, on the caller's thread. False when the job
  // was asked to stop, whether or not work got as far as seeing it.
  virtual bool Run(const std::function<void(JobProgress&)>& work) = 0;

 protected:
  ~JobRunner() = default;
};

// Runs the work on the calling thread; its progress goes nowhere and it is
// never asked to stop.
class DirectRunner final : public JobRunner, private JobProgress {
 public:
  bool Run(const std::function<void(JobProgress&)>& work) override {
    work(*this);
    return true;
  }

 private:
  void Begin(uint64_t) override {}
  void BeginPart(uint64_t, uint64_t, const CString&) override {}
  bool Advance(uint64_t) override { return true; }
};
