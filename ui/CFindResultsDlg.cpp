/*
 * Shows search results in a list that stores no text: it is told how many rows there are and asks
 * for each cell through OnNotify when it draws it. Show stores the row functions first, then
 * creates the window or refills the open one, and both ways end in FillList. Choosing a row or
 * saving goes through Forward, which sends the viewer a command; the viewer reads the row from
 * Chosen.
 */
#include "CFindResultsDlg.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>

#include "LocaleNumber.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

// Doubles as the subitem index in OnNotify, so the order must match the columns array in
// OnInitDialog.
enum Column { lineColumn, positionColumn, textColumn };

// GetKeyState sets the high bit while the key is down, which makes the result negative.
bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

// Puts text on the clipboard as Unicode text; false when the clipboard is held.
bool ToClipboard(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  // Room for the terminating null, which CF_UNICODETEXT requires: "ab" takes 3 units, 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool done = false;
  if (memory != nullptr) {
    if (void* target = ::GlobalLock(memory)) {
      std::memcpy(target, text.c_str(), bytes);
      ::GlobalUnlock(memory);
      done = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    // Once SetClipboardData succeeds the system owns the memory, so it is freed here only on
    // failure.
    if (!done) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return done;
}

}  // namespace

CFindResultsDlg::CFindResultsDlg(CWnd& viewer) : CDialog(IDD_FIND_RESULTS), m_viewer(viewer) {}

const MessageMap* CFindResultsDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Raw<&CFindResultsDlg::OnNotify>(WM_NOTIFY),
      Map::Command<&CFindResultsDlg::OnSaveLines>(IDC_SAVE_LINES),
      Map::Raw<&CFindResultsDlg::OnSize>(WM_SIZE),
      Map::Raw<&CFindResultsDlg::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

bool CFindResultsDlg::Show(Rows rows, const CString& countLine) {
  // Stored before Create, because OnInitDialog already fills the list from these members.
  m_rows = std::move(rows);
  m_countLine = countLine;
  // A row number from the previous results means nothing in the new ones.
  m_chosen = -1;
  if (m_hWnd == nullptr) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
    if (!Create(&m_viewer)) return false;
  } else {
    FillList();
  }
  ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  ::SetActiveWindow(m_hWnd);
  ::SetFocus(m_list);
  return true;
}

void CFindResultsDlg::Close() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
  // The rows go after the window, since the list may ask for cells through them until it is
  // destroyed.
  m_rows = Rows();
  m_list = nullptr;
}

BOOL CFindResultsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list = GetDlgItem(IDC_RESULTS_LIST);
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT);
  // Widths in dialog units, so that they follow the font as the template does.
  RECT widths{40, 0, 60, 0};
  ::MapDialogRect(m_hWnd, &widths);
  const RECT list = CWnd::PlaceInParent(m_list);
  // The text column gets the width the other two leave, less room for a vertical scroll bar, so
  // that the columns fit without scrolling sideways.
  const int textWidth =
      (list.right - list.left) - widths.left - widths.right - ::GetSystemMetrics(SM_CXVSCROLL) - 4;
  const struct {
    UINT title;
    int width;
    int format;
  } columns[] = {{IDS_COLUMN_LINE, widths.left, LVCFMT_RIGHT},
                 {IDS_COLUMN_POSITION, widths.right, LVCFMT_RIGHT},
                 {IDS_COLUMN_TEXT, textWidth, LVCFMT_LEFT}};
  int index = 0;
  for (const auto& column : columns) {
    std::wstring title = Wide(LoadResourceString(column.title));
    LVCOLUMNW entry{};
    entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    entry.fmt = column.format;
    entry.cx = column.width;
    entry.pszText = &title[0];
    ::SendMessageW(m_list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&entry));
  }
  using A = CAnchorLayout;
  m_layout.Attach(m_hWnd, {
                              {IDC_RESULTS_LIST, A::growRight | A::growDown},
                              {IDC_RESULTS_LINE, A::moveDown | A::growRight},
                              {IDC_SAVE_LINES, A::moveDown | A::moveRight},
                              {IDCANCEL, A::moveDown | A::moveRight},
                          });
  FillList();
  return TRUE;
}

void CFindResultsDlg::FillList() {
  CWnd::SetTextOf(GetDlgItem(IDC_RESULTS_LINE), m_countLine.c_str());
  ::EnableWindow(GetDlgItem(IDC_SAVE_LINES), m_rows.count > 0 ? TRUE : FALSE);
  // Index -1 means every item: the old selection is cleared before the count changes, so that it
  // does not carry over to new rows.
  ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // Only the count is handed over; the cells are asked for later with LVN_GETDISPINFOW.
  ListView_SetItemCountEx(m_list, static_cast<int>(m_rows.count), 0);
  if (m_rows.count > 0) {
    ListView_SetItemState(m_list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(m_list, 0, FALSE);
  }
  ::InvalidateRect(m_list, nullptr, TRUE);
}

LRESULT CFindResultsDlg::OnNotify(WPARAM, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Until OnInitDialog has set m_list, notices go to the default handling as well.
  if (header->hwndFrom != m_list || m_list == nullptr) return Default();
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      const size_t row = static_cast<size_t>(info->item.iItem);
      // The bounds check also keeps the row functions, which are empty when there are no rows,
      // from being called.
      if (!(info->item.mask & LVIF_TEXT) || row >= m_rows.count) return 0;
      switch (info->item.iSubItem) {
        case lineColumn:
          m_cell = Wide(Grouped(m_rows.line(row)));
          break;
        case positionColumn:
          m_cell = Wide(Grouped(m_rows.offset(row)));
          break;
        default:
          m_cell = Wide(m_rows.text(row));
          break;
      }
      // The list reads the text through this pointer after the handler has returned, so it must
      // point into a member and not a local string.
      info->item.pszText = &m_cell[0];
      return 0;
    }
    case NM_DBLCLK: {
      const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
      // A double click below the last row reports item -1.
      if (activate->iItem >= 0) Choose(activate->iItem);
      return 0;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
      // Alt is ruled out because AltGr arrives as Ctrl+Alt and may be typing a character.
      if (key->wVKey == 'C' && KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) CopySelected();
      return 0;
    }
    default:
      return Default();
  }
}

void CFindResultsDlg::OnOK() {
  if (::GetFocus() != m_list) return;
  const int focused = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
  if (focused >= 0) Choose(focused);
}

// A modeless dialog has to be destroyed; EndDialog would only hide it.
void CFindResultsDlg::OnCancel() { Close(); }

void CFindResultsDlg::OnSaveLines() { Forward(IDC_SAVE_LINES); }

void CFindResultsDlg::Choose(int row) {
  // Set before the command is sent: SendMessage returns only after the viewer has handled it, and
  // the handler needs the row by then.
  m_chosen = row;
  Forward(IDC_RESULTS_LIST);
}

void CFindResultsDlg::Forward(int id) {
  if (!::IsWindowEnabled(m_viewer.m_hWnd)) {
    ::MessageBeep(MB_OK);
    return;
  }
  // Through the viewer's procedure, as its own commands go: a job's hold and
  // its file-error box see it.
  m_viewer.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CFindResultsDlg::CopySelected() {
  std::wstring text;
  // Starting at -1 finds the first selected row, and each call then searches after the row given.
  // With rows 2 and 5 selected the loop sees 2, 5, then -1.
  for (int row = ListView_GetNextItem(m_list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(m_list, row, LVNI_SELECTED)) {
    if (static_cast<size_t>(row) >= m_rows.count) break;
    text += Wide(m_rows.text(static_cast<size_t>(row)));
    text += L"\r\n";
  }
  // With nothing selected, the clipboard keeps what it holds.
  if (!text.empty()) ToClipboard(m_hWnd, text);
}

LRESULT CFindResultsDlg::OnSize(WPARAM, LPARAM) {
  m_layout.Arrange();
  return 0;
}

LRESULT CFindResultsDlg::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  m_layout.LimitSize(reinterpret_cast<MINMAXINFO*>(info));
  return 0;
}
