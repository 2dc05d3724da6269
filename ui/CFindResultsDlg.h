// CFindResultsDlg: the window "Find Results", owned by the viewer and modeless,
// that lists a Find All's matching lines (Line, Position, Text) in a virtual
// list, says how many matches there were, and hands Enter, a double click and
// "Save Lines..." to the viewer as its commands. Ctrl+C copies the selected
// rows' text. It stays open while the user reads on; a new Find All fills it
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CAnchorLayout.h"
#include "CDialog.h"
#include "CString.h"

class CFindResultsDlg : public CDialog {
 public:
  // What a row shows: its line's number and the match's offset, and its text,
  // read when the row is drawn.
  struct Rows {
    size_t count = 0;
    std::function<uint64_t(size_t)> line;
    std::function<uint64_t(size_t)> offset;
    std::function<CString(size_t)> text;
  };

  // viewer: the owner, which gets the window's commands as WM_COMMAND with
  // IDC_RESULTS_LIST (show the row Chosen names) and IDC_SAVE_LINES.
  explicit CFindResultsDlg(CWnd& viewer);

  // Opens the window, or brings it forward, showing these rows and this count line.
  bool Show(Rows rows, const CString& countLine);
  // Destroys the window, if it is open, and lets go of the rows.
  void Close();
  bool IsOpen() const { return m_hWnd != nullptr; }

  // The row Enter or the double click last chose, or -1.
  ptrdiff_t Chosen() const { return m_chosen; }

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  BOOL OnInitDialog() override;
  // Enter: the focused row is shown in the viewer; the window stays.
  void OnOK() override;
  // Close, Esc and the close box: the window goes.
  void OnCancel() override;

 private:
  LRESULT OnNotify(WPARAM, LPARAM lParam);
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
  void OnSaveLines();

  // Sends the viewer a command, unless it takes no input now (a job or a
  // dialog of its own is up): then only a beep.
  void Forward(int id);
  void Choose(int row);
  // The selected rows' text, one line each, to the clipboard.
  void CopySelected();
  void FillList();

  CWnd& m_viewer;
  Rows m_rows;
  CString m_countLine;
  CAnchorLayout m_layout;
  HWND m_list = nullptr;
  ptrdiff_t m_chosen = -1;
  std::wstring m_cell;  // the text handed to the list for the cell it last asked for
};
