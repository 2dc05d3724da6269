#include "COpenFileChooser.h"

#include "CFileDialog.h"
#include "KeptSettings.h"
#include "PathParts.h"

namespace {

const char kFilter[] =
    "Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat|Batch Files (*.bat)|*.bat|"
    "Log Files (*.log)|*.log|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
constexpr int kFilters = 6;

// Hide the read-only box, the folder must exist, prompt on overwrite (which
// the platform applies to save dialogs only). A missing file in an existing
// folder comes back like any other name.
constexpr DWORD kFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

constexpr char kSection[] = "Open";

}  // namespace

void COpenFileChooser::Load() {
  m_folder = KeptSettings::ReadText(kSection, "Folder");
  m_filter = KeptSettings::ReadNumber(kSection, "Filter", 1, kFilters, 1);
}

bool COpenFileChooser::Choose(CWnd& owner, CString* path) {
  CFileDialog dialog(TRUE, ".txt", "", kFlags, kFilter, &owner);
  dialog.SetInitialFolder(m_folder);
  dialog.m_ofn.nFilterIndex = static_cast<DWORD>(m_filter);
  if (dialog.DoModal() != IDOK) return false;
  const int chosen = static_cast<int>(dialog.m_ofn.nFilterIndex);
  if (chosen != m_filter && chosen >= 1 && chosen <= kFilters) {
    m_filter = chosen;
    KeptSettings::WriteNumber(kSection, "Filter", m_filter);
  }
  *path = dialog.GetPathName();
  return true;
}

void COpenFileChooser::Opened(const CString& fullPath) {
  const CString folder = FolderOrRoot(fullPath);
  if (folder.empty() || folder == m_folder) return;
  m_folder = folder;
  KeptSettings::WriteText(kSection, "Folder", m_folder);
}
