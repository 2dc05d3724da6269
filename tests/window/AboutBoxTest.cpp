// The About box, opened as a user opens it: from the viewer's system menu.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Checks the About box of a running viewer: its menu entry, its modal behaviour, its controls and
// its keyboard handling. Each test queues steps with script.Then and lets script.Run(viewer) play
// them, and the last step closes the viewer. A step that posts a message or a key ends there and
// leaves the check to the next step, because posted input is handled only once the message loop
// runs again. The layout test compares the live child windows one by one with the table of
// expected controls below.
constexpr WORD kStatic = 0xFFFF;

struct Control {
  WORD id;
  const char* className;
  const char* caption;  // null: not compared
  RECT place;           // dialog units: x, y, width, height; width 0: not compared
  DWORD style;          // beyond WS_CHILD | WS_VISIBLE
};

// In template order. The link sizes itself to its caption, and the icon to its image.
const Control kControls[] = {
    {kStatic, "Static", nullptr, {11, 17, 0, 0}, SS_ICON},
    {kStatic, "Static", "Plankview V2.0", {40, 10, 119, 8}, WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {kStatic,
     "Static",
     "Copyright (C) 2026 Plankview developers",
     {40, 21, 134, 8},
     WS_GROUP | SS_LEFT},
    {IDOK, "Button", "OK", {178, 7, 50, 14}, WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {kStatic, "Static", "Build", {40, 66, 16, 8}, WS_GROUP | SS_LEFT},
    {IDC_BUILD, "Static", nullptr, {66, 66, 108, 8}, WS_GROUP | SS_LEFT},
    {IDC_LINK,
     "Static",
     "www.example.com/plankview",
     {40, 43, 0, 0},
     WS_GROUP | WS_TABSTOP | SS_LEFT | SS_NOTIFY},
    {kStatic, "Static", "Released under the MIT License.", {40, 32, 119, 8}, WS_GROUP | SS_LEFT},
    {kStatic, "Static", "Comments are welcome.", {40, 54, 94, 8}, WS_GROUP | SS_LEFT},
};

class AboutBoxTest : public ViewerTest {
 protected:
  // The About box the viewer has open: the thread's dialog that it owns.
  HWND FindAbout() const {
    // "#32770" is the system's class for dialog boxes, so the owner is what tells this box from
    // other dialogs of the thread.
    return FindThreadWindow([this](HWND window) {
      return ClassOf(window) == "#32770" && ::GetWindow(window, GW_OWNER) == viewer.m_hWnd;
    });
  }
  void OpenAbout(UINT command = IDM_ABOUTBOX) {
    ::PostMessageA(viewer.m_hWnd, WM_SYSCOMMAND, command, 0);
  }
};

TEST_F(AboutBoxTest, TheSystemMenuEndsWithASeparatorAndTheAboutEntry) {
  script.Then([&] {
    // FALSE returns the menu the window has now; TRUE would reset it to the system's default and
    // lose the added entries.
    HMENU menu = ::GetSystemMenu(viewer.m_hWnd, FALSE);
    const int count = ::GetMenuItemCount(menu);
    // Stops here with fewer than two entries, as count - 2 below would be negative.
    ASSERT_GE(count, 2);
    EXPECT_TRUE(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    char text[64] = {};
    ::GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Plankview...");
    Close();
  });
  script.Run(viewer);
}

TEST_F(AboutBoxTest, OpensOwnedByTheViewerWhichWaitsUntilItCloses) {
  // The low four bits of a system command are the system's: they open it too.
  for (UINT command : {static_cast<UINT>(IDM_ABOUTBOX), IDM_ABOUTBOX | 0xFu}) {
    // command is captured by value because the step runs after the loop variable is gone.
    script.Then([&, command] { OpenAbout(command); });
    script.Then([&, command] {
      HWND about = FindAbout();
      ASSERT_NE(about, nullptr) << command;
      EXPECT_EQ(TextOf(about), "About Plankview");
      EXPECT_EQ(::GetActiveWindow(), about);
      EXPECT_FALSE(::IsWindowEnabled(viewer.m_hWnd));
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(about, IDOK));
      // Enter goes to OK, which has the focus, and the box is gone by the next step.
      PostKey(::GetFocus(), VK_RETURN);
    });
    script.Then([&] {
      EXPECT_EQ(FindAbout(), nullptr);
      EXPECT_TRUE(::IsWindowEnabled(viewer.m_hWnd));
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// "Mmm dd yyyy - hh:mm:ss", the day padded with a blank.
bool IsBuildStamp(const std::string& text) {
  // The day takes a blank or 1 to 3 before its last digit, so " 7" passes and "07" does not.
  static const std::regex kStamp(
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4} - "
      "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  return std::regex_match(text, kStamp);
}

TEST_F(AboutBoxTest, ShowsItsTemplateTheBuildStampAndAnUnderlinedLessLink) {
  script.Then([&] { OpenAbout(); });
  script.Then([&] {
    HWND about = FindAbout();
    ASSERT_NE(about, nullptr);
    // A template's size is that of the client area, in dialog units that depend on the dialog's
    // font, so it is converted before the comparison.
    RECT size{0, 0, 235, 82};
    ::MapDialogRect(about, &size);
    RECT client{};
    ::GetClientRect(about, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // Dialog controls are created in template order and GetWindow walks them in that order, so
    // child i belongs to kControls[i].
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(about, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(child);
    }
    ASSERT_EQ(children.size(), std::size(kControls));
    for (size_t i = 0; i < children.size(); ++i) {
      const Control& want = kControls[i];
      HWND got = children[i];
      SCOPED_TRACE("control " + std::to_string(i));
      // The cast makes an id of -1 equal to kStatic, 0xFFFF.
      EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(got)), want.id);
      EXPECT_EQ(ClassOf(got), want.className);
      if (want.caption != nullptr) {
        EXPECT_EQ(TextOf(got), want.caption);
      }
      // Index 0 is the icon, which has no text; the only other row without a caption is IDC_BUILD,
      // whose text changes but must not be empty.
      if (want.className == std::string("Static") && want.caption == nullptr && i > 0) {
        EXPECT_FALSE(TextOf(got).empty());
      }
      // The whole style is compared, so an extra bit fails as well as a missing one.
      EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(got, GWL_STYLE)),
                WS_CHILD | WS_VISIBLE | want.style);
      // MapDialogRect scales each of the four numbers by itself, so width and height can stand in
      // right and bottom.
      RECT expected = want.place;
      ::MapDialogRect(about, &expected);
      // GetWindowRect answers in screen coordinates; mapping both corners makes them relative to
      // the dialog, like expected.
      RECT actual{};
      ::GetWindowRect(got, &actual);
      ::MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_EQ(actual.left, expected.left);
      EXPECT_EQ(actual.top, expected.top);
      if (want.place.right != 0) {
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
      }
    }
    EXPECT_NE(reinterpret_cast<HICON>(::SendMessageA(children[0], STM_GETICON, 0, 0)), nullptr);

    const std::string build = TextOf(::GetDlgItem(about, IDC_BUILD));
    EXPECT_TRUE(IsBuildStamp(build)) << build;

    HWND link = ::GetDlgItem(about, IDC_LINK);
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(link, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_FALSE(font.lfUnderline);
    // The caption is the short form; the tooltip has the address the click opens.
    EXPECT_EQ(ToolTipTextOf(link, 1), "http://www.example.com/plankview/");
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    // Drawn in the link colour over the dialog's own background.
    HDC dc = ::CreateCompatibleDC(nullptr);
    // Asks the dialog for the link's colours as the control would before painting: the handler
    // sets the text colour in dc, where it can be read back, and returns the background brush.
    const LRESULT brush = ::SendMessageA(about, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 238));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), ::GetStockObject(NULL_BRUSH));
    ::DeleteDC(dc);
    BoxCatcher::Press(about, IDOK);
  });
  script.Then([&] { Close(); });
  script.Run(viewer);
}

TEST_F(AboutBoxTest, TabGoesFromOKToTheLinkAndBackAndEnterOnOKOrEscOnTheLinkCloses) {
  // Looks the box up on each call, so it also works for the second box opened below.
  const auto focused = [&](int id) { return ::GetFocus() == ::GetDlgItem(FindAbout(), id); };
  script.Then([&] { OpenAbout(); });
  script.Then([&] {
    ASSERT_TRUE(focused(IDOK));
    PostKey(::GetFocus(), VK_TAB);
  });
  script.Then([&] {
    ASSERT_TRUE(focused(IDC_LINK));
    // OK and the link are the only tab stops, so a second Tab wraps round to OK.
    PostKey(::GetFocus(), VK_TAB);
  });
  script.Then([&] {
    ASSERT_TRUE(focused(IDOK));
    PostKey(::GetFocus(), VK_RETURN);
  });
  script.Then([&] {
    EXPECT_EQ(FindAbout(), nullptr);
    OpenAbout();
  });
  // The new box starts on OK again, so one Tab reaches the link.
  script.Then([&] { PostKey(::GetFocus(), VK_TAB); });
  script.Then([&] {
    ASSERT_TRUE(focused(IDC_LINK));
    PostKey(::GetFocus(), VK_ESCAPE);
  });
  script.Then([&] {
    EXPECT_EQ(FindAbout(), nullptr);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
