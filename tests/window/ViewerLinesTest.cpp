// Reading by lines in the viewer window: the Current Line box, Go to Line,
// Enter in the jump boxes and the fixed-width font, driven as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FindFixture.h"
#include "JobWatching.h"
#include "ReadHold.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kJump = 2047;  // the viewer's own, as it opens

// Lines of eight bytes, "0000001\n" to "NNNNNNN\n": line k starts at (k - 1) * 8.
std::string NumberedLines(uint64_t count) {
  std::string text;
  text.reserve(count * 8);
  char line[16];
  for (uint64_t k = 1; k <= count; ++k) {
    std::snprintf(line, sizeof line, "%07llu\n", static_cast<unsigned long long>(k));
    text += line;
  }
  return text;
}

void HoldCtrl(bool down) { HoldKey(VK_CONTROL, VK_LCONTROL, down); }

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

  // The Go to Line dialog while it is up, else null.
  HWND GoToLineDialog() const {
    return FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == viewer.m_hWnd &&
             TextOf(window) == "Go to Line";
    });
  }
  // In the dialog that is up: the range line as it reads, then the line typed and Go.
  std::string AskForLine(const std::string& typed) const {
    HWND dialog = GoToLineDialog();
    if (dialog == nullptr) {
      ADD_FAILURE() << "no Go to Line dialog";
      return {};
    }
    const std::string range = TextOf(::GetDlgItem(dialog, IDC_LINE_RANGE));
    CWnd::SetTextOf(::GetDlgItem(dialog, IDC_LINE_NUMBER), typed.c_str());
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return range;
  }
  void OpenGoToLine() const { ChooseMenuItem("&View", "&Go to Line...\tCtrl+G"); }
  // Shows the block that starts at offset, as Go to offset + J does.
  void ShowBlockFrom(uint64_t offset) const {
    Type(IDC_JUMPTO, std::to_string(offset + kJump));
    Click(IDC_GO);
  }
  // Lets the dialog's and the count's loop run until "Current Line" reads text.
  ModalScript& UntilLine(const std::string& text) {
    return script.Until([this, text] { return Text(IDC_LINE) == text; });
  }

  // Holds the count's reads of path from the byte at on (see ReadHold).
  ReadHold& HoldReadsAt(const std::string& file, uint64_t at) {
    hold.emplace(file, ReadHold::Whose::lineCount);
    EXPECT_TRUE(hold->Patched()) << "the count's reads cannot be held";
    hold->HoldAt(at);
    return *hold;
  }

  std::string path;
  std::optional<ReadHold> hold;  // before the watcher, which uses it
  Watcher watcher;
};

// 4 MiB of numbered lines: 524,288 of them, the count held at 1 MiB (25%).
class HeldCountTest : public ViewerLinesTest {
 protected:
  static constexpr uint64_t kLines = 4 * kMiB / 8;

  void SetUp() override {
    ViewerLinesTest::SetUp();
    path = dir.File("numbered.log");
    WriteBytes(path, NumberedLines(kLines));
    HoldReadsAt(path, kMiB);
  }
  // Opens the file and waits until its count is held at 1 MiB.
  void OpenHeld() {
    Open(path);
    ASSERT_TRUE(hold->AwaitHeld()) << "the count never reached 1 MiB";
    ASSERT_EQ(hold->HeldAt(), kMiB);
  }
};

// The box in each of its states: with no file; the block's line while the
// count is past it; "(counting: N%)" alone while it is not, filled in as the
// count gets there; "L of N" once all is counted, and after a Find.
TEST_F(HeldCountTest, CurrentLineShowsTheLineOfTheBlockAsTheCountGoesOn) {
  script.Then([&] {
    EXPECT_EQ(Text(IDC_LINE), "");
    OpenHeld();
  });
  UntilLine("1 (counting: 25%)").Then([&] {
    ShowBlockFrom(3 * kMiB);  // line 393,217, not counted yet
    EXPECT_EQ(Text(IDC_LINE), "(counting: 25%)");
    ShowBlockFrom(8 * 1000);  // a block the count has passed: at once
    EXPECT_EQ(Text(IDC_LINE), "1,001 (counting: 25%)");
    ShowBlockFrom(3 * kMiB);
    ASSERT_TRUE(hold->MoveTo(3 * kMiB + kMiB / 2));
  });
  // Filled in by the box's own timer, with nothing pressed.
  UntilLine("393,217 (counting: 87%)").Then([&] { hold->Release(); });
  UntilLine("393,217 of 524,288").Then([&] {
    Click(IDC_END);
    EXPECT_EQ(Text(IDC_LINE), "524,033 of 524,288");  // the last 2,047 bytes' first line
    Click(IDC_BEGINNING);
    EXPECT_EQ(Text(IDC_LINE), "1 of 524,288");
    RunSoon([] {
      HWND find = ::FindWindowA("#32770", "Find");
      ASSERT_NE(find, nullptr) << "no Find dialog";
      TypeFindText(find, "0400000");
      ::SendMessageA(::GetDlgItem(find, IDOK), BM_CLICK, 0, 0);
    });
    ::SendMessageA(viewer.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
    EXPECT_EQ(Text(IDC_LINE), "400,000 of 524,288");
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Go to Line past the part counted waits for the count, in the progress
// window "Counting Lines"; Cancel leaves the view as it was, and the next
// wait ends at the line once the count gets there.
TEST_F(HeldCountTest, GoToLinePastTheCountWaitsAndCancelLeavesTheView) {
  std::string range;
  struct Look {
    std::string caption;
    bool viewerEnabled = true;
  } look;
  const DWORD uiThread = ::GetCurrentThreadId();
  script.Then([&] { OpenHeld(); });
  UntilLine("1 (counting: 25%)").Then([&] { OpenGoToLine(); });
  script.Then([&] {
    watcher.Start([&] {
      HWND progress = nullptr;
      if (!WaitFor([&] { return (progress = ProgressWindowOf(uiThread)) != nullptr; })) {
        ADD_FAILURE() << "no progress window while the count was held";
        return;
      }
      look = {TextOf(progress), ::IsWindowEnabled(viewer.m_hWnd) != FALSE};
      ::SendMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    });
    range = AskForLine("400000");
  });
  script.Then([&] {
    watcher.Finish();
    EXPECT_EQ(range, "(1 to at least 131,072; still counting)");
    EXPECT_EQ(look.caption, "Counting Lines");
    EXPECT_FALSE(look.viewerEnabled);
    ExpectBlock(NumberedLines(kLines).substr(0, kJump), kJump);
    EXPECT_EQ(Text(IDC_LINE), "1 (counting: 25%)");
    EXPECT_EQ(GoToLineDialog(), nullptr);
    // Ctrl+G this time; the box keeps what was typed.
    HoldCtrl(true);
    PostKey(Item(IDC_DISPLAY), 'G');
  });
  script.Then([&] {
    HoldCtrl(false);
    HWND dialog = GoToLineDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDC_LINE_NUMBER)), "400000");
    watcher.Start([&] {
      if (!WaitFor([&] { return ProgressWindowOf(uiThread) != nullptr; })) {
        ADD_FAILURE() << "no progress window the second time";
      }
      hold->Release();
    });
    AskForLine("400000");
  });
  script.Then([&] {
    watcher.Finish();
    const uint64_t start = (400000 - 1) * 8;
    ExpectBlock(NumberedLines(kLines).substr(start, kJump), start + kJump);
  });
  UntilLine("400,000 of 524,288").Then([&] { Close(); });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Next and Back by an odd jump, Go and End: the line of each block's first
// byte, against the line feeds before it, in bytes and in UTF-16 (where a
// block may start inside a unit).
TEST_F(ViewerLinesTest, CurrentLineIsTheLineOfTheBlocksFirstByteAfterEveryMove) {
  struct File {
    const char* name;
    std::string bytes;
    size_t width;  // of a line feed
    // The model: 1 + the line feeds that end before offset.
    uint64_t LineOf(uint64_t offset) const {
      uint64_t feeds = 0;
      for (uint64_t at = 0; at + width <= offset; at += width) {
        feeds += bytes[at] == '\n' && (width == 1 || bytes[at + 1] == '\0');
      }
      return feeds + 1;
    }
    std::string Total() const {
      return std::to_string(LineOf(bytes.size()) - (bytes.back() == '\n' ? 1 : 0));
    }
  };
  std::string text, utf16 = "\xFF\xFE";
  for (int k = 0; k < 300; ++k) {
    const std::string line =
        std::string(static_cast<size_t>(k * 7 % 23), 'x') + (k % 3 ? "\r\n" : "\n");
    text += line;
    for (const char c : line) utf16 += std::string{c, '\0'};
  }
  utf16 += std::string("e\0n\0d\0", 6);  // a last line with no line feed
  const File files[] = {{"lines.txt", text, 1}, {"lines16.txt", utf16, 2}};
  EXPECT_EQ(files[0].Total(), "300");
  EXPECT_EQ(files[1].Total(), "301");
  auto expectLine = [this](const File& f, const char* after) {
    SCOPED_TRACE(std::string(f.name) + ", " + after + ", position " + Text(IDC_POSITION));
    // Every block here is a whole jump long, End's included.
    const uint64_t start = std::stoull(Text(IDC_POSITION)) - 7;
    EXPECT_EQ(Text(IDC_LINE), std::to_string(f.LineOf(start)) + " of " + f.Total());
  };
  for (const File& f : files) {
    script.Then([this, &f] {
      path = dir.File(f.name);
      WriteBytes(path, f.bytes);
      SetJump(7);
      Open(path);
    });
    UntilLine("1 of " + f.Total()).Then([this, &f, expectLine] {
      for (int k = 0; k < 40; ++k) {
        Click(IDOK);
        expectLine(f, "Next");
      }
      for (int k = 0; k < 15; ++k) {
        Click(IDC_BACK);
        expectLine(f, "Back");
      }
      Type(IDC_JUMPTO, std::to_string(f.bytes.size() / 2));
      Click(IDC_GO);
      expectLine(f, "Go");
      Click(IDOK);
      expectLine(f, "Next after Go");
      Click(IDC_END);
      expectLine(f, "End");
      Click(IDC_BACK);
      expectLine(f, "Back from the end");
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// 5 GiB, mostly a hole: line 1 at the start, lines 3 and 4 past 4 GiB, and
// the last one at the very end, without a line feed.
TEST_F(ViewerLinesTest, GoToLineReachesTheFirstAMiddleAndTheLastLineOfFiveGiB) {
  const uint64_t size = 5 * kGiB;
  const uint64_t past4G = 4 * kGiB + 1000;
  path = dir.File("sparse.log");
  MakeSizedFile(path, size);
  WriteBytesAt(path, 0, "one\n");
  WriteBytesAt(path, past4G, "\nfour\nfive\n");
  WriteBytesAt(path, size - 5, "\nlast");
  struct Case {
    const char* typed;
    std::string display;
    uint64_t position;
    const char* line;
  };
  const Case cases[] = {
      {"1", "one\n", kJump, "1 of 6"},
      {" 3 ", "four\nfive\n", past4G + 1 + kJump, "3 of 6"},
      {"6", "last", size, "6 of 6"},
  };
  // Not lines: the message, and the dialog stays up. A number past 2^64 must
  // not wrap round to line 6.
  const char* const refused[] = {"7", "0", "abc", "2x", "-1", "", "18446744073709551622"};
  std::vector<std::string> ranges;
  script.Then([&] { Open(path); });
  // The count of 5 GiB, mostly a hole, takes a few seconds under Wine.
  UntilLine("1 of 6");
  for (const Case& c : cases) {
    script.Then([&] { OpenGoToLine(); });
    script.Then([&] { ranges.push_back(AskForLine(c.typed)); });
    script.Then([&] {
      SCOPED_TRACE(c.typed);
      ExpectBlock(c.display, c.position);
      EXPECT_EQ(Text(IDC_LINE), c.line);
    });
  }
  for (const char* typed : refused) {
    script.Then([&] { OpenGoToLine(); });
    script.Then([&] { AskForLine(typed); });
    script.Then([&] {
      SCOPED_TRACE(typed);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, "Please specify a line from 1 to 6.");
      EXPECT_EQ(boxes.Boxes()[0].owner, GoToLineDialog());
      boxes.Clear();
      HWND dialog = GoToLineDialog();
      ASSERT_NE(dialog, nullptr) << "the dialog closed";
      ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    script.Then([&] {
      EXPECT_EQ(GoToLineDialog(), nullptr);
      ExpectBlock("last", size);
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer, std::chrono::seconds(200));
  EXPECT_EQ(ranges, std::vector<std::string>(3, "(1 to 6)"));
}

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
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Please specify a range from 1 to 9999 when setting the jump.");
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
