// LineCuts: where the parts of a split end when no line may be cut in two.
#pragma once

#include <cstdint>
#include <vector>

// Reads the source at any offset, without showing anything.
class LineSource {
 public:
  // Reads up to count bytes at offset into buffer; fewer only at the end.
  virtual uint32_t ReadAt(uint64_t offset, char* buffer, uint32_t count) = 0;

 protected:
  ~LineSource() = default;
};

// Walks the parts of a source of size bytes, one end offset (exclusive) at a
// time, reading only around the places where parts end, so that a part's end
// costs a read or two whatever its size. Nothing is kept per part: a split of
// a billion parts needs no more memory than one of two.
class LineCuts {
 public:
  enum class Kind {
    // Parts of at most value bytes that each end just after a line feed, as
    // late as value allows; a line longer than value is cut at value. The
    // parts of coreutils' split -C value. An empty source has no parts.
    bounded,
    // value parts, exactly as coreutils' split -n l/value makes them: the
    // shares of size / value, each carried on to the end of its line. A part
    // may be empty. With fewer bytes than parts, the shares are of one byte.
    chunks,
  };

  // A value of 0 is taken as 1. bounded: firstValue, when not 0, is the
  // first part's maximum instead (a split that repeats its header line gives
  // the later parts less room, the header's).
  LineCuts(LineSource& source, uint64_t size, Kind kind, uint64_t value, uint64_t firstValue = 0);

  // The end of the next part, false once every part has been given. The
  // last part given ends at size.
  bool Next(uint64_t* end);
  // Starts again from the first part.
  void Restart();

 private:
  uint64_t BoundedEnd();
  uint64_t ChunkEnd();
  // Just after the last line feed in [low, high), or 0 when there is none.
  uint64_t AfterLastFeed(uint64_t low, uint64_t high);
  // Just after the first line feed at or after from, or size when there is none.
  uint64_t AfterFirstFeed(uint64_t from);
  // The buffer for a read of the n-th block of one search: later blocks are
  // bigger, as a line that did not end in the first is likely long.
  uint32_t BlockSize(int n);

  LineSource& m_source;
  uint64_t m_size;
  Kind m_kind;
  uint64_t m_value;
  uint64_t m_firstValue;
  uint64_t m_share = 0;  // chunks: the nominal bytes of each part
  uint64_t m_start = 0;  // where the next part starts
  uint64_t m_given = 0;  // parts given so far
  std::vector<char> m_buffer;
};
