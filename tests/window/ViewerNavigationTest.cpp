// The viewer's navigation as the user drives it: the buttons, Enter in the
// boxes, the jump amount and the jump point, checked by what the boxes show.
#include <gtest/gtest.h>

#include <string>

#include "CBlockReader.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Blocks of four bytes, the last one short.
const std::string kFourBlocks = "aaaabbbbccccdd";

class ViewerNavigationTest : public ViewerTest {
 protected:
  // Jump amount 4, then a file of these bytes (a new one each time: the
  // one shown is held).
  void OpenWithJumpFour(const std::string& bytes) {
    path = dir.File("view" + std::to_string(++files) + ".dat");
    WriteBytes(path, bytes);
    SetJump(4);
    Open(path);
  }

  std::string path;
  int files = 0;
};

TEST_F(ViewerNavigationTest, NextWalksToTheEndAndBeginningStartsAgain) {
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    EXPECT_EQ(Fields(), (ViewerFields{path, "aaaa", "4", "", "14", "4"}));
    Click(IDOK);
    ExpectBlock("bbbb", 8);
    Click(IDOK);
    ExpectBlock("cccc", 12);
    Click(IDOK);
    ExpectBlock("dd", 14);
    Click(IDOK);  // at the end: nothing read, nothing changes
    ExpectBlock("dd", 14);
    Click(IDC_BEGINNING);
    ExpectBlock("aaaa", 4);
    EXPECT_EQ(Text(IDC_FILESIZE), "14");
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerNavigationTest, BlockShowsItsBytesUpToTheFirstZeroAsTheyAre) {
  script.Then([&] {
    OpenWithJumpFour(std::string("a\r\nb\tc\x01z\0hidden", 15));
    const std::string shown = "a\r\nb\tc\x01z";
    SetJump(10);  // the bytes after the zero count in the position
    Click(IDC_BEGINNING);
    ExpectBlock(shown, 10);
    SetJump(8);
    Click(IDC_BEGINNING);
    ExpectBlock(shown, 8);
    Click(IDOK);  // a block that starts with the zero shows nothing
    ExpectBlock("", 15);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerNavigationTest, BackDependsOnHowFarTheOffsetIsPastTheStart) {
  struct Case {
    const char* reachWithGo;  // the offset p, reached by Go
    const char* display;      // "typed" where Back does nothing
    uint64_t position;
  };
  const Case cases[] = {
      {"4", "typed", 4},   // p = J: nothing
      {"6", "aaaa", 4},    // J < p < 2J: the seek before the start is refused, first block
      {"8", "aaaa", 4},    // p = 2J: the first block
      {"12", "bbbb", 8},   // p > 2J: the block before the one shown
      {"14", "bbcc", 10},  // after the short last block
  };
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("p = ") + c.reachWithGo);
      Type(IDC_JUMPTO, c.reachWithGo);
      Click(IDC_GO);
      EXPECT_EQ(Text(IDC_POSITION), c.reachWithGo);
      Type(IDC_DISPLAY, "typed");
      Click(IDC_BACK);
      ExpectBlock(c.display, c.position);
    }
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerNavigationTest, EndShowsTheLastBlockOfAFileLongerThanTheJump) {
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    Click(IDC_END);
    ExpectBlock("ccdd", 14);
    EXPECT_EQ(Text(IDC_FILESIZE), "14");
    Click(IDC_BACK);  // two jumps back from the end, off Next's boundaries
    ExpectBlock("bbcc", 10);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerNavigationTest, EndOnAFileNoLongerThanTheJumpChangesNothing) {
  script.Then([&] {
    for (const std::string bytes : {"abc", "abcd"}) {
      SCOPED_TRACE(bytes);
      OpenWithJumpFour(bytes);
      ExpectBlock(bytes, bytes.size());
      Type(IDC_DISPLAY, "typed");
      // End leaves the offset at the end, so Next and Back read nothing either.
      for (int id : {IDC_END, IDOK, IDC_BACK}) {
        Click(id);
        ExpectBlock("typed", bytes.size());
      }
      Click(IDC_BEGINNING);
      ExpectBlock(bytes, bytes.size());
    }
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerNavigationTest, SetTakesAJumpInRangeAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* firstBlock;  // shown by "Beginning" afterwards
    bool refused;
  };
  const Case cases[] = {
      {"0", "aaaa", true},
      {"10000", "aaaa", true},
      {"-5", "aaaa", true},
      {"abc", "aaaa", true},
      {"", "aaaa", true},
      {"9999", "aaaabbbbccccdd", false},
      {"12abc", "aaaabbbbcccc", false},
      {"  7", "aaaabbb", false},
      {"1", "a", false},
  };
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("jump \"") + c.text + "\"");
      SetJump(4);
      boxes.Clear();
      Type(IDC_JUMP, c.text);
      Click(IDC_SET);
      EXPECT_EQ(Text(IDC_JUMP), c.text);  // kept as typed, also when refused
      EXPECT_EQ(boxes.Boxes().size(), c.refused ? 1u : 0u);
      if (!boxes.Boxes().empty()) ExpectRangeMessage(boxes.Boxes().front());
      Click(IDC_BEGINNING);
      EXPECT_EQ(Text(IDC_DISPLAY), c.firstBlock);
    }
    // A typed amount counts only once "Set" is pressed.
    SetJump(4);
    Type(IDC_JUMP, "2");
    Click(IDC_BEGINNING);
    EXPECT_EQ(Text(IDC_DISPLAY), "aaaa");
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerNavigationTest, GoShowsTheBlockEndingAtThePoint) {
  struct Case {
    const char* point;
    const char* display;  // "typed" where Go reads nothing
    uint64_t position;
  };
  const Case cases[] = {
      {"4", "aaaa", 4},                        // the text of J: the first block
      {"10", "bbcc", 10}, {"  8", "bbbb", 8},  // leading blanks are skipped
      {"14", "ccdd", 14},                      // the file size: the same block as End
      {"16", "dd", 14},                        // past the end: the block ends at the end
      {"18", "typed", 4},                      // the block would start at the end: nothing
      {"-1", "typed", 4},                      // 2^32 - 1
      {"", "typed", 4},                        // the range message
  };
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("point \"") + c.point + "\"");
      Click(IDC_BEGINNING);
      Type(IDC_DISPLAY, "typed");
      Type(IDC_JUMPTO, c.point);
      boxes.Clear();
      Click(IDC_GO);
      ExpectBlock(c.display, c.position);
      EXPECT_EQ(Text(IDC_JUMPTO), c.point);
      EXPECT_EQ(boxes.Boxes().size(), *c.point == '\0' ? 1u : 0u);
      if (!boxes.Boxes().empty()) ExpectRangeMessage(boxes.Boxes().front());
    }
    // The refused empty point left the offset where it was.
    Click(IDOK);
    ExpectBlock("bbbb", 8);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerNavigationTest, WithoutAFileNavigationDoesNothingButSetStillChecks) {
  script.Then([&] {
    const ViewerFields before = Fields();
    for (const char* point : {"", "5"}) {
      Type(IDC_JUMPTO, point);
      for (int id : {IDOK, IDC_BACK, IDC_BEGINNING, IDC_END, IDC_GO}) {
        Click(id);
        ViewerFields expected = before;
        expected.jumpTo = point;
        EXPECT_EQ(Fields(), expected) << "after command " << id << ", point \"" << point << "\"";
      }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    Type(IDC_JUMP, "0");
    Click(IDC_SET);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectRangeMessage(boxes.Boxes().front());
    Close();
  });
  script.Run(viewer);
}

// Enter in the jump boxes presses their own buttons (ViewerLinesTest).
TEST_F(ViewerNavigationTest, EnterInTheOtherBoxesShowsTheNextBlockAndNeverCloses) {
  const int boxIds[] = {IDC_PATH, IDC_DISPLAY, IDC_FILESIZE, IDC_POSITION, IDC_LINE};
  const std::string letters = "abcdefgh";
  script.Then([&] {
    path = dir.File("letters.txt");
    WriteBytes(path, letters);
    SetJump(1);
    Open(path);
  });
  for (size_t i = 0; i < std::size(boxIds); ++i) {
    script.Then([&, i] {
      // The box's own text stays what it was (the jump box "1").
      ::SetFocus(Item(boxIds[i]));
      PostKey(Item(boxIds[i]), VK_RETURN);
    });
    script.Then([&, i] {
      SCOPED_TRACE("Enter in box " + std::to_string(boxIds[i]));
      ExpectBlock(letters.substr(i + 1, 1), i + 2);
      EXPECT_NE(viewer.m_hWnd, nullptr);
    });
  }
  script.Then([&] { Close(); });
  EXPECT_EQ(script.Run(viewer), IDCANCEL);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerNavigationTest, TextTypedIntoTheDisplayIsReplacedAndNeverWritten) {
  script.Then([&] {
    OpenWithJumpFour(kFourBlocks);
    Type(IDC_DISPLAY, "typed over the block");
    Click(IDOK);
    ExpectBlock("bbbb", 8);
    Type(IDC_DISPLAY, "and again");
    Click(IDC_BACK);
    ExpectBlock("aaaa", 4);
    Close();
  });
  script.Run(viewer);
  viewer.CloseFile();
  EXPECT_EQ(ReadBytes(path), kFourBlocks);
}

// Bytes above 0x7F show as the system's ANSI code page (1252 here) reads
// them, as ever; what the box holds, in any script, comes back unchanged from
// a pull and the push after it.
TEST_F(ViewerNavigationTest, HighBytesShowAsTheCodePageReadsThemAndTypedTextSurvivesAPush) {
  script.Then([&] {
    OpenWithJumpFour("caf\xE9\x80\x81\xFF!");
    SetJump(8);
    Click(IDC_BEGINNING);
    ExpectBlock(u8"caf\u00e9\u20ac\u0081\u00ff!", 8);
    const std::string typed = u8"\u041e\u0442\u0447\u0451\u0442 \U0001F4C4 e\u0301 \u65e5\u672c";
    Type(IDC_DISPLAY, typed);
    SetJump(4);  // pulls every box, sets the jump, pushes them all
    EXPECT_EQ(Text(IDC_DISPLAY), typed);
    EXPECT_EQ(Text(IDC_JUMP), "4");
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
