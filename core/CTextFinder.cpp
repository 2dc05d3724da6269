#include "CTextFinder.h"

#include <algorithm>

#include "TextSearch.h"

namespace {

// One stretch of a search that wraps, told to the job's progress as a part of
// the whole: its bytes count after those of the stretches before it, and no
// further than its own share, so that the bar goes once from 0 to the end.
class StretchProgress final : public JobProgress {
 public:
  StretchProgress(JobProgress& whole, uint64_t before, uint64_t share)
      : m_whole(whole), m_before(before), m_share(share) {}

  void Begin(uint64_t) override {}
  void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
    m_whole.BeginPart(number, count, name);
  }
  bool Advance(uint64_t doneBytes) override {
    if (!m_whole.Advance(m_before + std::min(doneBytes, m_share))) m_stopped = true;
    return !m_stopped;
  }
  // Whether the job was asked to stop during this stretch.
  bool Stopped() const { return m_stopped; }

 private:
  JobProgress& m_whole;
  const uint64_t m_before;
  const uint64_t m_share;
  bool m_stopped = false;
};

}  // namespace

CTextFinder::CTextFinder(CBlockReader& reader) : m_reader(reader) {}

CTextFinder::Result CTextFinder::Find(const CString& text, bool matchCase, FindDirection direction,
                                      bool wrap) {
  DirectRunner runner;
  return Find(text, matchCase, direction, runner, wrap);
}

CTextFinder::Result CTextFinder::Find(const CString& text, bool matchCase, FindDirection direction,
                                      JobRunner& runner, bool wrap) {
  m_wrapped = false;
  if (!m_reader.IsOpen()) return noFile;
  const TextSearch search(text, matchCase, m_reader.Mark());
  if (search.MaxLength() == 0) return notFound;
  uint64_t from = m_reader.ShownBlockStart();
  const bool up = direction == FindDirection::up;
  // Any block shown since, by a navigation command or another file, starts
  // the search afresh from what is on display.
  if (!up && m_haveMatch && m_matchSerial == m_reader.ShownBlockSerial()) from = m_match + 1;
  const uint64_t size = m_reader.FileSize();
  from = std::min(from, size);
  uint32_t length = 0;
  uint64_t at = TextSearch::notFound;
  bool wrapped = false;
  // Only the search runs in the work: showing the match pushes to the window,
  // which happens on the caller's thread.
  const bool finished = runner.Run([&](JobProgress& progress) {
    if (!wrap) {
      at = m_reader.Search(search, from, up, &length, &progress);
      return;
    }
    // The way asked for first, then from the other end up to where it began.
    const uint64_t first = up ? from : size - from;
    progress.Begin(size);
    StretchProgress firstPart(progress, 0, first);
    at = m_reader.Search(search, from, up, &length, &firstPart);
    if (at != TextSearch::notFound || firstPart.Stopped()) return;
    StretchProgress rest(progress, first, size - first);
    // Nothing lies that way, so the first match from the other end lies
    // before where this search began (after it, up); only a file with no
    // match at all is read past that point.
    at = m_reader.Search(search, up ? size : 0, up, &length, &rest);
    wrapped = at != TextSearch::notFound;
  });
  if (!finished) return cancelled;
  if (at == TextSearch::notFound) return notFound;
  m_reader.ShowBlockAt(at);
  m_haveMatch = true;
  m_match = at;
  m_matchLength = length;
  m_matchSerial = m_reader.ShownBlockSerial();
  m_wrapped = wrapped;
  return found;
}
