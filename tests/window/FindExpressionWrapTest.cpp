// Find with a regular expression and with Wrap around, through the real
// window: the match selected, the two boxes of an expression that cannot be
// searched with, going on from the other end with the status line saying so,
// and a search that the engine gives up on while the window keeps answering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "FindFixture.h"
#include "JobWatching.h"
#include "ReadHold.h"

namespace {

using Choices = FindChoices;

// Regular expression and Wrap around checked, Match case not, Down.
const Choices kExpressionWrapped{false, false, true, true};

// An expression is matched within a line, in either case; F3 goes on with it
// and, past the last match, from the beginning. The dialog opens again with
// both new boxes as they were left.
TEST_F(FindTest, AnExpressionIsFoundSelectedAndTheDialogKeepsItsBoxes) {
  script.Then([&] {
    OpenWithJumpFour("id=12 x\nid=345 y\nid=6789\n");
    SetJump(8);
    PressCtrlF(IDC_DISPLAY);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("ID=[0-9]{3} ", kExpressionWrapped);
  });
  script.Then([&] {
    ExpectMatch("id=345 y", 16, 7);
    EXPECT_EQ(Text(IDC_STATUS), "");
    PressF3();  // "id=6789" has four digits: the only match again, from the beginning
  });
  script.Then([&] {
    ExpectMatch("id=345 y", 16, 7);
    EXPECT_EQ(Text(IDC_STATUS), "Find continued from the beginning.");
    EXPECT_TRUE(boxes.Boxes().empty());
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    HWND dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDC_FIND_TEXT)), "ID=[0-9]{3} ");
    EXPECT_FALSE(IsChecked(dialog, IDC_MATCH_CASE));
    EXPECT_TRUE(IsChecked(dialog, IDC_FIND_REGEX));
    EXPECT_TRUE(IsChecked(dialog, IDC_FIND_WRAP));
    // Unchecked and cancelled: the choice stays as Find Next last took it.
    SetCheck(dialog, IDC_FIND_REGEX, false);
    SetCheck(dialog, IDC_FIND_WRAP, false);
    PressIn(dialog, IDCANCEL);
  });
  script.Then([&] { PressCtrlF(IDOK); });
  script.Then([&] {
    HoldCtrl(false);
    HWND dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsChecked(dialog, IDC_FIND_REGEX));
    EXPECT_TRUE(IsChecked(dialog, IDC_FIND_WRAP));
    // As plain text the brackets are only characters: not in the file.
    FindInDialog("ID=[0-9]{3} ", Choices{});
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0], "Cannot find \"ID=[0-9]{3} \".");
    Close();
  });
  script.Run(viewer);
}

// An expression that does not compile, and one the engine gives up on: each
// its own box, and the view, the offset and the status line as they were.
TEST_F(FindTest, AnExpressionThatCannotBeSearchedWithSaysWhyAndLeavesTheView) {
  struct Case {
    const char* pattern;
    const char* message;
  };
  const Case cases[] = {
      {"a(b", "Cannot search for \"a(b\": it is not a valid regular expression."},
      {"(a+)+$",
       "Cannot search for \"(a+)+$\": the regular expression is too complex to search this file "
       "with."},
  };
  ViewerFields before;
  script.Then([&] {
    OpenWithJumpFour("x\n" + std::string(20000, 'a') + "b\nlast\n");
    Click(IDOK);  // [4, 8)
    Type(IDC_STATUS, "find.log became shorter; following its new end.");
    before = Fields();
  });
  for (const Case& c : cases) {
    script.Then([&] { PressCtrlF(IDC_DISPLAY); });
    script.Then([&] {
      HoldCtrl(false);
      boxes.Clear();
      FindInDialog(c.pattern, kExpressionWrapped);
    });
    script.Then([&] {
      SCOPED_TRACE(c.pattern);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      ExpectNotFound(boxes.Boxes()[0], c.message);
      EXPECT_EQ(Fields(), before);
      EXPECT_EQ(Text(IDC_STATUS), "find.log became shorter; following its new end.");
    });
  }
  script.Then([&] {
    Click(IDOK);  // the offset stayed after the block
    ExpectBlock("aaaa", 12);
    Close();
  });
  script.Run(viewer);
}

// Matches at 2, 10 and 19; blocks of four bytes.
const std::string kHaystackWrapped = "..Needle..needle...NEEDLE.";

// Past the last match F3 goes on from the beginning, past the first Shift+F3
// from the end, each saying so; a Find that did not need to clears that line
// but leaves another command's text. "Cannot find" only with no match anywhere.
TEST_F(FindTest, WrapAroundGoesOnFromEitherEndAndSaysSoOnTheStatusLine) {
  script.Then([&] {
    OpenWithJumpFour(kHaystackWrapped);
    Type(IDC_STATUS, "find1.txt was replaced by a new file; showing the new one.");
    PressCtrlF(IDC_DISPLAY);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("needle", Choices{false, false, false, true});
  });
  const struct Step {
    bool shift;
    const char* display;
    uint64_t position;
    const char* status;
  } steps[] = {
      {false, "need", 14, "find1.txt was replaced by a new file; showing the new one."},
      {false, "NEED", 23, "find1.txt was replaced by a new file; showing the new one."},
      {false, "Need", 6, "Find continued from the beginning."},
      {false, "need", 14, ""},
      {true, "Need", 6, ""},
      {true, "NEED", 23, "Find continued from the end."},
      {true, "need", 14, ""},
  };
  script.Then([&] { ExpectMatch("Need", 6, 4); });
  for (const Step& step : steps) {
    script.Then([&] {
      if (step.shift) {
        PressShiftF3();
      } else {
        PressF3();
      }
    });
    script.Then([&] {
      HoldShift(false);
      SCOPED_TRACE(std::string(step.shift ? "Shift+F3 to " : "F3 to ") +
                   std::to_string(step.position));
      ExpectMatch(step.display, step.position, 4);
      EXPECT_EQ(Text(IDC_STATUS), step.status);
    });
  }
  script.Then([&] { PressCtrlF(IDOK); });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("pin", Choices{false, true, false, true});
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0], "Cannot find \"pin\".");
    ExpectBlock("need", 14);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FindTest, UpFromTheStartOfAFiveGiBFileWrapsToAMatchPastFourGiB) {
  constexpr uint64_t k4GiB = uint64_t{1} << 32;
  script.Then([&] {
    path = dir.File("large.bin");
    MakeSizedFile(path, 5 * k4GiB / 4);
    WriteBytesAt(path, k4GiB + 100, "needle");
    SetJump(8);
    Open(path);
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("NEEDLE", Choices{false, true, false, true});
  });
  script.Then([&] {
    ExpectMatch("needle", k4GiB + 108, 6);
    EXPECT_EQ(Text(IDC_STATUS), "Find continued from the end.");
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// (a+)+$ on a long line of a's that ends in b: the engine gives up, and the
// box says so. The search runs as a long job: held at its first read, and
// after that until its box, the window answers a message sent to it.
TEST_F(FindTest, ThePathologicalPatternEndsWithItsMessageWhileTheWindowAnswers) {
  path = dir.File("pathological.txt");
  WriteBytes(path, std::string(100000, 'a') + "b\n");
  ReadHold reads(path);
  ASSERT_TRUE(reads.Patched()) << "the reads of the file cannot be held";
  reads.HoldAt(0);
  Watcher watcher;
  std::atomic<bool> boxUp{false};
  std::vector<bool> answeredWhileHeld, answeredAfter;
  boxes.AnswerNext([&](const CaughtBox& box) {
    boxUp = true;
    BoxCatcher::Press(box.hWnd, IDOK);
  });
  HWND window = nullptr;
  const auto answers = [&window] {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
  };
  script.Then([&] {
    SetJump(8);
    Open(path);
    window = viewer.m_hWnd;
    watcher.Start([&] {
      if (!reads.AwaitHeld()) {
        ADD_FAILURE() << "the search never read the file off the window's thread";
        return;
      }
      for (int i = 0; i < 5; ++i) answeredWhileHeld.push_back(answers());
      reads.HoldAt(UINT64_MAX - 1);
      reads.Release();
      while (!boxUp) {
        answeredAfter.push_back(answers());
        ::Sleep(20);
      }
    });
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("(a+)+$", Choices{true, false, true, false});
  });
  script.Then([&] {
    watcher.Finish();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0],
                   "Cannot search for \"(a+)+$\": the regular expression is too complex to "
                   "search this file with.");
    ExpectBlock("aaaaaaaa", 8);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_EQ(answeredWhileHeld, std::vector<bool>(5, true));
  EXPECT_EQ(answeredAfter, std::vector<bool>(answeredAfter.size(), true));
  EXPECT_FALSE(reads.GaveUp());
}

}  // namespace
