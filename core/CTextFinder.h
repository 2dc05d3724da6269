// CTextFinder: the viewer's search, finding text in the open file and showing
// each match as the block that begins at it.
#pragma once

#include <cstdint>

#include "CBlockReader.h"
#include "CString.h"

class CTextFinder {
 public:
  enum Result { noFile, found, notFound };

  explicit CTextFinder(CBlockReader& reader);

  // Looks for text, UTF-8 as typed, forward to the end of the file, as the
  // legacy code page writes it: a text it cannot write, like an empty one, is
  // not looked for. Searches from one byte after the last match while the
  // block that match showed is still on display, else from the start of the
  // block on display. A match is shown as the block that begins at it, so
  // that Back, Next and End go on from there. Otherwise the view and the file
  // offset stay as they were.
  Result FindNext(const CString& text, bool matchCase);

  // Where the last match starts.
  uint64_t MatchOffset() const { return m_match; }

 private:
  CBlockReader& m_reader;
  bool m_haveMatch = false;
  uint64_t m_match = 0;
  uint64_t m_matchSerial = 0;  // the reader's count of blocks shown once it was shown
};
