#include "LineParts.h"

#include <algorithm>

#include "LineFeedScan.h"

namespace {

// Bytes counted at a time while the part's end is still far: a count is
// cheaper than a search, and a search then goes through one stretch only.
constexpr size_t kStretch = 16 * 1024;
// So few lines left that the end is sought at once, however far the search
// may go: parts of a line or two would otherwise pay a stretch's count each.
constexpr uint64_t kFewLines = 64;

}  // namespace

LineParts::LineParts(uint64_t linesPerPart)
    : m_linesPerPart(std::max<uint64_t>(linesPerPart, 1)), m_left(m_linesPerPart) {}

uint64_t LineParts::PartCount(uint64_t lines, uint64_t linesPerPart) {
  const uint64_t per = std::max<uint64_t>(linesPerPart, 1);
  return lines / per + (lines % per != 0 ? 1 : 0);
}

size_t LineParts::PartEnd(const char* data, size_t count) {
  for (size_t at = 0; at < count;) {
    if (m_left <= kFewLines) {
      const size_t end = AfterLineFeed(data + at, count - at, m_left, LineUnits::bytes);
      if (end != SIZE_MAX) {
        m_left = m_linesPerPart;
        return at + end;
      }
      m_left -= CountLineFeeds(data + at, count - at, LineUnits::bytes);
      return npos;
    }
    const size_t stretch = std::min(kStretch, count - at);
    const uint64_t feeds = CountLineFeeds(data + at, stretch, LineUnits::bytes);
    if (feeds >= m_left) {
      const size_t end = AfterLineFeed(data + at, stretch, m_left, LineUnits::bytes);
      m_left = m_linesPerPart;
      return at + end;
    }
    m_left -= feeds;
    at += stretch;
  }
  return npos;
}
