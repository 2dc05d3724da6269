// CSplitCommand: the viewer's "Split File". Asks for the options, splits the
// open file as a long job, asks before it replaces files or writes very many,
// and tells what it wrote on the line under the buttons, or why it stopped.
// While it runs, the window's pushes are held: see LetsPull and LetsPush.
#pragma once

#include "CBlockReader.h"
#include "CFileSplitter.h"
#include "CLineCommand.h"
#include "CLongJob.h"
#include "CWnd.h"
#include "SplitterOwner.h"

class CSplitCommand : private SplitterOwner {
 public:
  // window: the viewer, whose fields the reader's pulls and pushes exchange;
  // lines: its line count, which a split by lines takes instead of counting.
  CSplitCommand(CWnd& window, CBlockReader& reader, CLongJob& job, const CLineCommand& lines);
  CSplitCommand(const CSplitCommand&) = delete;
  CSplitCommand& operator=(const CSplitCommand&) = delete;

  // "Split File": asks for the options, splits, and shows the first block again.
  void Run();

  // The window's side of the reader's pulls and pushes, which go through
  // these: true when the window is to exchange its fields now. Nothing is
  // repainted until a split ends, so during one the pushes are held back and
  // only the first pull reads the controls, before the copy starts on the
  // job's thread, which must not touch them: nothing can change them during
  // the command, so every later pull would read back the fields as they
  // stand. The push last held is done before anything can be seen: at a
  // message box, and when the split ends, also on the way out of a file
  // error before its box is shown. LetsPush is also called on the job's thread.
  bool LetsPull();
  bool LetsPush();
  bool PushesHeld() const { return m_holdPushes; }
  // Does the push last held, before a box repaints the window behind it.
  void FlushHeldPush();

 private:
  class Hold;

  void ShowMessage(UserMessage message) override;
  bool ConfirmReplace(const CString& name, uint64_t others, const CString& folder) override;
  bool ConfirmManyFiles(uint64_t count, const CString& folder) override;
  void ShowNamedMessage(UserMessage message, const CString& name) override;
  void BeginBusy() override;
  void EndBusy() override;

  // The split's own message after Cancel, or after the source came to its
  // end early (shorter), naming the part it deleted.
  void ShowStopped(const CFileSplitter& splitter, bool shorter);
  // The line under the buttons: what the split wrote, and whether the source
  // grew meanwhile.
  void ShowWritten(const CFileSplitter& splitter, const SplitOptions& options);

  CWnd& m_window;
  CBlockReader& m_reader;
  CLongJob& m_job;
  const CLineCommand& m_lines;
  bool m_holdPushes = false;
  bool m_pushHeld = false;
  bool m_pulledInHold = false;
};
