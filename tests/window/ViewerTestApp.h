// ViewerTestApp: the program's application object, recording help requests.
// ViewerTest: the fixture of the viewer window's tests: one viewer window,
// run modally by a script, with every box it opens caught.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "TestFiles.h"
#include "WindowHarness.h"

class ViewerTestApp : public RecordsHelp<CViewerApp> {
 public:
  ViewerTestApp();
  static ViewerTestApp& Get();
  // Removes every setting the tests' key holds: each test starts as a new user.
  void ForgetSettings();
};

// What the viewer's six boxes show.
struct ViewerFields {
  std::string path, display, jump, jumpTo, size, position;
  bool operator==(const ViewerFields& other) const;
};
std::ostream& operator<<(std::ostream& out, const ViewerFields& fields);

// The id of the window's menu-bar item, by its title and its text as shown
// (letter and shortcut included); 0 when there is no such item.
UINT MenuItemOf(HWND window, const std::string& title, const std::string& item);
// Chooses the item, as a click on it does: its command, posted.
void ChooseMenuItem(HWND window, const std::string& title, const std::string& item);

class ViewerTest : public ::testing::Test {
 protected:
  // The open-file dialog moves the current directory; the next test gets back the old one.
  void SetUp() override;
  void TearDown() override;

  HWND Item(int id) const { return ::GetDlgItem(viewer.m_hWnd, id); }
  std::string Text(int id) const { return TextOf(Item(id)); }
  ViewerFields Fields() const;
  // What a user sees of a block: the display box and "Current Position".
  void ExpectBlock(const std::string& display, uint64_t position) const;

  // A button press, carried out before it returns (boxes it opens included).
  void Click(int id) const { ::SendMessageA(Item(id), BM_CLICK, 0, 0); }
  // Text in UTF-8, any script.
  void Type(int id, const std::string& text) const { CWnd::SetTextOf(Item(id), text.c_str()); }
  // Types the jump amount and presses "Set".
  void SetJump(uint32_t jump) const;
  // Shows the file as a browse that chose it would, without the dialog.
  void Open(const std::string& path);
  void Close() { ::PostMessageA(viewer.m_hWnd, WM_COMMAND, IDCANCEL, 0); }
  UINT MenuItem(const std::string& title, const std::string& item) const {
    return MenuItemOf(viewer.m_hWnd, title, item);
  }
  void ChooseMenuItem(const std::string& title, const std::string& item) const {
    ::ChooseMenuItem(viewer.m_hWnd, title, item);
  }

  // The reader's range message: its text, caption, icon and owner.
  void ExpectRangeMessage(const CaughtBox& box) const;

  TempDir dir;
  ViewerTestApp& app = ViewerTestApp::Get();  // before the window: it loads its icon through it
  CViewerDlg viewer;
  BoxCatcher boxes;
  ModalScript script;

 private:
  std::wstring m_startDirectory;
};
