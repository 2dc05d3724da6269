// LineSearch: what the user asked Find for (a text, or a regular expression in
// the Perl syntax) looked for line by line through a file, as the viewer
// decodes its text: the next match, the previous one, and every matching line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockText.h"
#include "CFile.h"
#include "CString.h"

class JobProgress;

// What the user asked for: the text as typed (UTF-8), whether its case must
// match, and whether it is a regular expression.
struct FindQuery {
  CString text;
  bool matchCase = false;
  bool regex = false;
};

// What can keep a search from answering.
enum class SearchError {
  none,
  invalidRegex,  // the expression does not compile
  tooComplex,    // the engine gave up on a line (too many steps or too deep)
};

// One match: its file offset and its length, both in the file's bytes.
struct LineMatch {
  uint64_t offset = 0;
  uint32_t length = 0;
};

// One matching line of Find All: 16 bytes, no text (the window reads the line
// from the file when it shows it).
struct FindAllRow {
  uint64_t line = 0;    // 1-based
  uint64_t offset = 0;  // of the line's first match
};
static_assert(sizeof(FindAllRow) == 16, "a row of Find All takes 16 bytes");

struct FindAllResult {
  std::vector<FindAllRow> rows;           // in the order of the file
  uint64_t matches = 0;                   // in those rows, each match counted once
  bool capped = false;                    // stopped after rowLimit matching lines
  bool cancelled = false;                 // progress asked to stop
  uint64_t searchedTo = 0;                // the bytes looked through, from 0
  SearchError error = SearchError::none;  // tooComplex: rows up to there kept
};

class LineSearch {
 public:
  static constexpr uint64_t findAllRowLimit = 1000000;

  // The search for query in a file with the given mark, or null with the cause
  // in *error (invalidRegex) when the expression does not compile. A plain
  // text is looked for as TextSearch does; an expression is matched within
  // each line ([line start, line feed), so no match spans a line feed),
  // against the line as the viewer decodes it: UTF-16 in a file marked so,
  // else UTF-8 for a line that is UTF-8 and the legacy code page's
  // characters for one that is not (a bad byte in a file with the UTF-8 mark
  // is U+FFFD). Unless matchCase, each letter matches its other case in every
  // script.
  static std::unique_ptr<LineSearch> Create(const FindQuery& query, FileMark mark,
                                            SearchError* error = nullptr);
  virtual ~LineSearch() = default;

  // The first match that starts at or after from and before end, or false.
  // Reads the file from there; progress, when given, hears after each piece
  // how many bytes from from on were looked through, and stops the search
  // (false, error none) when it asks to. *error is tooComplex when the engine
  // gave up.
  virtual bool FindNext(CFile& file, uint64_t from, uint64_t end, LineMatch& match,
                        JobProgress* progress = nullptr, SearchError* error = nullptr) const = 0;
  // The last match that starts before before, or false; it may reach past
  // before (not past its line). progress hears of the bytes before before
  // looked through so far.
  virtual bool FindPrevious(CFile& file, uint64_t before, LineMatch& match,
                            JobProgress* progress = nullptr,
                            SearchError* error = nullptr) const = 0;

  // The start of the line that holds offset: after the line feed before it,
  // or 0 (or offset itself in a line longer than 4 MiB). For a row's text.
  virtual uint64_t LineStart(CFile& file, uint64_t offset) const = 0;

  // Every line in [0, end) with a match, in order, and the count of matches,
  // stopping after rowLimit lines. progress, when given, hears the bytes from
  // 0 looked through after each piece (its Begin is the caller's) and may stop
  // it. A line that the end cuts is searched as far as end. pieceBytes, when
  // not 0, is the size of the pieces read (tests make it small).
  virtual FindAllResult FindAll(CFile& file, uint64_t end, JobProgress* progress = nullptr,
                                uint64_t rowLimit = findAllRowLimit,
                                size_t pieceBytes = 0) const = 0;

 protected:
  LineSearch() = default;
};
