#include "CRecentFiles.h"

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "WideText.h"

namespace {

// The menu shows an & as the next letter's underline: one in a path is doubled.
CString MenuText(size_t number, const CString& path) {
  CString text = "&" + std::to_string(number) + " ";
  for (char c : path) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

// The File menu: the bar's first title.
HMENU FileMenu(HWND window) { return ::GetSubMenu(::GetMenu(window), 0); }

int PositionOf(HMENU menu, UINT id) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (::GetMenuItemID(menu, i) == id) return i;
  }
  return -1;
}

}  // namespace

CRecentFiles::CRecentFiles()
    : m_files("Recent Files", "File", capacity, RecentList::Compare::ignoringCase) {}

CRecentFiles::~CRecentFiles() = default;

void CRecentFiles::Attach(HWND window) {
  m_window = window;
  m_files.Load();
  ShowInMenu();
}

void CRecentFiles::Opened(const CString& fullPath) {
  m_files.Add(fullPath);
  ShowInMenu();
  // One at a time: the previous one is long done by the time a user opens another.
  m_shell.reset();
  m_shell = std::make_unique<WorkerThread>(
      [path = Wide(fullPath)] {
        // The shell's calls want COM on the thread that makes them.
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ::SHAddToRecentDocs(SHARD_PATHW, path.c_str());
        if (SUCCEEDED(com)) ::CoUninitialize();
      },
      ThreadPriority::belowNormal);
}

void CRecentFiles::Failed(const CString& fullPath) {
  if (m_files.Remove(fullPath)) ShowInMenu();
}

CString CRecentFiles::PathOf(UINT id) const {
  const size_t index = id - ID_FILE_RECENT_FIRST;
  return IsItem(id) && index < m_files.Items().size() ? m_files.Items()[index] : CString();
}

void CRecentFiles::ShowInMenu() const {
  HMENU menu = FileMenu(m_window);
  if (menu == nullptr) return;
  // Split's separator stays; the list and the separator after it go, then come back.
  const int first = PositionOf(menu, IDC_SPLIT) + 2;
  const int exit = PositionOf(menu, IDCANCEL);
  if (first < 2 || exit < first) return;
  for (int i = exit - 1; i >= first; --i) ::DeleteMenu(menu, i, MF_BYPOSITION);
  const std::vector<CString>& files = m_files.Items();
  for (size_t i = 0; i < files.size(); ++i) {
    ::InsertMenuW(menu, static_cast<UINT>(first + i), MF_BYPOSITION | MF_STRING,
                  ID_FILE_RECENT_FIRST + i, Wide(MenuText(i + 1, files[i])).c_str());
  }
  if (!files.empty()) {
    ::InsertMenuW(menu, static_cast<UINT>(first + files.size()), MF_BYPOSITION | MF_SEPARATOR, 0,
                  nullptr);
  }
}
