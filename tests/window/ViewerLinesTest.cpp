// Reading by lines in the viewer window: the Current Line box, Go to Line,
// Enter in the jump boxes and the fixed-width font, driven as a user would.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

class ViewerLinesTest : public ViewerTest {
 protected:
  LOGFONTW DisplayFont() const {
    LOGFONTW font{};
    HFONT handle = reinterpret_cast<HFONT>(::SendMessageW(Item(IDC_DISPLAY), WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof font, &font);
    return font;
  }
  std::string DisplayFace() const {
    const LOGFONTW font = DisplayFont();
    std::string face;
    for (const wchar_t* c = font.lfFaceName; *c != 0; ++c) face += static_cast<char>(*c);
    return face;
  }
  // Whether the display box's font, as the system made it, has fixed pitch.
  bool DisplayFontIsFixed() const {
    HWND box = Item(IDC_DISPLAY);
    HDC dc = ::GetDC(box);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    // The bit set means a variable pitch, as the system has always named it.
    return (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  }
  bool ItemChecked(UINT id) const {
    return (::GetMenuState(::GetMenu(viewer.m_hWnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }

  std::string path;
};

// Enter presses Go in "Jump to point (Now)" and Set in "Amount to Jump";
// elsewhere it is Next.
TEST_F(ViewerLinesTest, EnterInAJumpBoxPressesItsButton) {
  script.Then([&] {
    path = dir.File("letters.txt");
    WriteBytes(path, "abcdefghijkl");
    SetJump(2);
    Open(path);
    ExpectBlock("ab", 2);
    ::SetFocus(Item(IDC_JUMPTO));
    Type(IDC_JUMPTO, "5");
    PostKey(Item(IDC_JUMPTO), VK_RETURN);
  });
  script.Then([&] {
    ExpectBlock("de", 5);  // Go: the block ending at 5
    ::SetFocus(Item(IDC_JUMP));
    Type(IDC_JUMP, "3");
    PostKey(Item(IDC_JUMP), VK_RETURN);
  });
  script.Then([&] {
    ExpectBlock("de", 5);  // Set shows nothing new...
    ::SetFocus(Item(IDC_PATH));
    PostKey(Item(IDC_PATH), VK_RETURN);
  });
  script.Then([&] {
    ExpectBlock("fgh", 8);  // ...but Next then jumps by 3
    ::SetFocus(Item(IDC_JUMP));
    Type(IDC_JUMP, "0");
    PostKey(Item(IDC_JUMP), VK_RETURN);
  });
  script.Then([&] {
    // Set's own message, not a block.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Please specify a range from 1 to 9999 when setting the jump.");
    ExpectBlock("fgh", 8);
    Close();
  });
  EXPECT_EQ(script.Run(viewer), IDCANCEL);
}

// View, Fixed-Width Font: text in a fixed-width face at the dialog font's
// height, through Wrap's new box too; the hex view is fixed-width either way.
TEST_F(ViewerLinesTest, FixedWidthFontIsTheTextsWhileCheckedAndTheHexViewsAlways) {
  struct Seen {
    std::string face;
    bool fixed;
    bool checked;
  };
  std::vector<std::string> faces;
  LONG dialogHeight = 0;
  std::string dialogFace;
  auto expectFixed = [&](const char* when, bool fixed) {
    SCOPED_TRACE(when);
    EXPECT_EQ(DisplayFontIsFixed(), fixed);
    EXPECT_EQ(DisplayFont().lfHeight, dialogHeight);
    if (fixed) {
      const std::string face = DisplayFace();
      EXPECT_TRUE(face == "Consolas" || face == "Courier New") << face;
    } else {
      EXPECT_EQ(DisplayFace(), dialogFace);
    }
  };
  script.Then([&] {
    path = dir.File("columns.csv");
    WriteBytes(path, "id,name\r\n1,iiii\r\n2,WWWW\r\n");
    Open(path);
    dialogFace = DisplayFace();
    dialogHeight = DisplayFont().lfHeight;
    EXPECT_EQ(dialogFace, "MS Sans Serif");
    expectFixed("opened", false);
    EXPECT_FALSE(ItemChecked(ID_VIEW_FIXED_FONT));
    ChooseMenuItem("&View", "&Fixed-Width Font");
  });
  script.Then([&] {
    expectFixed("chosen", true);
    EXPECT_TRUE(ItemChecked(ID_VIEW_FIXED_FONT));
    Click(IDC_WRAP);
    expectFixed("wrapped", true);
    Click(IDC_HEX);
    expectFixed("hex", true);
    ChooseMenuItem("&View", "&Fixed-Width Font");
  });
  script.Then([&] {
    EXPECT_FALSE(ItemChecked(ID_VIEW_FIXED_FONT));
    expectFixed("hex, font off", true);
    Click(IDC_HEX);
    expectFixed("text, font off", false);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
