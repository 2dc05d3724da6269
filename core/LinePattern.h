// LinePattern: what a LineSearch looks for, matched within the lines of a
// piece of the file held in memory. A plain text is found with TextSearch; an
// expression with Boost.Regex, on the lines that hold its required literal
// (found with TextSearch first) or, when it has none, on every line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BlockText.h"
#include "LineSearch.h"

class TextSearch;

// Which bytes an atom of an expression takes.
using ByteSet = std::array<bool, 256>;

class LinePattern {
 public:
  enum class Outcome { none, found, tooComplex };

  // What one thread keeps from line to line: the decoded text and its map
  // back to the file's bytes.
  class Scratch {
   public:
    Scratch();
    ~Scratch();
    Scratch(Scratch&&) noexcept;
    Scratch& operator=(Scratch&&) noexcept;
    struct Data;
    std::unique_ptr<Data> m_data;
  };

  // Null when the expression does not compile.
  static std::unique_ptr<LinePattern> Create(const FindQuery& query, FileMark mark);
  ~LinePattern();
  LinePattern(const LinePattern&) = delete;
  LinePattern& operator=(const LinePattern&) = delete;

  // The pieces below are whole lines data[0..size) at file offset at (even
  // for UTF-16): each ends after a line feed, or where the search or the
  // line was cut. Offsets they report are the file's.

  // The first match that starts at or after data + from.
  Outcome FirstInPiece(const char* data, size_t size, uint64_t at, size_t from, Scratch& scratch,
                       LineMatch& match) const;
  // The last match that starts before data + before.
  Outcome LastInPiece(const char* data, size_t size, uint64_t at, size_t before, Scratch& scratch,
                      LineMatch& match) const;
  // Calls found(line start, first match, matches in the line), both places
  // from data, for each line with a match, in order.
  using LineFound = std::function<void(size_t, size_t, uint64_t)>;
  Outcome EachMatchingLine(const char* data, size_t size, uint64_t at, Scratch& scratch,
                           const LineFound& found) const;

  // The literal that every match holds and that lines are picked by first,
  // as UTF-8; empty when every line is matched. (For a plain text, the text.)
  const std::string& Literal() const { return m_literal; }

 private:
  LinePattern() = default;
  struct Regexes;
  // Calls hit(start, length) for the matches in the line data[0..size) at
  // file offset at that start at or after from, in order, until hit returns
  // false. Throws what the engine throws when it gives up.
  template <typename Hit>
  void MatchLine(const char* line, size_t size, uint64_t at, size_t from, Scratch& scratch,
                 Hit&& hit) const;
  // Calls line(start, end) for each line of the piece that may hold a match
  // (that holds the literal), in order, until it returns false.
  // The first place in data[0..size) where m_classRun's bytes follow, or npos.
  size_t FindClassRun(const char* data, size_t size) const;
  template <typename Line>
  void CandidateLines(const char* data, size_t size, uint64_t at, Line&& line) const;

  FileMark m_mark = FileMark::none;
  std::string m_literal;
  std::unique_ptr<TextSearch> m_filter;  // null: every line is a candidate
  // Else, in an 8-bit file, a run of ASCII bytes that every match holds, one
  // set a place (all alike in m_sameSets): [0-9a-f]{32}.
  std::vector<ByteSet> m_classRun;
  bool m_sameSets = false;
  bool m_plain = false;  // the filter is all there is to match
  std::unique_ptr<Regexes> m_regexes;
};

// The longest run of characters that every match of the Perl expression
// pattern holds in one piece, as UTF-8, or empty when none can be told (an
// alternation at the top, modifiers inside, escapes it does not know).
// asciiOnly leaves characters outside ASCII out of it.
std::string RequiredLiteral(const std::string& pattern, bool asciiOnly);

// The longest run of places, each an ASCII letter or digit or a class of
// them alone, that every match of pattern holds one after the other (a
// repeat {n} counting n); empty when none can be told. Without matchCase a
// letter's other case is in its set.
std::vector<ByteSet> RequiredClassRun(const std::string& pattern, bool matchCase);
