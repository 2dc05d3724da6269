#include "CTextFinder.h"

#include "TextSearch.h"

CTextFinder::CTextFinder(CBlockReader& reader) : m_reader(reader) {}

CTextFinder::Result CTextFinder::Find(const CString& text, bool matchCase,
                                      FindDirection direction) {
  DirectRunner runner;
  return Find(text, matchCase, direction, runner);
}

CTextFinder::Result CTextFinder::Find(const CString& text, bool matchCase, FindDirection direction,
                                      JobRunner& runner) {
  if (!m_reader.IsOpen()) return noFile;
  const TextSearch search(text, matchCase, m_reader.Mark());
  if (search.MaxLength() == 0) return notFound;
  uint64_t from = m_reader.ShownBlockStart();
  const bool up = direction == FindDirection::up;
  // Any block shown since, by a navigation command or another file, starts
  // the search afresh from what is on display.
  if (!up && m_haveMatch && m_matchSerial == m_reader.ShownBlockSerial()) from = m_match + 1;
  uint32_t length = 0;
  uint64_t at = TextSearch::notFound;
  // Only the search runs in the work: showing the match pushes to the window,
  // which happens on the caller's thread.
  const bool finished = runner.Run(
      [&](JobProgress& progress) { at = m_reader.Search(search, from, up, &length, &progress); });
  if (!finished) return cancelled;
  if (at == TextSearch::notFound) return notFound;
  m_reader.ShowBlockAt(at);
  m_haveMatch = true;
  m_match = at;
  m_matchLength = length;
  m_matchSerial = m_reader.ShownBlockSerial();
  return found;
}
