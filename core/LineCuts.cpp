#include "LineCuts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFirstBlock = 64 * 1024;
constexpr uint32_t kLargestBlock = 1024 * 1024;

const char* LastFeed(const char* data, size_t count) {
#ifdef __GLIBC__
  return static_cast<const char*>(memrchr(data, '\n', count));
#else
  for (const char* p = data + count; p != data;) {
    if (*--p == '\n') return p;
  }
  return nullptr;
#endif
}

}  // namespace

LineCuts::LineCuts(LineSource& source, uint64_t size, Kind kind, uint64_t value,
                   uint64_t firstValue)
    : m_source(source),
      m_size(size),
      m_kind(kind),
      m_value(std::max<uint64_t>(value, 1)),
      m_firstValue(firstValue != 0 ? firstValue : m_value) {
  // split makes shares of one byte rather than of none when there are more
  // parts than bytes; the parts past the data then come out empty.
  if (m_kind == Kind::chunks) m_share = std::max<uint64_t>(m_size / m_value, 1);
}

bool LineCuts::Next(uint64_t* end) {
  if (m_kind == Kind::bounded ? m_start >= m_size : m_given >= m_value) return false;
  const uint64_t next = m_kind == Kind::bounded ? BoundedEnd() : ChunkEnd();
  m_start = next;
  ++m_given;
  *end = next;
  return true;
}

void LineCuts::Restart() {
  m_start = 0;
  m_given = 0;
}

uint64_t LineCuts::BoundedEnd() {
  // Only what is left is taken whole when it is shorter than the maximum:
  // with exactly the maximum left, split still ends the part at the window's
  // last line feed, so "abc\nabcde" in parts of 9 is "abc\n" and "abcde".
  const uint64_t value = m_given == 0 ? m_firstValue : m_value;
  if (m_size - m_start < value) return m_size;
  const uint64_t limit = m_start + value;
  const uint64_t after = AfterLastFeed(m_start, limit);
  return after != 0 ? after : limit;
}

uint64_t LineCuts::ChunkEnd() {
  if (m_start >= m_size) return m_size;
  const uint64_t k = m_given + 1;
  const uint64_t last = k < m_value ? k * m_share - 1 : m_size - 1;
  // An earlier part's line ran past all of this share: it gets nothing.
  if (last < m_start) return m_start;
  return AfterFirstFeed(last);
}

uint32_t LineCuts::BlockSize(int n) {
  const uint32_t size = n >= 4 ? kLargestBlock : kFirstBlock << n;
  if (m_buffer.size() < size) m_buffer.resize(size);
  return size;
}

uint64_t LineCuts::AfterLastFeed(uint64_t low, uint64_t high) {
  for (int n = 0; high > low; ++n) {
    const uint64_t count = std::min<uint64_t>(BlockSize(n), high - low);
    const uint64_t from = high - count;
    const uint32_t got = m_source.ReadAt(from, m_buffer.data(), static_cast<uint32_t>(count));
    if (const char* feed = LastFeed(m_buffer.data(), got)) {
      return from + static_cast<uint64_t>(feed - m_buffer.data()) + 1;
    }
    high = from;
  }
  return 0;
}

uint64_t LineCuts::AfterFirstFeed(uint64_t from) {
  for (int n = 0; from < m_size; ++n) {
    const uint64_t count = std::min<uint64_t>(BlockSize(n), m_size - from);
    const uint32_t got = m_source.ReadAt(from, m_buffer.data(), static_cast<uint32_t>(count));
    if (const void* feed = std::memchr(m_buffer.data(), '\n', got)) {
      return from + static_cast<uint64_t>(static_cast<const char*>(feed) - m_buffer.data()) + 1;
    }
    if (got == 0) break;  // the source is shorter than it was said to be
    from += got;
  }
  return m_size;
}
