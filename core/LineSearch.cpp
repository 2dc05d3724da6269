#include "LineSearch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>

#include "JobProgress.h"
#include "LegacyText.h"
#include "LineFeedScan.h"
#include "LinePattern.h"
#include "ReadBuffer.h"
#include "TextSearch.h"
#include "WorkerThread.h"

namespace {

// Bytes read per piece, and the longest line matched whole: a longer line is
// matched in pieces of this size (a match across two of them is not found).
constexpr size_t pieceSize = 512u << 10;
constexpr size_t maxLine = 4u << 20;

LineUnits UnitsOf(FileMark mark) {
  if (mark == FileMark::utf16le) return LineUnits::utf16le;
  if (mark == FileMark::utf16be) return LineUnits::utf16be;
  return LineUnits::bytes;
}

// Where the line feed at or after i in data[0..size) starts, or size. data
// starts at an even file offset for UTF-16, and i is even there.
size_t NextLineFeed(const char* data, size_t size, size_t i, LineUnits units) {
  if (units == LineUnits::bytes) {
    const void* at = std::memchr(data + i, '\n', size - i);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - data) : size;
  }
  const size_t after = AfterLineFeed(data + i, size - i, 1, units);
  return after == SIZE_MAX ? size : i + after - 2;
}

// The place just after the last line feed in data[0..size), or 0.
size_t AfterLastLineFeed(const char* data, size_t size, LineUnits units) {
  if (units == LineUnits::bytes) {
    for (size_t i = size; i > 0; --i) {
      if (data[i - 1] == '\n') return i;
    }
    return 0;
  }
  const bool le = units == LineUnits::utf16le;
  for (size_t i = size & ~size_t{1}; i >= 2; i -= 2) {
    const char lo = le ? data[i - 2] : data[i - 1];
    const char hi = le ? data[i - 1] : data[i - 2];
    if (lo == '\n' && hi == 0) return i;
  }
  return 0;
}

// Reads up to count bytes at offset into buffer, all that come.
size_t ReadAt(CFile& file, uint64_t offset, char* buffer, size_t count) {
  file.Seek(static_cast<int64_t>(offset));
  size_t held = 0;
  while (held < count) {
    const uint32_t got = file.Read(buffer + held, static_cast<uint32_t>(count - held));
    if (got == 0) break;
    held += got;
  }
  return held;
}

// Whole lines of [from, end) of the file, read a piece at a time: each piece
// ends after a line feed, or at end, or (for a line longer than maxLine)
// where the line is cut. Reads through the CFile given, on one thread.
class PieceReader {
 public:
  PieceReader(CFile& file, uint64_t from, uint64_t end, LineUnits units, size_t piece = pieceSize)
      : m_file(file),
        m_at(from),
        m_readTo(from),
        m_end(end),
        m_units(units),
        m_piece(piece & ~size_t{1}) {}

  // The next piece into buffer (made large enough for it and the part line
  // the last piece left); false when none is left.
  bool Next(std::vector<char>& buffer, const char*& data, size_t& size, uint64_t& at) {
    if (m_at >= m_end) return false;
    if (buffer.size() < m_carry.size() + m_piece + readAlignment)
      buffer.resize(m_carry.size() + m_piece + readAlignment);
    char* const base = AlignedForReads(buffer, m_carry.size()) - m_carry.size();
    std::memcpy(base, m_carry.data(), m_carry.size());
    const auto want = static_cast<size_t>(std::min<uint64_t>(m_piece, m_end - m_readTo));
    const size_t got = ReadAt(m_file, m_readTo, base + m_carry.size(), want);
    m_readTo += got;
    size_t held = m_carry.size() + got;
    const bool last = got < want || m_readTo >= m_end;
    size_t cut = held;
    if (!last) {
      // The part line after the last line feed goes before the next piece,
      // while it is shorter than maxLine; a longer line is cut.
      cut = AfterLastLineFeed(base, held, m_units);
      if (held - cut >= maxLine) cut = held - (held - cut) % maxLine;
    }
    m_carry.assign(base + cut, base + held);
    data = base;
    size = cut;
    at = m_at;
    m_at += cut;
    if (last) {
      m_at = m_end;
      m_carry.clear();
    }
    return true;
  }
  uint64_t ReadTo() const { return m_readTo; }

 private:
  CFile& m_file;
  uint64_t m_at;      // the file offset of the next piece's first byte
  uint64_t m_readTo;  // the bytes read so far end here
  uint64_t m_end;
  LineUnits m_units;
  size_t m_piece;
  std::string m_carry;
};

}  // namespace

class LineSearchOf final : public LineSearch {
 public:
  LineSearchOf(std::unique_ptr<LinePattern> pattern, FileMark mark)
      : m_pattern(std::move(pattern)), m_units(UnitsOf(mark)) {}

  bool FindNext(CFile& file, uint64_t from, uint64_t end, LineMatch& match, JobProgress* progress,
                SearchError* error) const override;
  bool FindPrevious(CFile& file, uint64_t before, LineMatch& match, JobProgress* progress,
                    SearchError* error) const override;
  FindAllResult FindAll(CFile& file, uint64_t end, JobProgress* progress, uint64_t rowLimit,
                        size_t pieceBytes) const override;
  uint64_t LineStart(CFile& file, uint64_t offset) const override {
    return LineStartOf(file, offset);
  }

 private:
  // The start of the line that holds offset (as far back as maxLine).
  uint64_t LineStartOf(CFile& file, uint64_t offset) const;
  // Find All of one piece of whole lines at file offset at.
  struct PieceResult {
    std::vector<FindAllRow> rows;      // line numbers from 0 for the piece's first line
    std::vector<uint32_t> rowMatches;  // a line of at most maxLine bytes
    uint64_t lineFeeds = 0;
    bool tooComplex = false;
  };
  void FindAllIn(const char* data, size_t size, uint64_t at, LinePattern::Scratch& scratch,
                 PieceResult& result) const;

  std::unique_ptr<LinePattern> m_pattern;
  LineUnits m_units;
};

std::unique_ptr<LineSearch> LineSearch::Create(const FindQuery& query, FileMark mark,
                                               SearchError* error) {
  if (error) *error = SearchError::none;
  std::unique_ptr<LinePattern> pattern = LinePattern::Create(query, mark);
  if (!pattern) {
    if (error) *error = SearchError::invalidRegex;
    return nullptr;
  }
  return std::make_unique<LineSearchOf>(std::move(pattern), mark);
}

uint64_t LineSearchOf::LineStartOf(CFile& file, uint64_t offset) const {
  // Back from offset in steps that grow, as a line is mostly short.
  std::vector<char> buffer;
  uint64_t end = offset;
  for (size_t step = 64u << 10; end > 0 && offset - end < maxLine; step *= 2) {
    uint64_t lo = end > step ? end - step : 0;
    if (m_units != LineUnits::bytes) lo &= ~uint64_t{1};
    buffer.resize(static_cast<size_t>(end - lo));
    const size_t held = ReadAt(file, lo, buffer.data(), buffer.size());
    const size_t after = AfterLastLineFeed(buffer.data(), held, m_units);
    if (after > 0) return lo + after;
    end = lo;
  }
  // The file's start, or a line longer than maxLine: matched from offset.
  return end == 0 ? 0 : offset;
}

bool LineSearchOf::FindNext(CFile& file, uint64_t from, uint64_t end, LineMatch& match,
                            JobProgress* progress, SearchError* error) const {
  if (error) *error = SearchError::none;
  if (from >= end) return false;
  const uint64_t lineStart = LineStartOf(file, from);
  PieceReader reader(file, lineStart, end, m_units);
  std::vector<char> buffer;
  LinePattern::Scratch scratch;
  const char* data;
  size_t size;
  uint64_t at;
  while (reader.Next(buffer, data, size, at)) {
    const LinePattern::Outcome outcome =
        m_pattern->FirstInPiece(data, size, at, from > at ? from - at : 0, scratch, match);
    if (outcome == LinePattern::Outcome::tooComplex) {
      if (error) *error = SearchError::tooComplex;
      return false;
    }
    if (outcome == LinePattern::Outcome::found) return match.offset < end;
    if (progress && !progress->Advance(reader.ReadTo() > from ? reader.ReadTo() - from : 0))
      return false;
  }
  return false;
}

bool LineSearchOf::FindPrevious(CFile& file, uint64_t before, LineMatch& match,
                                JobProgress* progress, SearchError* error) const {
  if (error) *error = SearchError::none;
  if (before == 0) return false;
  // The last line looked at is the one that holds before - 1, whole.
  const uint64_t size = file.GetLength();
  uint64_t stop = std::min(before, size);
  if (stop == 0) return false;
  {
    std::vector<char> buffer(maxLine);
    const uint64_t readFrom = m_units == LineUnits::bytes ? stop : stop & ~uint64_t{1};
    const size_t held = ReadAt(file, readFrom, buffer.data(), buffer.size());
    stop = readFrom + NextLineFeed(buffer.data(), held, 0, m_units);
  }
  LinePattern::Scratch scratch;
  std::vector<char> buffer;
  uint64_t end = stop;
  while (end > 0) {
    // The piece [start, end): whole lines but for a line longer than maxLine.
    uint64_t start = end > pieceSize ? end - pieceSize : 0;
    if (m_units != LineUnits::bytes) start &= ~uint64_t{1};
    buffer.resize(static_cast<size_t>(end - start));
    const size_t held = ReadAt(file, start, buffer.data(), buffer.size());
    size_t first = 0;
    if (start > 0) {
      const size_t width = LineFeedWidth(m_units);
      const size_t lf = NextLineFeed(buffer.data(), held, 0, m_units);
      if (lf < held) first = lf + width;
    }
    const uint64_t pieceAt = start + first;
    const LinePattern::Outcome outcome = m_pattern->LastInPiece(
        buffer.data() + first, held - first, pieceAt,
        before > pieceAt ? static_cast<size_t>(before - pieceAt) : 0, scratch, match);
    if (outcome == LinePattern::Outcome::tooComplex) {
      if (error) *error = SearchError::tooComplex;
      return false;
    }
    if (outcome == LinePattern::Outcome::found) return true;
    if (progress && !progress->Advance(before > pieceAt ? before - pieceAt : 0)) return false;
    end = pieceAt;
  }
  return false;
}

void LineSearchOf::FindAllIn(const char* data, size_t size, uint64_t at,
                             LinePattern::Scratch& scratch, PieceResult& result) const {
  uint64_t line = 0;
  size_t counted = 0;  // line feeds before here are in line
  const LinePattern::Outcome outcome = m_pattern->EachMatchingLine(
      data, size, at, scratch, [&](size_t lineStart, size_t firstMatch, uint64_t matches) {
        line += CountLineFeeds(data + counted, lineStart - counted, m_units);
        counted = lineStart;
        result.rows.push_back(FindAllRow{line, at + firstMatch});
        result.rowMatches.push_back(static_cast<uint32_t>(matches));
      });
  result.tooComplex = outcome == LinePattern::Outcome::tooComplex;
  result.lineFeeds = line + CountLineFeeds(data + counted, size - counted, m_units);
}

FindAllResult LineSearchOf::FindAll(CFile& file, uint64_t end, JobProgress* progress,
                                    uint64_t rowLimit, size_t pieceBytes) const {
  FindAllResult all;
  // Room for every row the search may keep, so that the rows are never
  // copied as they grow: the system gives the pages as they are written.
  all.rows.reserve(static_cast<size_t>(std::min<uint64_t>(rowLimit, findAllRowLimit)));
  // This thread reads the pieces in order and merges their rows in order;
  // the workers match them meanwhile, each piece on its own.
  const unsigned workers = std::max(1u, std::min(WorkerThread::ProcessorCount(), 6u));
  // A piece being read, one being merged and one for each worker: what a
  // search holds beside its rows is these few pieces.
  const unsigned slotCount = workers + 2;
  enum class State { free, ready, working, done };
  struct Slot {
    std::vector<char> buffer;
    const char* data = nullptr;
    size_t size = 0;
    uint64_t at = 0;
    PieceResult result;
    State state = State::free;
  };
  std::vector<Slot> slots(slotCount);
  CLock lock;
  CCondition changed;
  uint64_t read = 0;   // pieces read so far
  uint64_t taken = 0;  // pieces a worker has taken
  bool quit = false;
  std::vector<std::unique_ptr<WorkerThread>> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.push_back(std::make_unique<WorkerThread>([&] {
      LinePattern::Scratch scratch;
      CLockScope held(lock);
      for (;;) {
        if (quit) return;
        if (taken == read) {
          changed.Wait(lock);
          continue;
        }
        Slot& slot = slots[taken % slotCount];
        ++taken;
        slot.state = State::working;
        lock.Unlock();
        slot.result = PieceResult();
        FindAllIn(slot.data, slot.size, slot.at, scratch, slot.result);
        lock.Lock();
        slot.state = State::done;
        changed.WakeAll();
      }
    }));
  }

  PieceReader reader(file, 0, end, m_units,
                     pieceBytes >= 2 ? std::min(pieceBytes, pieceSize) : pieceSize);
  bool readAll = false;
  uint64_t merged = 0;
  uint64_t lineBase = 1;
  bool stop = false;
  {
    CLockScope held(lock);
    while (!stop) {
      Slot& next = slots[merged % slotCount];
      if (merged < read && next.state == State::done) {
        const PieceResult& r = next.result;
        for (size_t i = 0; i < r.rows.size() && !stop; ++i) {
          if (all.rows.size() >= rowLimit) {
            all.capped = true;
            stop = true;
            break;
          }
          all.rows.push_back(FindAllRow{lineBase + r.rows[i].line, r.rows[i].offset});
          all.matches += r.rowMatches[i];
        }
        if (stop) break;
        if (r.tooComplex) {
          all.error = SearchError::tooComplex;
          break;
        }
        lineBase += r.lineFeeds;
        all.searchedTo = next.at + next.size;
        next.state = State::free;
        ++merged;
        changed.WakeAll();
        lock.Unlock();
        const bool goOn = !progress || progress->Advance(all.searchedTo);
        lock.Lock();
        if (!goOn) {
          all.cancelled = true;
          break;
        }
        continue;
      }
      if (readAll && merged == read) break;
      Slot& free = slots[read % slotCount];
      if (!readAll && free.state == State::free) {
        lock.Unlock();
        const bool got = reader.Next(free.buffer, free.data, free.size, free.at);
        lock.Lock();
        if (got) {
          free.state = State::ready;
          ++read;
          changed.WakeAll();
        } else {
          readAll = true;
        }
        continue;
      }
      changed.Wait(lock);
    }
    quit = true;
    changed.WakeAll();
  }
  for (auto& t : threads) t->Join();
  if (all.rows.size() < all.rows.capacity() / 2) all.rows.shrink_to_fit();
  return all;
}
