// CRecentFiles: the last 8 files opened, most recent first, listed in the
// viewer's File menu between "Split File..." and "Exit" as "&1 C:\Logs\app.log",
// and kept in the settings. Each file opened is also handed to the shell's
// recent documents, which the taskbar's jump list shows.
#pragma once

#include <windows.h>

#include <memory>

#include "CString.h"
#include "RecentList.h"
#include "WorkerThread.h"
#include "resource.h"

class CRecentFiles {
 public:
  static constexpr size_t capacity = ID_FILE_RECENT_LAST - ID_FILE_RECENT_FIRST + 1;

  CRecentFiles();
  // Waits for the shell to have taken the last file.
  ~CRecentFiles();
  CRecentFiles(const CRecentFiles&) = delete;
  CRecentFiles& operator=(const CRecentFiles&) = delete;

  // Once the window is up: the kept list, shown in its File menu.
  void Attach(HWND window);
  // A file just opened goes first.
  void Opened(const CString& fullPath);
  // A file that failed to open leaves the list.
  void Failed(const CString& fullPath);
  // Whether the command is one of the list's items.
  static bool IsItem(UINT id) { return id >= ID_FILE_RECENT_FIRST && id <= ID_FILE_RECENT_LAST; }
  // The path an item stands for, or empty.
  CString PathOf(UINT id) const;

 private:
  // The File menu's items between "Split File..." and "Exit" made anew.
  void ShowInMenu() const;

  HWND m_window = nullptr;
  RecentList m_files;
  // The shell takes about 20 ms a file under Wine (it writes a shortcut):
  // on a thread of its own, the file shows without waiting for it.
  std::unique_ptr<WorkerThread> m_shell;
};
