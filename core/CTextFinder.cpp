#include "CTextFinder.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "TextSearch.h"

namespace {

// One stretch of a search, told to the job's progress as a part of the whole:
// its bytes count after those of the stretches before it, and no further than
// its own share, so that the bar goes once from 0 to the end however the
// search is made up. A stretch that is over once it has looked through
// enough bytes ends at the first piece after that.
class StretchProgress final : public JobProgress {
 public:
  StretchProgress(JobProgress& whole, uint64_t before, uint64_t share, uint64_t enough = UINT64_MAX)
      : m_whole(whole), m_before(before), m_share(share), m_enough(enough) {}

  void Begin(uint64_t) override {}
  void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
    m_whole.BeginPart(number, count, name);
  }
  bool Advance(uint64_t doneBytes) override {
    // The piece before this one was looked through whole; this one may not be yet.
    if (m_done >= m_enough) return false;
    m_done = doneBytes;
    if (!m_whole.Advance(m_before + std::min(doneBytes, m_share))) m_stopped = true;
    return !m_stopped;
  }
  // Whether the job was asked to stop during this stretch.
  bool Stopped() const { return m_stopped; }

 private:
  JobProgress& m_whole;
  const uint64_t m_before;
  const uint64_t m_share;
  const uint64_t m_enough;
  uint64_t m_done = 0;
  bool m_stopped = false;
};

// One way through the file: down from from (a match that starts before end
// counts), or up before from. False when there is none or the search stopped.
using Stretch = std::function<bool(uint64_t from, uint64_t end, bool up, LineMatch& match,
                                   JobProgress& progress)>;

}  // namespace

CTextFinder::CTextFinder(CBlockReader& reader) : m_reader(reader) {}

CTextFinder::Result CTextFinder::Find(const FindQuery& query, FindDirection direction, bool wrap) {
  DirectRunner runner;
  return Find(query, direction, runner, wrap);
}

CTextFinder::Result CTextFinder::Find(const FindQuery& query, FindDirection direction,
                                      JobRunner& runner, bool wrap) {
  m_wrapped = false;
  if (!m_reader.IsOpen()) return noFile;
  if (query.text.empty()) return notFound;
  // A plain text goes through the reader's own search; an expression reads
  // through a handle of its own, to the size the reader measured last.
  std::unique_ptr<TextSearch> text;
  std::unique_ptr<LineSearch> expression;
  if (query.regex) {
    // Null only for an expression that does not compile.
    expression = LineSearch::Create(query, m_reader.Mark());
    if (!expression) return invalidRegex;
  } else {
    text = std::make_unique<TextSearch>(query.text, query.matchCase, m_reader.Mark());
    if (text->MaxLength() == 0) return notFound;
  }

  uint64_t from = m_reader.ShownBlockStart();
  const bool up = direction == FindDirection::up;
  // Any block shown since, by a navigation command or another file, starts
  // the search afresh from what is on display.
  if (!up && m_haveMatch && m_matchSerial == m_reader.ShownBlockSerial()) from = m_match + 1;
  const uint64_t size = m_reader.FileSize();
  from = std::min(from, size);

  CFile file;
  SearchError error = SearchError::none;
  const Stretch stretch = [&](uint64_t start, uint64_t end, bool backward, LineMatch& match,
                              JobProgress& progress) {
    if (text) {
      match.offset = m_reader.Search(*text, start, backward, &match.length, &progress);
      return match.offset != TextSearch::notFound;
    }
    if (backward) return expression->FindPrevious(file, start, match, &progress, &error);
    return expression->FindNext(file, start, end, match, &progress, &error);
  };

  LineMatch match;
  bool matched = false, wrapped = false, gone = false;
  // Only the search runs in the work: showing the match pushes to the window,
  // which happens on the caller's thread.
  const bool finished = runner.Run([&](JobProgress& progress) {
    if (expression) {
      CFileException failure;
      if (!file.Open(m_reader.SourcePath().c_str(), CFile::modeRead | CFile::shareDenyNone,
                     &failure))
        throw failure;
      // The name leads to another file now: what it holds is not what is shown.
      gone = file.FileIdentity() != m_reader.SourceIdentity();
      if (gone) return;
    }
    // The way asked for first, then, with wrap, from the other end up to
    // where it began.
    const uint64_t first = up ? from : size - from;
    progress.Begin(wrap ? size : first);
    StretchProgress firstPart(progress, 0, first);
    matched = stretch(from, size, up, match, firstPart);
    if (matched || !wrap || firstPart.Stopped() || error != SearchError::none) return;
    // Nothing lies that way, so the first match from the other end lies
    // before where this search began (after it, up), and the search is over
    // once it has looked at every place up to there. Down, a text's match
    // there lies in the bytes up to its longest match past that point; an
    // expression's may reach to the end of its line, so it goes on to the
    // end of the file and is over only with no match anywhere.
    const uint64_t enough = up ? size - from : text ? from + text->MaxLength() - 1 : UINT64_MAX;
    StretchProgress rest(progress, first, size - first, enough);
    matched = stretch(up ? size : 0, size, up, match, rest);
    wrapped = matched;
  });
  if (!finished) return cancelled;
  if (error == SearchError::tooComplex) return tooComplex;
  if (!matched || gone) return notFound;
  m_reader.ShowBlockAt(match.offset);
  m_haveMatch = true;
  m_match = match.offset;
  m_matchLength = match.length;
  m_matchSerial = m_reader.ShownBlockSerial();
  m_wrapped = wrapped;
  return found;
}
