/*
 * Searches the open file for the lines that match a query and keeps them as one result set, from
 * which the results window, the display box and the saved file are fed. Run builds a new set aside
 * and moves it into m_results only once the search has got through, so an early return or a thrown
 * file error leaves the earlier set in place. ShowChosen and SaveLines then work from the mark,
 * the end and the file kept in the set, while the reader is asked only to show a block.
 */
#include "CFindAllCommand.h"

#include <algorithm>
#include <string>
#include <utility>

#include "CFileDialog.h"
#include "CFileException.h"
#include "CLineSaver.h"
#include "CWaitCursor.h"
#include "FillIn.h"
#include "LegacyText.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

const char kSaveFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

void TellRegexError(SearchError error, const CString& text) {
  // Every value but invalidRegex gets the too-complex text.
  const UINT id = error == SearchError::invalidRegex ? IDS_REGEX_INVALID : IDS_REGEX_TOO_COMPLEX;
  AfxMessageBox(FillIn(LoadResourceString(id), {text}).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The count line. A search that ran to its end says how many matches in how
// many lines; "2 matches in 1 line" has a text of its own.
CString CountLine(const FindAllResult& result, uint64_t end) {
  const CString matches = Grouped(result.matches);
  const CString lines = Grouped(result.rows.size());
  if (result.cancelled) {
    // Rounded down: 750 bytes searched of 3000 give 25. An end of 0 is answered first, as it would
    // divide by zero.
    const uint64_t percent = end == 0 ? 100 : result.searchedTo * 100 / end;
    return FillIn(LoadResourceString(IDS_MATCHES_CANCELLED),
                  {matches, lines, std::to_string(std::min<uint64_t>(percent, 100))});
  }
  // The order matters: a cancelled search has returned above, so one stopped before its first
  // match reports its percentage and not that there are no matches.
  if (result.capped) return FillIn(LoadResourceString(IDS_MATCHES_CAPPED), {matches});
  if (result.matches == 0) return LoadResourceString(IDS_NO_MATCHES);
  if (result.matches == 1) return LoadResourceString(IDS_ONE_MATCH);
  if (result.rows.size() == 1) return FillIn(LoadResourceString(IDS_MATCHES_ONE_LINE), {matches});
  return FillIn(LoadResourceString(IDS_MATCHES), {matches, lines});
}

// How many UTF-16 units the display box shows for the block's bytes
// [0, count): the box counts in them.
size_t UnitsOf(const std::string& bytes, size_t count, BlockEncoding encoding, size_t skipped) {
  count = std::min(count, bytes.size());
  // A position within the skipped mark counts as 0; without this the subtraction below would wrap.
  if (count <= skipped) return 0;
  const char* data = bytes.data() + skipped;
  const size_t length = count - skipped;
  switch (encoding) {
    case BlockEncoding::utf16le:
    case BlockEncoding::utf16be:
      // Two bytes make a unit and an odd last byte is dropped: 7 bytes give 3.
      return length / 2;
    case BlockEncoding::utf8:
      return WideLength(CString(data, length));
    case BlockEncoding::ansi:
      return WideLength(LegacyToUtf8(data, length));
  }
  return 0;
}

}  // namespace

CFindAllCommand::CFindAllCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display,
                                 CLongJob& job)
    : m_window(window), m_reader(reader), m_display(display), m_job(job) {}

void CFindAllCommand::Run(const FindQuery& query) {
  if (!m_reader.IsOpen()) return;
  auto results = std::make_unique<Results>();
  results->mark = m_reader.Mark();
  // A live file is searched to its size at the start.
  results->end = m_reader.CurrentSize();
  // Ties the rows to this opening of the file; ShowChosen compares it before it uses an offset.
  results->openCount = m_reader.OpenCount();
  SearchError error = SearchError::none;
  results->search = LineSearch::Create(query, results->mark, &error);
  if (!results->search) {
    TellRegexError(error, query.text);
    return;
  }
  // A handle of its own, so that the rows never move the reader's offset;
  // shared every way, as the reader's is. A file error is the framework's box.
  CFileException openError;
  if (!results->file.Open(m_reader.SourcePath().c_str(), CFile::modeRead | CFile::shareDenyNone,
                          &openError)) {
    throw openError;
  }
  FindAllResult found;
  {
    CWaitCursor wait;
    m_job.Prepare(CLongJob::Kind::findAll, query.text);
    Results& searching = *results;
    m_job.Run([&](JobProgress& progress) {
      progress.Begin(searching.end);
      found = searching.search->FindAll(searching.file, searching.end, &progress);
    });
  }
  // Nothing is shown from here on when the window is closing: no error box, no results window.
  if (m_job.StoppedForClose()) return;
  if (found.error == SearchError::tooComplex) {
    TellRegexError(found.error, query.text);
    return;
  }
  // Before the rows are moved out of found, as the line counts them.
  const CString countLine = CountLine(found, results->end);
  results->rows = std::move(found.rows);
  results->rows.shrink_to_fit();
  results->lines = std::make_unique<CMatchedLines>(results->file, results->mark, results->end);
  m_results = std::move(results);
  // The callbacks below refer to the set itself, which stays put on the heap; they hold only until
  // m_results is replaced or reset.
  Results& shown = *m_results;
  CFindResultsDlg::Rows rows;
  rows.count = shown.rows.size();
  rows.line = [&shown](size_t row) { return shown.rows[row].line; };
  rows.offset = [&shown](size_t row) { return shown.rows[row].offset; };
  rows.text = [&shown](size_t row) { return shown.lines->Text(shown.rows[row].offset); };
  m_resultsWindow.Show(std::move(rows), countLine);
}

void CFindAllCommand::ShowChosen() {
  const ptrdiff_t chosen = m_resultsWindow.Chosen();
  if (!m_results || chosen < 0 || static_cast<size_t>(chosen) >= m_results->rows.size()) return;
  // Rows name bytes of the file they were found in, not of another opened since.
  if (!m_reader.IsOpen() || m_reader.OpenCount() != m_results->openCount) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  const FindAllRow row = m_results->rows[static_cast<size_t>(chosen)];
  const uint64_t start = m_results->lines->LineStart(row.offset);
  const uint64_t end = m_results->lines->LineEnd(row.offset);
  LineMatch match;
  // Searched again from the row's offset to its line's end, because the selection needs the
  // match's length too. When nothing is found, the line's block is still shown, without a
  // selection.
  const bool found = m_results->search->FindNext(m_results->file, row.offset, end, match);
  m_reader.ShowBlockAt(start);
  if (found) SelectMatch(start, match);
}

void CFindAllCommand::SelectMatch(uint64_t blockStart, const LineMatch& match) {
  // The offsets below count from blockStart, so they fit only if the reader really shows the block
  // that starts there.
  if (m_reader.ShownBlockStart() != blockStart) return;
  const std::string& bytes = m_reader.ShownBytes();
  // For a block at 1000, a match at 1010 of length 5 becomes the bytes [10, 15).
  const uint64_t from = match.offset - blockStart;
  const uint64_t to = from + match.length;
  // A match that runs past the block is not selected in part. An empty one is left out as well,
  // which keeps to - 1 below from wrapping.
  if (match.length == 0 || to > bytes.size()) return;
  if (m_reader.Form() == BlockForm::hex) {
    const bool longOffsets = m_reader.FileSize() >> 32 != 0;
    // Up to the last byte's column plus its two hex digits: for [10, 15), from byte 10's column to
    // byte 14's plus 2.
    m_display.Select(HexDumpColumnOf(static_cast<size_t>(from), longOffsets),
                     HexDumpColumnOf(static_cast<size_t>(to - 1), longOffsets) + 2);
    return;
  }
  // The file's mark, at its start, is not shown.
  size_t skipped = 0;
  if (blockStart == 0) {
    if (m_reader.Mark() == FileMark::utf8) skipped = 3;
    if (m_reader.Mark() == FileMark::utf16le || m_reader.Mark() == FileMark::utf16be) skipped = 2;
  }
  const BlockEncoding encoding = m_reader.ShownEncoding();
  const size_t shown = WideLength(m_reader.m_displayText);
  // Both ends are held to the length of the text shown, should the bytes count for more units than
  // the box has.
  m_display.Select(std::min(UnitsOf(bytes, static_cast<size_t>(from), encoding, skipped), shown),
                   std::min(UnitsOf(bytes, static_cast<size_t>(to), encoding, skipped), shown));
}

void CFindAllCommand::SaveLines() {
  if (!m_results || m_results->rows.empty()) return;
  // The dialog structure takes bare pointers to title and folder, so both strings must live until
  // DoModal returns.
  const std::wstring title = Wide(LoadResourceString(IDS_SAVE_LINES_TITLE));
  const std::wstring folder = Wide(FolderOf(m_results->file.GetFilePath()));
  // The overwrite question as the join's save dialog asks it.
  CFileDialog save(FALSE, nullptr, "",
                   OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                   kSaveFilter, &m_window);
  save.m_ofn.lpstrTitle = title.c_str();
  if (!folder.empty()) save.m_ofn.lpstrInitialDir = folder.c_str();
  if (save.DoModal() != IDOK) return;
  const CString output = save.GetPathName();
  CLineSaver saver(m_results->file.GetFilePath(), m_results->mark, m_results->end, m_results->rows);
  m_job.Prepare(CLongJob::Kind::saveLines, NameOf(output));
  // A file error ends the command here, with the framework's box.
  saver.Save(output, m_job);
}

// The window goes first, since its row callbacks read from the set that is then freed.
void CFindAllCommand::FileClosed() {
  m_resultsWindow.Close();
  m_results.reset();
}
