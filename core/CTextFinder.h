// CTextFinder: the viewer's search, finding text or a regular expression in
// the open file and showing each match as the block that begins at it.
#pragma once

#include <cstdint>

#include "CBlockReader.h"
#include "CString.h"
#include "JobProgress.h"
#include "LineSearch.h"

// Towards the end of the file, or towards its start.
enum class FindDirection { down, up };

class CTextFinder {
 public:
  using FindDirection = ::FindDirection;
  enum Result { noFile, found, notFound, cancelled, invalidRegex, tooComplex };

  explicit CTextFinder(CBlockReader& reader);

  // Looks for query's text, UTF-8 as typed, as the open file holds text (see
  // TextSearch): in a UTF-16 file as UTF-16, in any other as UTF-8 and as
  // the legacy code page writes it; without matchCase in any case. With
  // regex the text is a regular expression matched within each line, as
  // LineSearch matches it: invalidRegex when it does not compile, tooComplex
  // when the engine gives up on a line, both leaving everything as notFound
  // does. An empty text is not looked for.
  // Down looks from one byte after the last match while the block that match
  // showed is still on display, else from the start of the block on display,
  // to the end of the file. Up looks for the last match that starts before
  // the start of the block on display, which after a match is the match
  // itself. With wrap, a search that finds nothing that way goes on from the
  // other end of the file up to where it started, in the same job: Wrapped()
  // then says so. A match is shown as the block that begins at it, so that
  // Back, Next and End go on from there. Otherwise the view and the file
  // offset stay as they were.
  // The search through the file runs in runner.Run, the match is shown after
  // it, here. A search asked to stop is cancelled, and leaves everything as
  // notFound does, whatever it had found.
  Result Find(const FindQuery& query, FindDirection direction, JobRunner& runner,
              bool wrap = false);
  // Runs the search on the spot.
  Result Find(const FindQuery& query, FindDirection direction, bool wrap = false);
  // A plain text, either way.
  Result Find(const CString& text, bool matchCase, FindDirection direction, JobRunner& runner,
              bool wrap = false) {
    return Find(FindQuery{text, matchCase, false}, direction, runner, wrap);
  }
  Result Find(const CString& text, bool matchCase, FindDirection direction, bool wrap = false) {
    return Find(FindQuery{text, matchCase, false}, direction, wrap);
  }

  // Where the last match starts, and how many bytes of the file it takes.
  uint64_t MatchOffset() const { return m_match; }
  uint32_t MatchLength() const { return m_matchLength; }
  // Whether the last Find found its match only by going on from the other end.
  bool Wrapped() const { return m_wrapped; }

 private:
  CBlockReader& m_reader;
  bool m_haveMatch = false;
  uint64_t m_match = 0;
  uint32_t m_matchLength = 0;
  uint64_t m_matchSerial = 0;  // the reader's count of blocks shown once it was shown
  bool m_wrapped = false;
};
