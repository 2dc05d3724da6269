// TextSearch: a byte string looked for in memory or in a file, forward, with
// ASCII letters matching either case unless the case must match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CFile.h"

class TextSearch {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  static constexpr uint64_t notFound = UINT64_MAX;
  // Bytes asked for per read: large, so the cost of each call is spread thin,
  // yet small enough to stay in the processor's cache while it is scanned.
  static constexpr uint32_t readSize = 1u << 20;

  // Without matchCase, A-Z and a-z match either case; every other byte,
  // those above 0x7F included, matches only itself. An empty text matches
  // nowhere.
  TextSearch(const std::string& text, bool matchCase);

  size_t Length() const { return m_text.size(); }

  // Where the first match lies wholly inside data[0..size), or npos.
  size_t FindIn(const char* data, size_t size) const;

  // The offset of the first match that starts at or after from, or notFound.
  // Reads from there on to the end of the file in large pieces, keeping the
  // tail of each so that a match across two reads is found; the file offset
  // is left wherever the reading stopped.
  uint64_t FindInFile(CFile& file, uint64_t from) const;

 private:
  bool MatchesAt(const char* data) const;

  std::string m_text;  // lower case where letters match either case
  bool m_matchCase;
  // The second byte checked before a candidate is compared in full: the last
  // one that differs from the first, so that runs of one byte rarely qualify.
  size_t m_probe = 0;
};
