// CFindCommand: the viewer's Find. Asks for the text, whether its case must
// match, whether it is a regular expression, which way to look and whether to
// go on from the other end; looks for it in the open file, as a long job that
// can be cancelled, and shows the match selected in the display box, or says
// that it is not there. The status line says when a match was found only by
// going on from the other end.
#pragma once

#include <functional>
#include <utility>

#include "CBlockReader.h"
#include "CDisplayBox.h"
#include "CLongJob.h"
#include "CString.h"
#include "CTextFinder.h"
#include "CWnd.h"
#include "LineSearch.h"
#include "RecentList.h"

class CFindCommand {
 public:
  CFindCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display, CLongJob& job);
  CFindCommand(const CFindCommand&) = delete;
  CFindCommand& operator=(const CFindCommand&) = delete;

  // Once the window is up: the dialog's choices and texts as last kept.
  void LoadSettings();
  // Ctrl+F and the system menu's entry: asks, then looks the way chosen, or
  // hands "Find All" to its handler.
  void Ask();
  void OnFindAll(std::function<void(const FindQuery&)> handler) { m_findAll = std::move(handler); }
  // F3: the last text again, the way last chosen; asks when there is none yet.
  void FindNext();
  // Shift+F3: the last text again, the other way; asks when there is none yet.
  void FindPrevious();

 private:
  // The way the dialog was last told to look.
  FindDirection Chosen() const { return m_up ? FindDirection::up : FindDirection::down; }
  FindDirection Other() const { return m_up ? FindDirection::down : FindDirection::up; }
  // The last text again, that way; asks when there is none yet.
  void Repeat(FindDirection direction);
  void Run(FindDirection direction);
  // The match as the display box shows it, selected.
  void SelectMatch();
  // The message of the string table's textId about the text, with the
  // exclamation icon.
  void Tell(UINT textId) const;
  // After a search that ran to its end: the status line says whether it went
  // on from the other end. Only Find's own text is cleared: another
  // command's (a live file's) stays.
  void SayWrapped(bool wrapped, FindDirection direction);

  CWnd& m_window;
  CBlockReader& m_reader;
  CDisplayBox& m_display;
  CLongJob& m_job;
  CTextFinder m_finder;
  // The dialog's choices kept, as it was last closed with them.
  void KeepChoices() const;

  // What the dialog was last closed with; the choices are kept between runs,
  // the text only in the list of texts.
  CString m_text;
  bool m_matchCase = false;
  bool m_regex = false;
  bool m_wrap = false;
  bool m_up = false;
  RecentList m_texts;  // the last texts searched for, offered in "Find what"
  CString m_said;      // what Find last put on the status line
  std::function<void(const FindQuery&)> m_findAll;
};
