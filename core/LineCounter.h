// LineCounter: a file's line feeds counted in the background, with one
// checkpoint per MiB (the line feeds before it) and no other per-line memory,
// so that the line of any offset and the start of any line cost a read of at
// most 1 MiB once the count has passed them.
//
// A line is what ends with a line feed, plus a last line without one: "a\nb"
// has 2 lines, "a\n" has 1, an empty file has 0. In UTF-16 a line feed is the
// unit 0x000A at an even offset (a byte order mark is just a first unit that
// is not a line feed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "LineFeedScan.h"
#include "WorkerThread.h"

class LineCounter {
 public:
  static constexpr uint64_t kCheckpointSpan = uint64_t{1} << 20;

  enum class State {
    none,        // nothing started, or stopped
    counting,    // the worker counts, or waits for the file to grow
    done,        // counted up to the size given
    notCounted,  // the file did not open, was not the one given, or failed a read
  };

  struct Snapshot {
    State state = State::none;
    uint64_t counted = 0;    // bytes counted from offset 0
    uint64_t size = 0;       // bytes to count
    uint64_t lineFeeds = 0;  // line feeds in [0, counted)
    // Lines in [0, counted): line feeds, plus one for bytes after the last of
    // them. Once done, the file's line count; while counting, the lines known
    // to be there at least.
    uint64_t lines = 0;
    bool Done() const { return state == State::done; }
  };

  LineCounter();
  ~LineCounter();  // stops
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Counts path's first size bytes on a worker thread of its own at below
  // normal priority, through a handle of its own that shares writing and
  // deleting; the file it opens must be identity, or nothing is counted
  // (notCounted). Stops a count already running first. Returns at once.
  void Start(const char* path, CFile::Identity identity, uint64_t size, LineUnits units);
  // Ends the count and returns once the worker has ended (within one read).
  // The state becomes none; nothing is answered after it.
  void Stop();
  // The file grew to newSize: counts on from where the count stopped.
  // Ignored unless a count is running or done and newSize is larger.
  void Grow(uint64_t newSize);
  // The file became shorter or was replaced: counts again from 0, with the
  // same path, identity and units (Start again for a different file).
  void Restart(uint64_t size);
  void Restart(CFile::Identity identity, uint64_t size);

  // What the window shows; safe from any thread.
  Snapshot GetSnapshot() const;
  // Waits while the count goes on, for at most about milliseconds, and gives
  // the snapshot then: a wait for a line in slices, each ending when the
  // count ends or a slice is over.
  Snapshot WaitWhileCounting(unsigned milliseconds) const;

  // The 1-based line holding the byte at offset, once the count has passed
  // it; at the end of a counted file (offset == size, done) the last line's
  // number (0 for an empty file). False when not counted that far, or when
  // the read it needs fails. Reads at most 1 MiB on the caller's thread.
  bool LineOf(uint64_t offset, uint64_t* line) const;
  // The offset of line's first byte (line 1 starts at 0, even before any
  // count), once the count has passed the line feed before it and found a
  // byte after that line feed. False for line 0, for a line past the end of
  // a counted file, while not counted that far, or when the read fails.
  bool StartOfLine(uint64_t line, uint64_t* offset) const;

  // Bytes of memory the count holds for its checkpoints.
  size_t CheckpointBytes() const;

 private:
  struct Shared;
  void StartWorker(uint64_t size);
  // Reads [offset, offset + count) through the callers' own handle.
  bool ReadAt(uint64_t offset, char* buffer, size_t count) const;

  std::unique_ptr<Shared> m_shared;
  std::unique_ptr<WorkerThread> m_worker;
  // What the count reads; set by Start and Restart alone, read by the
  // queries under m_queryLock.
  std::string m_path;
  CFile::Identity m_identity;
  LineUnits m_units = LineUnits::bytes;
  // The callers' own handle for LineOf and StartOfLine, opened on first use.
  mutable CLock m_queryLock;
  mutable CFile m_query;
};
