// FindTest: the viewer with a file open and its Find dialog driven as a user
// drives it: Ctrl+F and F3 in the viewer's boxes, the dialog's boxes and
// buttons; what the display box then shows and selects.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "CWnd.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

inline void HoldCtrl(bool down) { HoldKey(VK_CONTROL, VK_LCONTROL, down); }
inline void HoldShift(bool down) { HoldKey(VK_SHIFT, VK_LSHIFT, down); }

// "Find what" is a combo box: the edit inside it is where the user types and
// where the focus goes.
inline HWND FindTextEdit(HWND dialog) {
  return ::FindWindowExA(::GetDlgItem(dialog, IDC_FIND_TEXT), nullptr, "Edit", nullptr);
}
// Text typed into "Find what" over what it held, as a user types it (UTF-8).
// Not WM_SETTEXT: an edit in a combo box tells nobody of a text set that way.
inline void TypeFindText(HWND dialog, const std::string& text) {
  HWND edit = FindTextEdit(dialog);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// What the Find dialog's boxes are set to besides the text.
struct FindChoices {
  bool matchCase = false;
  bool up = false;
  bool regex = false;
  bool wrap = false;
};

class FindTest : public ViewerTest {
 protected:
  // Jump amount 4, then a file of these bytes.
  void OpenWithJumpFour(const std::string& bytes) {
    path = dir.File("find" + std::to_string(++files) + ".txt");
    WriteBytes(path, bytes);
    SetJump(4);
    Open(path);
  }

  // The Find dialog the viewer has open, or null.
  HWND FindDialog() const {
    return FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ClassOf(window) == "#32770" &&
             ::GetWindow(window, GW_OWNER) == viewer.m_hWnd && TextOf(window) == "Find";
    });
  }
  HWND DialogItem(int id) const { return ::GetDlgItem(FindDialog(), id); }

  // Ctrl+F, posted to a box of the viewer; the key is let go in the next step.
  void PressCtrlF(int id) const {
    HoldCtrl(true);
    PostKey(Item(id), 'F');
  }
  void PressF3() const { PostKey(::GetFocus(), VK_F3); }
  // Shift+F3; the key is let go in the next step.
  void PressShiftF3() const {
    HoldShift(true);
    PostKey(::GetFocus(), VK_F3);
  }

  // Asks, in the open dialog, for the text, case and direction, and presses "Find Next".
  void FindInDialog(const std::string& text, bool matchCase, bool up = false) const {
    FindInDialog(text, FindChoices{matchCase, up, false, false});
  }
  void FindInDialog(const std::string& text, const FindChoices& choices) const {
    const bool up = choices.up;
    HWND dialog = FindDialog();
    ASSERT_NE(dialog, nullptr) << "no Find dialog";
    TypeFindText(dialog, text);
    SetCheck(dialog, IDC_MATCH_CASE, choices.matchCase);
    SetCheck(dialog, IDC_FIND_REGEX, choices.regex);
    SetCheck(dialog, IDC_FIND_WRAP, choices.wrap);
    // As a click on the radio button leaves the pair.
    ::SendMessageA(::GetDlgItem(dialog, IDC_FIND_UP), BM_SETCHECK, up ? BST_CHECKED : BST_UNCHECKED,
                   0);
    ::SendMessageA(::GetDlgItem(dialog, IDC_FIND_DOWN), BM_SETCHECK,
                   up ? BST_UNCHECKED : BST_CHECKED, 0);
    PressIn(dialog, IDOK);
  }
  static void SetCheck(HWND dialog, int id, bool checked) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  bool IsChecked(HWND dialog, int id) const {
    return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static void PressIn(HWND dialog, int id) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  }

  // The display box's selection, as [start, end).
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    ::SendMessageA(Item(IDC_DISPLAY), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // The match shown as the block starting at it, its bytes selected in the display box.
  void ExpectMatch(const std::string& display, uint64_t position, DWORD selected) const {
    ExpectBlock(display, position);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, selected));
    EXPECT_EQ(::GetFocus(), Item(IDC_DISPLAY));
  }
  // A box of Find's over the viewer, with the exclamation icon.
  void ExpectNotFound(const CaughtBox& box, const std::string& text) const {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "viewer_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(box.owner, viewer.m_hWnd);
  }

  std::string path;
  int files = 0;
};
