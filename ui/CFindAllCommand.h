// CFindAllCommand: the Find dialog's "Find All". Searches the whole open file
// (up to its size at the start) as a long job, lists every matching line in
// the window "Find Results", shows the row the user picks there as the block
// that starts at its line, with the match selected, and saves the matching
// lines to a file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CBlockReader.h"
#include "CDisplayBox.h"
#include "CFile.h"
#include "CFindResultsDlg.h"
#include "CLongJob.h"
#include "CMatchedLines.h"
#include "CWnd.h"
#include "LineSearch.h"

class CFindAllCommand {
 public:
  CFindAllCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display, CLongJob& job);
  CFindAllCommand(const CFindAllCommand&) = delete;
  CFindAllCommand& operator=(const CFindAllCommand&) = delete;

  // Looks for query through the file and fills the results window, opening it.
  // An expression that does not compile, or that the engine gives up on, is
  // said so and leaves the window as it was.
  void Run(const FindQuery& query);
  // The row the results window chose, shown in the viewer.
  void ShowChosen();
  // Asks for a file and writes the matching lines to it.
  void SaveLines();
  // The file shown is closed: the results go with it, and their handle.
  void FileClosed();

  // The results window.
  const CFindResultsDlg& ResultsWindow() const { return m_resultsWindow; }

 private:
  // What one search found, and the handle its rows are read through.
  struct Results {
    CFile file;
    FileMark mark = FileMark::none;
    uint64_t end = 0;
    uint64_t openCount = 0;  // the reader's, so that rows never show in another file
    std::unique_ptr<LineSearch> search;
    std::vector<FindAllRow> rows;
    std::unique_ptr<CMatchedLines> lines;
  };

  // The match of the row selected in the block on display, when it lies there.
  void SelectMatch(uint64_t blockStart, const LineMatch& match);

  CWnd& m_window;
  CBlockReader& m_reader;
  CDisplayBox& m_display;
  CLongJob& m_job;
  std::unique_ptr<Results> m_results;
  CFindResultsDlg m_resultsWindow{m_window};
};
