// The viewer tests' application: the program's own, with the help engine
// replaced by a record of what was asked of it; and their fixture.
#include "ViewerTestApp.h"

#include <string>

#include "WideText.h"
#include "resource.h"

// Hands out one application object that lasts the whole run and keeps each test's traces out of
// the next. SetUp empties the settings and makes the viewer the main window; TearDown detaches it
// and closes its file. In between, helpers drive the window through its fields, buttons and menu,
// and compare the text it shows.
CWinApp& TestApp() { return ViewerTestApp::Get(); }

ViewerTestApp::ViewerTestApp() {
  // Never the program's own settings: a key of the tests' own, emptied for each test.
  SetRegistryKey("Plankview Tests");
  m_profileName = m_appName;
  // Comes after the key is set, because it deletes the whole tree that ProfileKeyPath() names.
  ForgetSettings();
}

ViewerTestApp& ViewerTestApp::Get() {
  // Built on the first call, so callers don't depend on the order in which static objects are set
  // up.
  static ViewerTestApp app;
  return app;
}

void ViewerTestApp::ForgetSettings() {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(ProfileKeyPath()).c_str());
}

bool ViewerFields::operator==(const ViewerFields& other) const {
  return path == other.path && display == other.display && jump == other.jump &&
         jumpTo == other.jumpTo && size == other.size && position == other.position;
}

std::ostream& operator<<(std::ostream& out, const ViewerFields& fields) {
  return out << "{path \"" << fields.path << "\", display \"" << fields.display << "\", jump \""
             << fields.jump << "\", jump to \"" << fields.jumpTo << "\", size " << fields.size
             << ", position " << fields.position << "}";
}

void ViewerTest::SetUp() {
  std::wstring directory(32768, L'\0');
  // The call returns the length without the terminating null, so this trims the buffer to the path
  // itself; a failure returns 0 and leaves it empty.
  directory.resize(::GetCurrentDirectoryW(32768, &directory[0]));
  m_startDirectory = directory;
  app.ForgetSettings();
  app.m_pMainWnd = &viewer;
}

void ViewerTest::TearDown() {
  // The application outlives the test, so it must not keep a pointer to this test's window.
  app.m_pMainWnd = nullptr;
  // Neither a shown file nor the current directory may keep a test's folders.
  viewer.CloseFile();
  ::SetCurrentDirectoryW(m_startDirectory.c_str());
}

ViewerFields ViewerTest::Fields() const {
  return {Text(IDC_PATH),   Text(IDC_DISPLAY),  Text(IDC_JUMP),
          Text(IDC_JUMPTO), Text(IDC_FILESIZE), Text(IDC_POSITION)};
}

void ViewerTest::ExpectBlock(const std::string& display, uint64_t position) const {
  EXPECT_EQ(Text(IDC_DISPLAY), display);
  EXPECT_EQ(Text(IDC_POSITION), std::to_string(position));
}

void ViewerTest::SetJump(uint32_t jump) const {
  Type(IDC_JUMP, std::to_string(jump));
  Click(IDC_SET);
}

void ViewerTest::Open(const std::string& path) {
  Type(IDC_PATH, path);
  viewer.Reader().Open(path);
}

namespace {

std::string MenuText(HMENU menu, int position) {
  char text[128] = {};
  ::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

}  // namespace

// Both texts must match exactly, with the & and any tab and shortcut, as in "Follow
// &Tail\tCtrl+T". Returns 0 when nothing matches.
UINT MenuItemOf(HWND window, const std::string& title, const std::string& item) {
  HMENU bar = ::GetMenu(window);
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    if (MenuText(bar, i) != title) continue;
    HMENU popup = ::GetSubMenu(bar, i);
    for (int j = 0; j < ::GetMenuItemCount(popup); ++j) {
      if (MenuText(popup, j) == item) return ::GetMenuItemID(popup, j);
    }
  }
  return 0;
}

void ChooseMenuItem(HWND window, const std::string& title, const std::string& item) {
  const UINT id = MenuItemOf(window, title, item);
  EXPECT_NE(id, 0u) << "no item " << item << " under " << title;
  // Posted, not sent: this returns before the command runs, so its effects are to be checked in a
  // later script step.
  if (id != 0) ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ViewerTest::ExpectRangeMessage(const CaughtBox& box) const {
  EXPECT_EQ(box.text, "Please specify a range from 1 to 9999 when setting the jump.");
  EXPECT_EQ(box.caption, "viewer_tests");  // the executable's name
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
  EXPECT_EQ(box.owner, viewer.m_hWnd);
}
