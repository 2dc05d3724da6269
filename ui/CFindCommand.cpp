/*
 * Runs the viewer's searches. Ask lends the kept choices to the dialog and, when a find button
 * closes it, takes them back, stores them and either searches or hands a query to the handler set
 * with OnFindAll. F3 and Shift+F3 go through Repeat, which turns to Ask while there is no text.
 * Single searches meet in Run, which prepares the shared job, searches through m_finder, updates
 * the status line, and then selects the match or shows a message.
 */
#include "CFindCommand.h"

#include <algorithm>
#include <string>

#include "BlockText.h"
#include "CFindDlg.h"
#include "CWaitCursor.h"
#include "FillIn.h"
#include "KeptSettings.h"
#include "LegacyText.h"
#include "MessageBox.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

CFindCommand::CFindCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display, CLongJob& job)
    : m_window(window),
      m_reader(reader),
      m_display(display),
      m_job(job),
      m_finder(reader),
      m_texts("Find", "Text", 10, RecentList::Compare::exact) {}

namespace {

constexpr char kSection[] = "Find";

}  // namespace

// A choice never stored reads as false. m_text is not restored here, so the first F3 of a run
// opens the dialog instead of searching.
void CFindCommand::LoadSettings() {
  using KeptSettings::ReadFlag;
  m_matchCase = ReadFlag(kSection, "MatchCase", false);
  m_regex = ReadFlag(kSection, "RegularExpression", false);
  m_wrap = ReadFlag(kSection, "WrapAround", false);
  m_up = ReadFlag(kSection, "Up", false);
  m_texts.Load();
}

void CFindCommand::KeepChoices() const {
  using KeptSettings::WriteFlag;
  WriteFlag(kSection, "MatchCase", m_matchCase);
  WriteFlag(kSection, "RegularExpression", m_regex);
  WriteFlag(kSection, "WrapAround", m_wrap);
  WriteFlag(kSection, "Up", m_up);
}

void CFindCommand::Ask() {
  if (!m_reader.IsOpen()) return;
  CFindDlg dialog(&m_window);
  dialog.m_text = m_text;
  dialog.m_matchCase = m_matchCase;
  dialog.m_regex = m_regex;
  dialog.m_wrap = m_wrap;
  dialog.m_up = m_up;
  dialog.m_texts = m_texts.Items();
  const INT_PTR chosen = dialog.DoModal();
  // Cancel leaves the members as they were, since the dialog worked on copies of them.
  if (chosen != IDOK && chosen != IDC_FIND_ALL) return;
  m_text = dialog.m_text;
  m_matchCase = dialog.m_matchCase;
  m_regex = dialog.m_regex;
  m_wrap = dialog.m_wrap;
  m_up = dialog.m_up;
  KeepChoices();
  m_texts.Add(m_text);
  if (chosen == IDOK) {
    Run(Chosen());
  } else if (m_findAll) {
    // The query carries neither direction nor wrapping; only the single search takes those.
    m_findAll(FindQuery{m_text, m_matchCase, m_regex});
  }
}

void CFindCommand::FindNext() { Repeat(Chosen()); }

void CFindCommand::FindPrevious() { Repeat(Other()); }

void CFindCommand::Repeat(FindDirection direction) {
  if (!m_reader.IsOpen()) return;
  if (m_text.empty()) {
    Ask();
  } else {
    Run(direction);
  }
}

void CFindCommand::Run(FindDirection direction) {
  CTextFinder::Result result;
  {
    // Gone before any box: a file error's as well as the messages below.
    CWaitCursor wait;
    m_job.Prepare(CLongJob::Kind::find, m_text);
    result = m_finder.Find(FindQuery{m_text, m_matchCase, m_regex}, direction, m_job, m_wrap);
  }
  // A cancelled search leaves all as "Cannot find" does, and says nothing;
  // an expression that cannot be searched with leaves the status line too.
  if (result == CTextFinder::notFound || result == CTextFinder::found)
    SayWrapped(m_finder.Wrapped(), direction);
  switch (result) {
    case CTextFinder::found:
      SelectMatch();
      break;
    case CTextFinder::notFound:
      Tell(IDS_CANNOT_FIND);
      break;
    case CTextFinder::invalidRegex:
      Tell(IDS_REGEX_INVALID);
      break;
    case CTextFinder::tooComplex:
      Tell(IDS_REGEX_TOO_COMPLEX);
      break;
    // Neither outcome calls for a message: there was nothing to search, or the user stopped it.
    case CTextFinder::noFile:
    case CTextFinder::cancelled:
      break;
  }
}

void CFindCommand::Tell(UINT textId) const {
  CString message;
  if (LoadResourceString(textId, message)) AfxMessageBox(FillIn(message, {m_text}).c_str());
}

void CFindCommand::SayWrapped(bool wrapped, FindDirection direction) {
  HWND status = m_window.GetDlgItem(IDC_STATUS);
  if (wrapped) {
    m_said = LoadResourceString(direction == FindDirection::up ? IDS_FIND_WRAPPED_END
                                                               : IDS_FIND_WRAPPED_BEGINNING);
    CWnd::SetTextOf(status, m_said.c_str());
  } else if (!m_said.empty() && CWnd::TextOf(status) == m_said) {
    CWnd::SetTextOf(status, "");
  }
}

void CFindCommand::SelectMatch() {
  // The block starts at the match; a jump amount shorter than the match
  // shows part of it.
  const std::string& bytes = m_reader.ShownBytes();
  const size_t count = std::min<size_t>(m_finder.MatchLength(), bytes.size());
  // A match of no bytes, or an empty block, leaves nothing to select.
  if (count == 0) return;
  if (m_reader.Form() == BlockForm::hex) {
    // True from 4 GiB on, where the size no longer fits in 32 bits; the dump's columns depend on
    // it.
    const bool longOffsets = m_reader.FileSize() >> 32 != 0;
    // The end is exclusive, so the last byte's two hex digits are added: a match of 3 bytes ends 2
    // columns after the start of byte 2.
    m_display.Select(HexDumpColumnOf(0, longOffsets), HexDumpColumnOf(count - 1, longOffsets) + 2);
    return;
  }
  // The box counts in UTF-16 units.
  size_t units = 0;
  switch (m_reader.ShownEncoding()) {
    case BlockEncoding::utf16le:
    case BlockEncoding::utf16be:
      // Two bytes make one unit: a match of 10 bytes selects 5.
      units = count / 2;
      break;
    case BlockEncoding::utf8:
      // Bytes and units differ here: the euro sign is 3 bytes but one unit, a character above
      // U+FFFF 4 bytes and two units.
      units = WideLength(CString(bytes.data(), count));
      break;
    case BlockEncoding::ansi:
      units = WideLength(LegacyToUtf8(bytes.data(), count));
      break;
  }
  // The selection is held to the text on display, even if the count comes out longer.
  m_display.Select(0, std::min(units, WideLength(m_reader.m_displayText)));
}
