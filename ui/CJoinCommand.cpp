#include "CJoinCommand.h"

#include <string>

#include "CFileDialog.h"
#include "CFileJoiner.h"
#include "FillIn.h"
#include "JoinSet.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

// Any part of a set, or its checksum list.
const char kChooseFilter[] = "All Files (*.*)|*.*|Checksum Lists (*.sha256)|*.sha256||";
const char kSaveFilter[] = "All Files (*.*)|*.*||";

// Why the set cannot be joined, or empty when it can.
CString ProblemOf(const JoinSet& set) {
  switch (set.problem) {
    case JoinSet::Problem::none:
      break;
    case JoinSet::Problem::unreadableList:
      return FillIn(LoadResourceString(IDS_JOIN_BAD_LIST),
                    {set.problemName, std::to_string(set.problemLine)});
    case JoinSet::Problem::onlyPart:
      return FillIn(LoadResourceString(IDS_JOIN_ONLY_PART), {set.problemName});
  }
  return {};
}

// What the success box says: how many parts, and whether they were checked.
CString JoinedText(const JoinSet& set, uint64_t parts, const CString& output) {
  const bool checked = !set.hashes.empty();
  if (parts == 1) {
    return FillIn(LoadResourceString(checked ? IDS_JOINED_ONE_CHECKED : IDS_JOINED_ONE), {output});
  }
  return FillIn(LoadResourceString(checked ? IDS_JOINED_CHECKED : IDS_JOINED),
                {Grouped(parts), output});
}

}  // namespace

CJoinCommand::CJoinCommand(CWnd& window, CLongJob& job) : m_window(window), m_job(job) {}

void CJoinCommand::Run() {
  // Neither dialog moves the current folder, where a split writes its parts.
  const std::wstring title = Wide(LoadResourceString(IDS_JOIN_TITLE));
  CFileDialog choose(TRUE, nullptr, "",
                     OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR,
                     kChooseFilter, &m_window);
  choose.m_ofn.lpstrTitle = title.c_str();
  if (choose.DoModal() != IDOK) return;
  JoinSet set = FindJoinSet(choose.GetPathName());
  const CString problem = ProblemOf(set);
  if (!problem.empty()) {
    AfxMessageBox(problem.c_str());
    return;
  }
  // Parts found by name that all begin with one line may be a split's that
  // repeated its header line, or a log's that happen to: only the user knows.
  // The first part is looked at here; the others, maybe thousands, in a job.
  const std::string firstLine =
      set.hashes.empty() && set.parts.size() > 1 ? FirstLineOf(set.parts.front()) : std::string();
  if (!firstLine.empty()) {
    bool alike = false;
    m_job.Prepare(CLongJob::Kind::join, set.defaultName);
    // Cancelled: nothing more.
    if (!m_job.Run([&](JobProgress& progress) {
          alike = LaterPartsBeginWith(set.parts, firstLine, progress);
        })) {
      return;
    }
    if (alike && AfxMessageBox(IDS_JOIN_STRIP_HEADER, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      set.headerBytes = static_cast<uint32_t>(firstLine.size());
    }
  }

  const std::wstring saveTitle = Wide(LoadResourceString(IDS_JOIN_SAVE_TITLE));
  const std::wstring folder = Wide(set.folder);
  CFileDialog save(FALSE, nullptr, set.defaultName.c_str(),
                   OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                   kSaveFilter, &m_window);
  save.m_ofn.lpstrTitle = saveTitle.c_str();
  if (!folder.empty()) save.m_ofn.lpstrInitialDir = folder.c_str();
  if (save.DoModal() != IDOK) return;
  const CString output = save.GetPathName();

  m_job.Prepare(CLongJob::Kind::join, NameOf(output));
  CFileJoiner joiner;
  // A file error ends the command here, with the framework's box.
  const JoinOutcome outcome = joiner.Join(set, output, m_job);
  switch (outcome.kind) {
    case JoinOutcome::Kind::joined:
      AfxMessageBox(JoinedText(set, outcome.parts, output).c_str(), MB_OK | MB_ICONINFORMATION);
      break;
    case JoinOutcome::Kind::cancelled:
      break;
    case JoinOutcome::Kind::missingPart:
      m_job.ShowError();
      AfxMessageBox(FillIn(LoadResourceString(IDS_JOIN_MISSING), {outcome.name}).c_str());
      break;
    case JoinOutcome::Kind::damagedPart:
      m_job.ShowError();
      // Without a list, only a header that went after the question does it.
      AfxMessageBox(
          FillIn(LoadResourceString(set.hashes.empty() ? IDS_JOIN_HEADER_GONE : IDS_JOIN_DAMAGED),
                 {outcome.name})
              .c_str());
      break;
    case JoinOutcome::Kind::outputIsPart:
      AfxMessageBox(IDS_JOIN_INTO_PART);
      break;
  }
}
