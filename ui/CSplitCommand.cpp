#include "CSplitCommand.h"

#include "CFile.h"
#include "CSplitDlg.h"
#include "CWinApp.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "UserMessageBox.h"
#include "resource.h"

// Holds the window's pushes for as long as it lives.
class CSplitCommand::Hold {
 public:
  explicit Hold(CSplitCommand& command) : m_command(command) {
    m_command.m_holdPushes = true;
    m_command.m_pulledInHold = false;
  }
  ~Hold() {
    m_command.m_holdPushes = false;
    m_command.FlushHeldPush();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  CSplitCommand& m_command;
};

CSplitCommand::CSplitCommand(CWnd& window, CBlockReader& reader, CLongJob& job,
                             const CLineCommand& lines)
    : m_window(window), m_reader(reader), m_job(job), m_lines(lines) {}

void CSplitCommand::Run() {
  // The size the split will copy, which the count must have got to.
  const uint64_t size = m_reader.FileSize();
  CSplitDlg dialog(&m_window, size, NameOf(m_reader.SourcePath()),
                   [this, size](uint64_t* lines) { return m_lines.CountedLines(size, lines); });
  if (!m_reader.IsOpen()) {
    AfxMessageBox(IDS_NO_FILE_TO_SPLIT);
    return;
  }
  if (dialog.DoModal() != IDOK) return;
  // A split that fails or is cancelled leaves the line empty, not telling of an earlier one.
  CWnd::SetTextOf(m_window.GetDlgItem(IDC_STATUS), "");
  // The pieces of the split and the first block after it reach the controls
  // in one push, at the end.
  Hold hold(*this);
  CFileSplitter splitter(*this);
  uint64_t lines = 0;
  if (m_lines.CountedLines(m_reader.FileSize(), &lines)) {
    splitter.SetLineCount(lines, m_reader.FileSize());
  }
  // The fields are taken in from the controls before the copy starts.
  class PullFirst final : public JobRunner {
   public:
    explicit PullFirst(CSplitCommand& command) : m_command(command) {}
    bool Run(const std::function<void(JobProgress&)>& work) override {
      if (m_command.LetsPull()) m_command.m_window.UpdateData(TRUE);
      return m_command.m_job.Run(work);
    }

   private:
    CSplitCommand& m_command;
  } runner(*this);
  m_job.Prepare(CLongJob::Kind::split, NameOf(m_reader.m_path), IDC_POSITION);
  const SplitResult result = splitter.Run(m_reader, dialog.m_options, runner);
  // Nothing was written: the view stays as it was.
  if (result == SplitResult::declined) return;
  // Closing the window stops a split without a word.
  if ((result == SplitResult::cancelled || result == SplitResult::shorter) &&
      !m_job.StoppedForClose()) {
    ShowStopped(splitter, result == SplitResult::shorter);
  }
  if (result == SplitResult::success) ShowWritten(splitter, dialog.m_options);
  // Not reached when a file error ended the split: the window then keeps
  // the last piece read.
  if (m_reader.IsOpen()) {
    m_reader.Rewind();
    m_reader.Next();
  }
}

bool CSplitCommand::LetsPull() {
  if (!m_holdPushes) return true;
  // The first pull takes what was typed but not yet set (the jump boxes),
  // which the push at the end would otherwise overwrite; it comes where an
  // unheld run would make it, so a run that reads nothing pulls nothing.
  if (m_pulledInHold) return false;
  m_pulledInHold = true;
  return true;
}

bool CSplitCommand::LetsPush() {
  if (!m_holdPushes) return true;
  m_pushHeld = true;
  return false;
}

void CSplitCommand::FlushHeldPush() {
  if (!m_pushHeld) return;
  m_pushHeld = false;
  m_window.UpdateData(FALSE);
}

void CSplitCommand::ShowMessage(UserMessage message) {
  FlushHeldPush();
  // The split it ends failed: so says the taskbar button while it is read.
  if (message == UserMessage::outputOpen) m_job.ShowError();
  ShowUserMessage(message);
}

bool CSplitCommand::ConfirmReplace(const CString& name, uint64_t others, const CString& folder) {
  FlushHeldPush();
  const CString text =
      others == 0   ? FillIn(LoadResourceString(IDS_REPLACE_ONE), {name, folder})
      : others == 1 ? FillIn(LoadResourceString(IDS_REPLACE_ONE_OTHER), {name, folder})
                    : FillIn(LoadResourceString(IDS_REPLACE_MANY), {name, Grouped(others), folder});
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool CSplitCommand::ConfirmManyFiles(uint64_t count, const CString& folder) {
  FlushHeldPush();
  const CString text = FillIn(LoadResourceString(IDS_MANY_FILES), {Grouped(count), folder});
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void CSplitCommand::ShowNamedMessage(UserMessage message, const CString& name) {
  FlushHeldPush();
  ShowUserMessage(message, name);
}

void CSplitCommand::BeginBusy() { AfxGetApp()->BeginWaitCursor(); }

// Also reached on the way out of a file error, before its box is shown.
void CSplitCommand::EndBusy() { AfxGetApp()->EndWaitCursor(); }

void CSplitCommand::ShowStopped(const CFileSplitter& splitter, bool shorter) {
  FlushHeldPush();
  const bool first = splitter.DeletedPartNumber() <= 1;
  if (!shorter) {
    const UINT id = first ? IDS_SPLIT_CANCELLED_FIRST : IDS_SPLIT_CANCELLED;
    AfxMessageBox(FillIn(LoadResourceString(id), {splitter.DeletedPart()}).c_str());
    return;
  }
  // Not the user's doing: so says the taskbar button while it is read.
  m_job.ShowError();
  const UINT id = first ? IDS_SPLIT_SHORTER_FIRST : IDS_SPLIT_SHORTER;
  AfxMessageBox(
      FillIn(LoadResourceString(id), {NameOf(m_reader.SourcePath()), splitter.DeletedPart()})
          .c_str());
}

void CSplitCommand::ShowWritten(const CFileSplitter& splitter, const SplitOptions& options) {
  const uint64_t count = splitter.PartsWritten();
  if (count == 0) return;
  const CString first = CFile::FullPathFor(options.OutputName(1).c_str());
  const CString folder = FolderOf(first);
  CString text;
  if (splitter.SourceGrew()) {
    // The parts are whole, but of the file as it was when the split started.
    const CString source = NameOf(m_reader.SourcePath());
    const CString copied = Grouped(splitter.SourceSize());
    text = count == 1 ? FillIn(LoadResourceString(IDS_ONE_PART_WRITTEN_GREW),
                               {folder, NameOf(first), source, copied})
                      : FillIn(LoadResourceString(IDS_PARTS_WRITTEN_GREW),
                               {Grouped(count), folder, NameOf(first),
                                NameOf(options.OutputName(count)), source, copied});
  } else {
    text = count == 1
               ? FillIn(LoadResourceString(IDS_ONE_PART_WRITTEN), {folder, NameOf(first)})
               : FillIn(LoadResourceString(IDS_PARTS_WRITTEN),
                        {Grouped(count), folder, NameOf(first), NameOf(options.OutputName(count))});
  }
  CWnd::SetTextOf(m_window.GetDlgItem(IDC_STATUS), text.c_str());
}
