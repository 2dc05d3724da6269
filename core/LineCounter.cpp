#include "LineCounter.h"

#include <algorithm>
#include <exception>

#include "ReadBuffer.h"

namespace {

// Reads of a quarter of a checkpoint's span, as many as Windows programs read
// a file by, stay in the processor's cache between the copy and the count.
// (Counting one piece on a second thread while the next is read was measured
// slower here: the bytes then cross from one core's cache to another's.)
constexpr uint64_t kReadSize = LineCounter::kCheckpointSpan / 4;

// Reads [offset, offset + count) whole; false when the file ends first.
bool ReadWhole(CFile& file, uint64_t offset, char* buffer, size_t count) {
  if (file.GetPosition() != offset) file.Seek(static_cast<int64_t>(offset));
  size_t got = 0;
  while (got < count) {
    const uint32_t read = file.Read(buffer + got, static_cast<uint32_t>(count - got));
    if (read == 0) return false;
    got += read;
  }
  return true;
}

}  // namespace

struct LineCounter::Shared {
  mutable CLock lock;
  CCondition wake;  // the worker waits on it for growth or a stop
  // Callers wait on it for the count to end. Not woken for every read: a
  // wake a read would cost the count a tenth of its speed.
  mutable CCondition changed;
  State state = State::none;
  bool stop = false;
  uint64_t counted = 0;
  uint64_t size = 0;
  uint64_t lineFeeds = 0;
  bool endsWithLineFeed = false;  // the last unit counted is a line feed
  // checkpoints[k]: the line feeds before offset k MiB, for every k MiB counted.
  std::vector<uint64_t> checkpoints;

  Snapshot Take() const {
    Snapshot snapshot;
    snapshot.state = state;
    snapshot.counted = counted;
    snapshot.size = size;
    snapshot.lineFeeds = lineFeeds;
    snapshot.lines = lineFeeds + (counted > 0 && !endsWithLineFeed ? 1 : 0);
    return snapshot;
  }

  void Reset(uint64_t newSize) {
    state = State::counting;
    stop = false;
    counted = 0;
    size = newSize;
    lineFeeds = 0;
    endsWithLineFeed = false;
    checkpoints.clear();
    checkpoints.shrink_to_fit();
    // Room for every checkpoint at once: grown by doubling, the list would
    // hold up to twice what it needs. A size no memory can match (a sparse
    // file of petabytes) is left to grow as the count goes.
    try {
      checkpoints.reserve(static_cast<size_t>(newSize / kCheckpointSpan + 1));
    } catch (const std::exception&) {
    }
    checkpoints.push_back(0);
  }

  void Fail() {
    CLockScope hold(lock);
    if (!stop) state = State::notCounted;
    changed.WakeAll();
  }

  // The worker: counts [counted, size) a read at a time, then waits for the
  // file to grow, until stopped.
  void Count(const std::string& path, CFile::Identity identity, LineUnits units) {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone) ||
        file.FileIdentity() != identity) {
      Fail();
      return;
    }
    std::vector<char> storage(kReadSize + readAlignment);
    char* const buffer = AlignedForReads(storage, 0);
    const uint64_t width = LineFeedWidth(units);
    for (;;) {
      uint64_t from;
      uint64_t to;
      {
        CLockScope hold(lock);
        while (!stop && counted >= size) {
          if (state == State::counting) {
            state = State::done;
            changed.WakeAll();
          }
          wake.Wait(lock);
        }
        if (stop) return;
        state = State::counting;
        // A last odd byte of UTF-16 is read again as the first of its unit.
        from = counted - counted % width;
        to = std::min(size, (from / kReadSize + 1) * kReadSize);
      }
      const size_t length = static_cast<size_t>(to - from);
      bool whole = false;
      try {
        whole = ReadWhole(file, from, buffer, length);
      } catch (const CFileException&) {
      }
      // A file shorter than its size was cut meanwhile: the owner restarts.
      if (!whole) {
        Fail();
        return;
      }
      const uint64_t found = CountLineFeeds(buffer, length, units);
      const bool endsWithOne =
          length % width == 0 && CountLineFeeds(buffer + length - width, width, units) == 1;
      CLockScope hold(lock);
      if (stop) return;
      counted = to;
      lineFeeds += found;
      endsWithLineFeed = endsWithOne;
      if (to % kCheckpointSpan == 0) checkpoints.push_back(lineFeeds);
    }
  }
};

LineCounter::LineCounter() : m_shared(new Shared) {}

LineCounter::~LineCounter() { Stop(); }

void LineCounter::Start(const char* path, CFile::Identity identity, uint64_t size,
                        LineUnits units) {
  Stop();
  {
    CLockScope hold(m_queryLock);
    m_path = path;
    m_identity = identity;
    m_units = units;
    m_query.Abort();
  }
  StartWorker(size);
}

void LineCounter::StartWorker(uint64_t size) {
  {
    CLockScope hold(m_shared->lock);
    m_shared->Reset(size);
  }
  Shared* shared = m_shared.get();
  m_worker.reset(new WorkerThread(
      [shared, path = m_path, identity = m_identity, units = m_units] {
        try {
          shared->Count(path, identity, units);
        } catch (...) {
          // Out of memory for the buffer: not counted, as for a file error.
          shared->Fail();
        }
      },
      ThreadPriority::belowNormal));
}

void LineCounter::Stop() {
  {
    CLockScope hold(m_shared->lock);
    m_shared->stop = true;
    m_shared->state = State::none;
    m_shared->wake.WakeAll();
    m_shared->changed.WakeAll();
  }
  m_worker.reset();
}

void LineCounter::Grow(uint64_t newSize) {
  CLockScope hold(m_shared->lock);
  const State state = m_shared->state;
  if ((state != State::counting && state != State::done) || newSize <= m_shared->size) return;
  m_shared->size = newSize;
  m_shared->state = State::counting;
  m_shared->wake.WakeAll();
}

void LineCounter::Restart(uint64_t size) { Restart(m_identity, size); }

void LineCounter::Restart(CFile::Identity identity, uint64_t size) {
  Stop();
  {
    CLockScope hold(m_queryLock);
    m_identity = identity;
    m_query.Abort();
  }
  StartWorker(size);
}

LineCounter::Snapshot LineCounter::GetSnapshot() const {
  CLockScope hold(m_shared->lock);
  return m_shared->Take();
}

LineCounter::Snapshot LineCounter::WaitWhileCounting(unsigned milliseconds) const {
  const uint64_t until = WorkerThread::MonotonicMilliseconds() + milliseconds;
  CLockScope hold(m_shared->lock);
  while (m_shared->state == State::counting) {
    const uint64_t now = WorkerThread::MonotonicMilliseconds();
    if (now >= until) break;
    m_shared->changed.WaitFor(m_shared->lock, static_cast<unsigned>(until - now));
  }
  return m_shared->Take();
}

bool LineCounter::ReadAt(uint64_t offset, char* buffer, size_t count) const {
  try {
    if (!m_query.IsOpen()) {
      if (!m_query.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyNone)) return false;
      if (m_query.FileIdentity() != m_identity) {
        m_query.Abort();
        return false;
      }
    }
    return ReadWhole(m_query, offset, buffer, count);
  } catch (const CFileException&) {
    m_query.Abort();
    return false;
  }
}

bool LineCounter::LineOf(uint64_t offset, uint64_t* line) const {
  // Held throughout, so that a Start meanwhile cannot pair one file's
  // checkpoints with another's bytes.
  CLockScope query(m_queryLock);
  uint64_t base;
  uint64_t before;
  {
    CLockScope hold(m_shared->lock);
    const Shared& shared = *m_shared;
    if (shared.state == State::done && offset == shared.size) {
      *line = shared.Take().lines;
      return true;
    }
    if ((shared.state != State::counting && shared.state != State::done) ||
        offset >= shared.counted) {
      return false;
    }
    const uint64_t k = offset / kCheckpointSpan;
    base = k * kCheckpointSpan;
    before = shared.checkpoints[static_cast<size_t>(k)];
  }
  // A line feed whose first byte is before offset but whose second is at it
  // still ends offset's line: the count takes whole units only.
  const size_t length = static_cast<size_t>(offset - base);
  std::vector<char> storage(length + readAlignment);
  char* const buffer = AlignedForReads(storage, 0);
  if (!ReadAt(base, buffer, length)) return false;
  *line = before + CountLineFeeds(buffer, length, m_units) + 1;
  return true;
}

bool LineCounter::StartOfLine(uint64_t line, uint64_t* offset) const {
  if (line == 0) return false;
  if (line == 1) {
    *offset = 0;
    return true;
  }
  const uint64_t wanted = line - 1;  // the line feed that ends the line before
  CLockScope query(m_queryLock);
  uint64_t base;
  uint64_t end;
  uint64_t size;
  uint64_t left;
  {
    CLockScope hold(m_shared->lock);
    const Shared& shared = *m_shared;
    if ((shared.state != State::counting && shared.state != State::done) ||
        wanted > shared.lineFeeds) {
      return false;
    }
    // The last checkpoint with fewer line feeds before it than wanted: the
    // wanted one lies in its MiB (checkpoints[0] is 0, so there is one).
    const auto& points = shared.checkpoints;
    const size_t k = static_cast<size_t>(std::lower_bound(points.begin(), points.end(), wanted) -
                                         points.begin() - 1);
    base = k * kCheckpointSpan;
    end = std::min(shared.counted, base + kCheckpointSpan);
    size = shared.size;
    left = wanted - points[k];
  }
  const size_t length = static_cast<size_t>(end - base);
  std::vector<char> storage(length + readAlignment);
  char* const buffer = AlignedForReads(storage, 0);
  if (!ReadAt(base, buffer, length)) return false;
  const size_t after = AfterLineFeed(buffer, length, left, m_units);
  if (after == SIZE_MAX || base + after >= size) return false;
  *offset = base + after;
  return true;
}

size_t LineCounter::CheckpointBytes() const {
  CLockScope hold(m_shared->lock);
  return m_shared->checkpoints.capacity() * sizeof(uint64_t);
}
