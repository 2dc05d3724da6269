/*
 * Moves the viewer's four view choices and its window placement to and from the application
 * profile. The choices go through m_kept, which Load fills and Keep compares against, so Load has
 * to come first: otherwise turning off a choice stored as on would match the initial false and
 * never be written. The placement has no such copy and is checked afresh at each restore.
 */
#include "CViewerSettings.h"

#include <cstring>
#include <vector>

#include "CWinApp.h"
#include "KeptSettings.h"

namespace {

constexpr char kSection[] = "Viewer";
constexpr char kPlacement[] = "Placement";

}  // namespace

const ViewChoices& CViewerSettings::Load() {
  using KeptSettings::ReadFlag;
  m_kept.hex = ReadFlag(kSection, "Hex", false);
  m_kept.wrap = ReadFlag(kSection, "Wrap", false);
  m_kept.follow = ReadFlag(kSection, "FollowTail", false);
  m_kept.fixedFont = ReadFlag(kSection, "FixedWidthFont", false);
  return m_kept;
}

void CViewerSettings::Keep(const char* entry, bool* kept, bool on) {
  if (*kept == on) return;
  *kept = on;
  KeptSettings::WriteFlag(kSection, entry, on);
}

bool CViewerSettings::RestorePlacement(HWND window) {
  std::vector<BYTE> data;
  if (!AfxGetApp()->GetProfileBinary(kSection, kPlacement, &data)) return false;
  WINDOWPLACEMENT placement{};
  // Stored data of another size cannot be a WINDOWPLACEMENT of this build, so it is refused before
  // the copy.
  if (data.size() != sizeof placement) return false;
  std::memcpy(&placement, data.data(), sizeof placement);
  const RECT& normal = placement.rcNormalPosition;
  if (placement.length != sizeof placement || normal.right <= normal.left ||
      normal.bottom <= normal.top) {
    return false;
  }
  // A monitor unplugged since, or a changed layout, would put it out of sight.
  if (::MonitorFromRect(&normal, MONITOR_DEFAULTTONULL) == nullptr) return false;
  // Hidden, it is shown as the dialog shows itself; maximised, it is shown now.
  placement.showCmd = placement.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_HIDE;
  // Only the normal rectangle and the maximised state are taken over from the stored data.
  placement.flags = 0;
  placement.ptMinPosition = {-1, -1};
  placement.ptMaxPosition = {-1, -1};
  return ::SetWindowPlacement(window, &placement) != FALSE;
}

void CViewerSettings::KeepPlacement(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(window, &placement)) return;
  // Never kept minimised: as it would be restored.
  const bool maximised = placement.showCmd == SW_SHOWMAXIMIZED ||
                         (::IsIconic(window) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  // A window minimised from maximised reports a minimised showCmd, but its WPF_RESTORETOMAXIMIZED
  // flag makes it kept as maximised.
  placement.showCmd = maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  AfxGetApp()->WriteProfileBinary(kSection, kPlacement, &placement, sizeof placement);
}
