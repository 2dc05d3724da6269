#include "CTextFinder.h"

#include <string>

#include "LegacyText.h"
#include "TextSearch.h"

CTextFinder::CTextFinder(CBlockReader& reader) : m_reader(reader) {}

CTextFinder::Result CTextFinder::FindNext(const CString& text, bool matchCase) {
  if (!m_reader.IsOpen()) return noFile;
  // The file holds text as the legacy code page writes it; a character with
  // no form there cannot be in it as typed.
  std::string bytes;
  if (text.empty() || !Utf8ToLegacy(text, bytes)) return notFound;
  // Any block shown since, by a navigation command or another file, starts
  // the search afresh from what is on display.
  const bool afterMatch = m_haveMatch && m_matchSerial == m_reader.ShownBlockSerial();
  const uint64_t from = afterMatch ? m_match + 1 : m_reader.ShownBlockStart();
  const uint64_t at = m_reader.Search(TextSearch(bytes, matchCase), from);
  if (at == TextSearch::notFound) return notFound;
  m_reader.ShowBlockAt(at);
  m_haveMatch = true;
  m_match = at;
  m_matchSerial = m_reader.ShownBlockSerial();
  return found;
}
