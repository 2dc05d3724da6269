#include "CLiveFileCommand.h"

#include <string>

#include "CFile.h"
#include "CFileException.h"
#include "FillIn.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

CLiveFileCommand::CLiveFileCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display,
                                   CLongJob& job)
    : m_window(window), m_reader(reader), m_display(display), m_job(job) {}

void CLiveFileCommand::Start() {
  // Change notices are not enough: Windows reports an append only once the
  // cache is flushed. A check costs two calls to the system.
  ::SetTimer(m_window.m_hWnd, timerId, checkMilliseconds, nullptr);
}

void CLiveFileCommand::Opened() {
  Unfollow();
  m_failed = false;
  if (m_reader.IsOpen()) Watch();
}

void CLiveFileCommand::Watch() {
  m_watch.Start(m_reader.SourceIdentity(), m_reader.FileSize());
  m_watchedOpen = m_reader.OpenCount();
}

void CLiveFileCommand::Check() {
  if (m_checking || m_failed || !m_reader.IsOpen() || m_job.Busy()) return;
  m_checking = true;
  try {
    CheckNow();
  } catch (const CFileException& error) {
    // Told once, not twice a second.
    m_failed = true;
    ReportFileException(error);
  }
  m_checking = false;
}

void CLiveFileCommand::CheckNow() {
  // A file opened some other way than through Opened: checked from the next time on.
  if (m_reader.OpenCount() != m_watchedOpen) {
    Watch();
    return;
  }
  const uint64_t size = m_reader.CurrentSize();
  const FileChange change = m_watch.Check(size, LookAtName(size), m_reader.ShownBlockEnd());
  const bool grown = change == FileChange::grown;
  if (m_onLengthChange &&
      (grown || change == FileChange::trimmed || change == FileChange::shorter)) {
    m_onLengthChange(!grown);
  }
  switch (change) {
    case FileChange::unchanged:
      return;
    case FileChange::grown:
      if (m_following) {
        ShowEnd();
      } else {
        ShowSize(size);
      }
      return;
    case FileChange::trimmed:
      ShowSize(size);
      return;
    case FileChange::shorter:
      if (m_following) {
        ShowEnd();
        Say(IDS_LIVE_SHORTER_FOLLOWING);
      } else {
        m_reader.ShowFirstBlock();
        Say(IDS_LIVE_SHORTER);
      }
      return;
    case FileChange::replaced:
    case FileChange::reappeared:
      Replace();
      return;
    case FileChange::deleted:
      Say(IDS_LIVE_DELETED);
      return;
  }
}

FileWatch::NameSeen CLiveFileCommand::LookAtName(uint64_t size) {
  constexpr int kIdentityEvery = 4;
  if (++m_lengthOnlyChecks < kIdentityEvery) {
    // A long path would want the system's \\?\ form: it is always asked in full.
    const std::wstring name = Wide(m_reader.SourcePath());
    WIN32_FILE_ATTRIBUTE_DATA seen;
    if (name.size() < MAX_PATH &&
        ::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &seen) &&
        !(seen.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (uint64_t{seen.nFileSizeHigh} << 32 | seen.nFileSizeLow) == size) {
      return {true, m_watch.Identity()};
    }
  }
  m_lengthOnlyChecks = 0;
  FileWatch::NameSeen name;
  name.opens = CFile::IdentityOf(m_reader.SourcePath().c_str(), &name.identity);
  return name;
}

void CLiveFileCommand::Replace() {
  // A name that does not open yet (its writer may still hold it alone) is
  // tried again at the next check: the watch still knows the old file.
  if (!m_reader.Reopen()) return;
  Watch();
  if (m_following) ShowEnd();
  Say(IDS_LIVE_REPLACED);
}

void CLiveFileCommand::ShowEnd() {
  m_reader.ShowLastBlock();
  // The last line in view; the box keeps its caret and selection.
  const HWND box = m_display.Handle();
  const LRESULT lines = ::SendMessageW(box, EM_GETLINECOUNT, 0, 0);
  ::SendMessageW(box, EM_LINESCROLL, 0, lines);
}

void CLiveFileCommand::ShowSize(uint64_t size) {
  // Only the size box: a push would set the display box again, and lose
  // where the user scrolled it.
  m_reader.TakeSize(size);
  CWnd::SetTextOf(m_window.GetDlgItem(IDC_FILESIZE), std::to_string(size).c_str());
}

void CLiveFileCommand::Say(UINT textId) {
  CWnd::SetTextOf(m_window.GetDlgItem(IDC_STATUS),
                  FillIn(LoadResourceString(textId), {NameOf(m_reader.SourcePath())}).c_str());
}

void CLiveFileCommand::FollowAsBox() {
  SetFollowing(::IsDlgButtonChecked(m_window.m_hWnd, IDC_FOLLOW) == BST_CHECKED);
  if (m_following && m_reader.IsOpen()) ShowEnd();
}

void CLiveFileCommand::Reload() {
  if (!m_reader.IsOpen()) return;
  const uint64_t serial = m_reader.ShownBlockSerial();
  m_failed = false;
  CheckNow();
  // A check that showed nothing (or only the size): the block read again.
  if (m_reader.ShownBlockSerial() != serial) return;
  if (m_following) {
    ShowEnd();
  } else {
    m_reader.Reload();
  }
}

void CLiveFileCommand::Unfollow() { SetFollowing(false); }

void CLiveFileCommand::SetFollowing(bool following) {
  m_following = following;
  ::CheckDlgButton(m_window.m_hWnd, IDC_FOLLOW, following ? BST_CHECKED : BST_UNCHECKED);
  ::CheckMenuItem(::GetMenu(m_window.m_hWnd), ID_VIEW_FOLLOW,
                  MF_BYCOMMAND | (following ? MF_CHECKED : MF_UNCHECKED));
}
