// CLineCommand: the viewer's lines. Counts the open file's lines in the
// background from its opening, shows in "Current Line" the line of the block
// on display, and goes to a line asked for (Go to Line), waiting for the count
// as a long job that can be cancelled when it has not got there yet.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CBlockReader.h"
#include "CLongJob.h"
#include "CString.h"
#include "CWnd.h"
#include "LineCounter.h"

class CLineCommand {
 public:
  CLineCommand(CWnd& window, CBlockReader& reader, CLongJob& job);
  ~CLineCommand();
  CLineCommand(const CLineCommand&) = delete;
  CLineCommand& operator=(const CLineCommand&) = delete;

  // After every push of the reader's fields: a file just opened starts its
  // count, no file stops it, and "Current Line" follows the block on display.
  void FieldsPushed();
  // The file was closed without another being opened: its count stops.
  void FileClosed();
  // The open file changed on disk: grown, it is counted on from where the
  // count got to; replaced or shorter (restarted), it is counted again.
  void FileChanged(bool restarted);
  // Ctrl+G and View, Go to Line: asks for a line, then shows the block that
  // starts at its first byte.
  void GoToLine();

  // The open file's lines once its count has ended at exactly size bytes,
  // counted as a split by lines counts them (line feed bytes); false while it
  // counts, when it was not counted, or for a UTF-16 file.
  bool CountedLines(uint64_t size, uint64_t* lines) const;

  // For a benchmark: whether files opened from now on are counted at all.
  static void SetCounting(bool counting);

 private:
  // Starts the count of the file the reader has just opened.
  void StartCount();
  void StopCount();
  // "Current Line" as the count now stands, and the timer that follows it
  // while the count runs.
  void ShowLine();
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  void SetTimerRunning(bool running);
  // The line at start from a line known near it (the block shown before, the
  // end of a file counted whole) and the line feeds between them; false when
  // none is near, or the read fails.
  bool LineNear(uint64_t start, const LineCounter::Snapshot& now, uint64_t* line);
  bool LineFrom(uint64_t at, uint64_t lineAt, uint64_t start, uint64_t* line);
  // The box's texts, loaded once; the line count grouped, made again as it changes.
  const CString& Format(UINT id);
  const CString& TotalText(uint64_t lines);
  // Waits, as a long job, for the count to know where line starts; false
  // when the wait was cancelled.
  bool AwaitLine(uint64_t line);

  CWnd& m_window;
  CBlockReader& m_reader;
  CLongJob& m_job;
  std::unique_ptr<LineCounter> m_counter;  // of the file open, while it is counted
  bool m_counting = false;                 // a count was started for the file open
  uint64_t m_countedOpen = 0;              // the reader's open count when it started
  HWND m_timerWindow = nullptr;            // the window the timer runs on, if any
  // The line of the block shown last, kept for the offset it is of.
  uint64_t m_lineOffset = UINT64_MAX;
  uint64_t m_line = 0;
  LineUnits m_units = LineUnits::bytes;
  std::vector<char> m_between;  // the bytes LineNear reads, kept for the next time
  CString m_formats[3];         // IDS_LINE_OF, IDS_LINE_COUNTING, IDS_LINE_NOT_COUNTED
  uint64_t m_total = 0;
  CString m_totalText;
  HWND m_box = nullptr;  // "Current Line", of the window m_boxOwner
  HWND m_boxOwner = nullptr;
  CString m_shown;  // the box's text, so that an unchanged one is not set again
  CString m_typed;  // the Go to Line box's last text
};
