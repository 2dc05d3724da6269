/*
 * Records where each anchored control stood and how large the client area was at opening, then
 * shifts or stretches the controls by how far that area has grown since. Attach has to run first:
 * until then Arrange and LimitSize do nothing. Arrange works out the new rectangles before it
 * moves a window, so the same list serves both the batch and the fallback.
 */
#include "CAnchorLayout.h"

#include "CWnd.h"

void CAnchorLayout::Attach(HWND dialog, std::initializer_list<Rule> rules) {
  m_dialog = dialog;
  RECT client{};
  ::GetClientRect(dialog, &client);
  m_client = {client.right, client.bottom};
  RECT window{};
  ::GetWindowRect(dialog, &window);
  m_smallest = {window.right - window.left, window.bottom - window.top};
  m_placed.clear();
  for (const Rule& rule : rules) {
    // A rule whose control does not exist at this moment is dropped until the next Attach.
    if (HWND control = ::GetDlgItem(dialog, rule.id)) {
      m_placed.push_back({rule, CWnd::PlaceInParent(control)});
    }
  }
}

void CAnchorLayout::Arrange() const {
  if (m_dialog == nullptr || ::IsIconic(m_dialog)) return;
  RECT client{};
  ::GetClientRect(m_dialog, &client);
  // Never below the opening size, where the controls would overlap.
  const LONG dx = client.right > m_client.cx ? client.right - m_client.cx : 0;
  const LONG dy = client.bottom > m_client.cy ? client.bottom - m_client.cy : 0;
  struct Move {
    HWND control;
    RECT place;
  };
  std::vector<Move> moves;
  for (const Placed& placed : m_placed) {
    HWND control = ::GetDlgItem(m_dialog, placed.rule.id);
    if (control == nullptr) continue;
    // Starts from the opening place, not the present one, so repeated calls do not add up. With dx
    // 60, a control spanning 10 to 90 goes to 70 to 150 under moveRight, or 10 to 150 under
    // growRight.
    RECT place = placed.place;
    const unsigned anchors = placed.rule.anchors;
    if (anchors & moveRight) ::OffsetRect(&place, dx, 0);
    if (anchors & moveDown) ::OffsetRect(&place, 0, dy);
    if (anchors & growRight) place.right += dx;
    if (anchors & growDown) place.bottom += dy;
    moves.push_back({control, place});
  }
  constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // All at once, so that the window is repainted once; one by one when the
  // system cannot take them together.
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
  for (const Move& move : moves) {
    if (batch == nullptr) break;
    batch = ::DeferWindowPos(batch, move.control, nullptr, move.place.left, move.place.top,
                             move.place.right - move.place.left, move.place.bottom - move.place.top,
                             flags);
  }
  if (batch == nullptr || !::EndDeferWindowPos(batch)) {
    for (const Move& move : moves) {
      ::SetWindowPos(move.control, nullptr, move.place.left, move.place.top,
                     move.place.right - move.place.left, move.place.bottom - move.place.top, flags);
    }
  }
  // Controls that moved leave their old places to be painted over.
  ::InvalidateRect(m_dialog, nullptr, TRUE);
}

void CAnchorLayout::LimitSize(MINMAXINFO* info) const {
  if (m_dialog == nullptr) return;
  // The track size counts the whole window, frame included, hence m_smallest and not m_client.
  info->ptMinTrackSize.x = m_smallest.cx;
  info->ptMinTrackSize.y = m_smallest.cy;
}
