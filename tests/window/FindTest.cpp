// The Find dialog and the viewer's Find commands, driven as a user drives them:
// Ctrl+F and F3 in the viewer's boxes, the system menu's entry, the dialog's
// boxes and buttons; checked by what the window and its boxes then show.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CFindDlg.h"
#include "CWnd.h"
#include "FindFixture.h"
#include "TemplateChecks.h"
#include "TestFiles.h"
#include "Utf16Bytes.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// In template order, which is also the tab order; the box with the text the
// dialog was given.
const std::vector<TemplateControl> kControls = {
    {kStaticId, "Static", "Fi&nd what:", {7, 9, 36, 8}, WS_GROUP | SS_LEFT},
    // A drop-down combo box as tall as its edit; its list takes the scroll bar.
    {IDC_FIND_TEXT,
     "ComboBox",
     "needle",
     {45, 7, 126, 13},
     WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL},
    {IDC_MATCH_CASE, "Button", "Match &case", {7, 24, 60, 10}, WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_FIND_REGEX,
     "Button",
     "Regular e&xpression",
     {7, 36, 84, 10},
     WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_FIND_WRAP, "Button", "&Wrap around", {7, 48, 60, 10}, WS_TABSTOP | BS_AUTOCHECKBOX},
    {kStaticId, "Button", "Direction", {99, 22, 72, 22}, BS_GROUPBOX},
    // The tab stop is the checked button's: Down, as the dialog opens.
    {IDC_FIND_UP, "Button", "&Up", {105, 31, 28, 10}, WS_GROUP | BS_AUTORADIOBUTTON},
    {IDC_FIND_DOWN, "Button", "&Down", {135, 31, 32, 10}, WS_TABSTOP | BS_AUTORADIOBUTTON},
    {IDOK, "Button", "&Find Next", {179, 6, 50, 14}, WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", {179, 24, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_FIND_ALL, "Button", "Find &All", {179, 42, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
};

TEST_F(FindTest, TheDialogHasItsTemplateAndFindNextOnlyWithText) {
  CFindDlg dialog;
  dialog.m_text = "needle";
  ModalScript own;
  own.Then([&] {
    HWND window = dialog.m_hWnd;
    EXPECT_EQ(TextOf(window), "Find");
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    ExpectDialogSizeAndFont(window, 236, 62, "MS Sans Serif", 8);
    ExpectControlsAsInTemplate(window, kControls);
    // No letter twice: each Alt+letter reaches one control.
    std::set<int> letters;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const std::string label = TextOf(child);
      const size_t amp = label.find('&');
      if (amp == std::string::npos || amp + 1 >= label.size()) continue;
      EXPECT_TRUE(letters.insert(std::toupper(static_cast<unsigned char>(label[amp + 1]))).second)
          << label;
    }
    HWND box = FindTextEdit(window);
    EXPECT_EQ(::SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 255);
    EXPECT_EQ(::GetFocus(), box);
    HWND findNext = ::GetDlgItem(window, IDOK);
    EXPECT_TRUE(::IsWindowEnabled(findNext));
    TypeFindText(window, "");
    EXPECT_FALSE(::IsWindowEnabled(findNext));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDC_FIND_ALL)));
    // Enter with the box empty goes nowhere.
    ::SetFocus(box);
    PostKey(box, VK_RETURN);
  });
  own.Then([&] {
    ASSERT_NE(dialog.m_hWnd, nullptr) << "closed with an empty box";
    TypeFindText(dialog.m_hWnd, "x");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_FIND_ALL)));
    PostKey(FindTextEdit(dialog.m_hWnd), VK_RETURN);
  });
  EXPECT_EQ(own.Run(dialog), IDOK);
  EXPECT_EQ(dialog.m_text, "x");
  EXPECT_FALSE(dialog.m_matchCase);
  EXPECT_FALSE(dialog.m_regex);
  EXPECT_FALSE(dialog.m_wrap);
  EXPECT_FALSE(dialog.m_up);  // Down, as the dialog opens
}

// Alt with each letter: the label's moves to the box, the others act as a
// click; Find Next last, which closes the dialog with what the keys chose.
TEST_F(FindTest, EveryLetterOfTheDialogReachesItsControl) {
  CFindDlg dialog;
  dialog.m_text = "needle";
  ModalScript own;
  HWND findNext = nullptr;
  own.Then([&] {
    findNext = ::GetDlgItem(dialog.m_hWnd, IDOK);
    ::SetFocus(findNext);
    PostAltKey(findNext, 'N');
  });
  own.Then([&] {
    EXPECT_EQ(::GetFocus(), FindTextEdit(dialog.m_hWnd));
    PostAltKey(::GetFocus(), 'C');
  });
  own.Then([&] {
    EXPECT_TRUE(IsChecked(dialog.m_hWnd, IDC_MATCH_CASE));
    PostAltKey(::GetFocus(), 'X');
  });
  own.Then([&] {
    EXPECT_TRUE(IsChecked(dialog.m_hWnd, IDC_FIND_REGEX));
    PostAltKey(::GetFocus(), 'W');
  });
  own.Then([&] {
    EXPECT_TRUE(IsChecked(dialog.m_hWnd, IDC_FIND_WRAP));
    PostAltKey(::GetFocus(), 'U');
  });
  own.Then([&] {
    EXPECT_TRUE(IsChecked(dialog.m_hWnd, IDC_FIND_UP));
    EXPECT_FALSE(IsChecked(dialog.m_hWnd, IDC_FIND_DOWN));
    PostAltKey(::GetFocus(), 'D');
  });
  own.Then([&] {
    EXPECT_TRUE(IsChecked(dialog.m_hWnd, IDC_FIND_DOWN));
    PostAltKey(::GetFocus(), 'U');
  });
  own.Then([&] { PostAltKey(::GetFocus(), 'F'); });
  EXPECT_EQ(own.Run(dialog, std::chrono::seconds(10)), IDOK);
  EXPECT_EQ(dialog.m_text, "needle");
  EXPECT_TRUE(dialog.m_matchCase);
  EXPECT_TRUE(dialog.m_regex);
  EXPECT_TRUE(dialog.m_wrap);
  EXPECT_TRUE(dialog.m_up);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FindTest, TheSystemMenuHasFindJustAboveTheAboutEntryWhichStaysLast) {
  script.Then([&] {
    HMENU menu = ::GetSystemMenu(viewer.m_hWnd, FALSE);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 4);
    char text[64] = {};
    ::GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Plankview...");
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_TRUE(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    ::GetMenuStringA(menu, count - 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Find...");
    EXPECT_TRUE(::GetMenuState(menu, count - 4, MF_BYPOSITION) & MF_SEPARATOR);
    Close();
  });
  script.Run(viewer);
}

// Every way in opens the same dialog over the viewer; Cancel searches nothing,
// and the keys leave no trace in the boxes they were pressed in.
TEST_F(FindTest, CtrlFInAnyBoxTheMenuEntryAndAFirstF3OpenTheDialog) {
  struct Way {
    const char* what;
    std::function<void()> open;
  };
  const Way ways[] = {
      {"Ctrl+F on Next", [this] { PressCtrlF(IDOK); }},
      {"Ctrl+F in the display box", [this] { PressCtrlF(IDC_DISPLAY); }},
      {"Ctrl+F in the jump box", [this] { PressCtrlF(IDC_JUMP); }},
      {"the menu entry", [this] { ::PostMessageA(viewer.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0); }},
      {"F3 with no search before", [this] { PostKey(Item(IDC_JUMPTO), VK_F3); }},
  };
  ViewerFields before;
  script.Then([&] {
    OpenWithJumpFour("abcdefgh");
    // F without Ctrl is only a letter.
    ::SetFocus(Item(IDC_JUMPTO));
    PostKey(Item(IDC_JUMPTO), 'F');
  });
  script.Then([&] {
    EXPECT_EQ(FindDialog(), nullptr);
    EXPECT_EQ(Text(IDC_JUMPTO), "f");
    Type(IDC_JUMPTO, "");
    before = Fields();
  });
  for (const Way& way : ways) {
    script.Then([&] { way.open(); });
    script.Then([&] {
      HoldCtrl(false);
      SCOPED_TRACE(way.what);
      HWND dialog = FindDialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_FALSE(::IsWindowEnabled(viewer.m_hWnd));
      EXPECT_EQ(::GetFocus(), FindTextEdit(dialog));
      EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDC_FIND_TEXT)), "");
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
      // Typed, then cancelled: nothing searched, nothing remembered.
      TypeFindText(dialog, "cde");
      PressIn(dialog, IDCANCEL);
    });
    script.Then([&] {
      SCOPED_TRACE(way.what);
      EXPECT_EQ(FindDialog(), nullptr);
      EXPECT_TRUE(::IsWindowEnabled(viewer.m_hWnd));
      EXPECT_EQ(Fields(), before);
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FindTest, WithNoFileOpenCtrlFAndF3DoNothing) {
  script.Then([&] { PressCtrlF(IDOK); });
  script.Then([&] {
    HoldCtrl(false);
    EXPECT_EQ(FindDialog(), nullptr);
    PostKey(Item(IDOK), VK_F3);
    ::PostMessageA(viewer.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
  });
  script.Then([&] {
    EXPECT_EQ(FindDialog(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(viewer.m_hWnd));
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Three matches in either case; blocks of four bytes.
const std::string kHaystack = "..Needle..needle...NEEDLE.";

TEST_F(FindTest, FindNextShowsTheMatchSelectedAndF3WalksTheRestThenSaysItIsNotThere) {
  script.Then([&] {
    OpenWithJumpFour(kHaystack);
    PressCtrlF(IDC_DISPLAY);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("needle", false);
  });
  script.Then([&] {
    // As far as the block goes: four of the six bytes.
    ExpectMatch("Need", 6, 4);
    EXPECT_EQ(Text(IDC_JUMPTO), "");
    SetJump(8);
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("needle..", 18, 6);
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("NEEDLE.", 26, 6);
    PressF3();
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0], "Cannot find \"needle\".");
    ExpectBlock("NEEDLE.", 26);
    Click(IDC_BACK);  // two blocks back from the end of the match's block
    ExpectBlock("needle..", 18);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FindTest, MatchCaseFindsOnlyThatCaseAndTheDialogRemembersBoth) {
  script.Then([&] {
    OpenWithJumpFour(kHaystack);
    ::PostMessageA(viewer.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
  });
  script.Then([&] { FindInDialog("NEEDLE", true); });
  script.Then([&] {
    ExpectMatch("NEED", 23, 4);
    Click(IDC_BEGINNING);
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    HWND dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDC_FIND_TEXT)), "NEEDLE");
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dialog, IDC_MATCH_CASE), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
    // The same text from the first block again, now in either case.
    ::SendMessageA(::GetDlgItem(dialog, IDC_MATCH_CASE), BM_SETCHECK, BST_UNCHECKED, 0);
    PressIn(dialog, IDOK);
  });
  script.Then([&] {
    ExpectMatch("Need", 6, 4);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FindTest, NoMatchSaysSoWithTheTextAndLeavesTheViewAndTheOffset) {
  script.Then([&] {
    OpenWithJumpFour("abcdefghijkl");
    Click(IDOK);  // [4, 8)
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("abc \"x\"", false);  // only before the block on display, and not quite
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0], "Cannot find \"abc \"x\"\".");
    ExpectBlock("efgh", 8);
    Click(IDOK);  // the offset stayed after the block
    ExpectBlock("ijkl", 12);
    Close();
  });
  script.Run(viewer);
}

// Text typed in any script is looked for as the code page (1252 here) writes
// it, as the block shows it; what the code page cannot write is not there.
TEST_F(FindTest, TypedTextIsFoundAsTheCodePageWritesItAndSelectedWhole) {
  const std::string typed = u8"Gr\u00f6\u00dfe";
  const std::string other = u8"\u041e\u0442\u0447\u0451\u0442";
  script.Then([&] {
    OpenWithJumpFour(std::string("x ??????. ") +
                     "Gr\xF6\xDF"
                     "e \x80 ok");
    SetJump(9);
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog(typed, false);
  });
  script.Then([&] {
    // Five characters, two of them above 0x7F, each one unit in the box.
    ExpectMatch(u8"Gr\u00f6\u00dfe \u20ac o", 19, 5);
    PressCtrlF(IDC_DISPLAY);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog(other, false);  // the file's "??????" is not it
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectNotFound(boxes.Boxes()[0], "Cannot find \"" + other + "\".");
    ExpectBlock(u8"Gr\u00f6\u00dfe \u20ac o", 19);
    Close();
  });
  script.Run(viewer);
}

// A navigation command between two searches: the next one starts from the
// block it showed.
TEST_F(FindTest, AfterNavigatingTheSearchStartsFromTheBlockOnDisplay) {
  script.Then([&] {
    OpenWithJumpFour("ab..ab..ab..ab..");
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("ab", true);
  });
  script.Then([&] {
    ExpectMatch("ab..", 4, 2);  // in the first block
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("ab..", 8, 2);
    Click(IDC_END);
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("ab..", 16, 2);
    Type(IDC_JUMPTO, "10");
    Click(IDC_GO);  // [6, 10)
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("ab..", 12, 2);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Up finds the last match that starts before the block on display; F3 then
// goes on the way chosen, Shift+F3 always up; Down again from the match.
// F3 looks again the way the dialog was last told, Shift+F3 the other way,
// with either way chosen. After each key, the match shown, or the block
// left as it was when there is none that way.
struct RepeatKey {
  bool shift;
  bool found;
  const char* display;
  uint64_t position;
};

struct RepeatCase {
  const char* name;
  bool up;            // chosen in the dialog, from the end; else from the start
  const char* first;  // the dialog's match
  uint64_t firstPosition;
  std::vector<RepeatKey> keys;
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

const RepeatCase kRepeats[] = {
    {"UpChosen",
     true,
     "NEED",
     23,
     {{false, true, "need", 14},
      {true, true, "NEED", 23},
      {true, false, "NEED", 23},
      {false, true, "need", 14},
      {false, true, "Need", 6}}},
    {"DownChosen",
     false,
     "Need",
     6,
     {{false, true, "need", 14},
      {true, true, "Need", 6},
      {true, false, "Need", 6},
      {false, true, "need", 14},
      {false, true, "NEED", 23}}},
};

class FindRepeatTest : public FindTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(FindRepeatTest, F3GoesTheWayChosenAndShiftF3TheOther) {
  const RepeatCase& c = GetParam();
  size_t notFound = 0;
  script.Then([&] {
    OpenWithJumpFour(kHaystack);
    if (c.up) Click(IDC_END);  // [22, 26)
    PressCtrlF(IDC_DISPLAY);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("needle", false, c.up);
  });
  script.Then([&] { ExpectMatch(c.first, c.firstPosition, 4); });
  for (const RepeatKey& key : c.keys) {
    script.Then([&, key] {
      if (key.shift) {
        PressShiftF3();
      } else {
        PressF3();
      }
    });
    script.Then([&, key] {
      HoldShift(false);
      const char* pressed = key.shift ? "Shift+F3" : "F3";
      if (key.found) {
        ExpectMatch(key.display, key.position, 4);
        EXPECT_EQ(boxes.Boxes().size(), notFound) << pressed;
      } else {
        ++notFound;
        ASSERT_EQ(boxes.Boxes().size(), notFound) << pressed;
        ExpectNotFound(boxes.Boxes().back(), "Cannot find \"needle\".");
        ExpectBlock(key.display, key.position);
      }
    });
  }
  script.Then([&] {
    // The dialog keeps the way chosen.
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    HWND dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsChecked(dialog, IDC_FIND_UP), c.up);
    PressIn(dialog, IDCANCEL);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, FindRepeatTest, ::testing::ValuesIn(kRepeats),
                         [](const auto& info) { return std::string(info.param.name); });

// With the file's mark first.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16Bytes(text, bigEndian);
}

// Typed text is looked for as the file writes it: UTF-8, or UTF-16 by the
// file's mark; without Match case, letters of every script in either case.
TEST_F(FindTest, TextIsFoundAsTheFileWritesItInEitherCaseOfAnyScript) {
  const std::string report = u8"\u043e\u0442\u0447\u0451\u0442";         // отчёт
  const std::string wisdom = u8"\u03c3\u03bf\u03c6\u03af\u03b1";         // σοφία
  const std::u16string upperReport = u"\u041e\u0422\u0427\u0401\u0422";  // ОТЧЁТ
  struct Case {
    const char* label;
    std::string bytes;
    std::string typed;
    std::string display;  // the block of ten bytes at the match
  };
  const Case cases[] = {
      {"UTF-8, upper case", u8"x \u041e\u0422\u0427\u0401\u0422 y", report,
       u8"\u041e\u0422\u0427\u0401\u0422"},
      {"UTF-8, title case", u8"x \u041e\u0442\u0447\u0451\u0442 y", report,
       u8"\u041e\u0442\u0447\u0451\u0442"},
      {"UTF-8 Greek", u8"x \u03a3\u039f\u03a6\u038a\u0391 y", wisdom,
       u8"\u03a3\u039f\u03a6\u038a\u0391"},
      {"UTF-16 LE", Utf16(u"ab " + upperReport + u" c", false), report,
       u8"\u041e\u0422\u0427\u0401\u0422"},
      {"UTF-16 BE", Utf16(u"ab " + upperReport + u" c", true), report,
       u8"\u041e\u0422\u0427\u0401\u0422"},
  };
  for (const Case& c : cases) {
    script.Then([&] {
      OpenWithJumpFour(c.bytes);
      SetJump(10);
      PressCtrlF(IDOK);
    });
    script.Then([&] {
      HoldCtrl(false);
      FindInDialog(c.typed, false);
    });
    script.Then([&] {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(Text(IDC_DISPLAY), c.display);
      EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{5}));
      EXPECT_TRUE(boxes.Boxes().empty());
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
}

TEST_F(FindTest, UpAndF3FromTheEndOfAFiveGiBFileFindMatchesPastFourGiB) {
  constexpr uint64_t k4GiB = uint64_t{1} << 32;
  script.Then([&] {
    path = dir.File("large.bin");
    MakeSizedFile(path, 5 * k4GiB / 4);
    WriteBytesAt(path, k4GiB + 50, "needle");
    WriteBytesAt(path, k4GiB + 100, "needle");
    SetJump(8);
    Open(path);
    Click(IDC_END);
    PressCtrlF(IDOK);
  });
  script.Then([&] {
    HoldCtrl(false);
    FindInDialog("NEEDLE", false, true);
  });
  script.Then([&] {
    ExpectMatch("needle", k4GiB + 108, 6);
    Click(IDC_END);
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("needle", k4GiB + 108, 6);
    PressF3();
  });
  script.Then([&] {
    ExpectMatch("needle", k4GiB + 58, 6);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace

namespace {

std::vector<std::string> ListedTexts(HWND dialog) {
  HWND box = ::GetDlgItem(dialog, IDC_FIND_TEXT);
  std::vector<std::string> texts;
  for (LRESULT i = 0; i < ::SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
    std::wstring text(static_cast<size_t>(::SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        ::SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
    texts.push_back(Utf8(text));
  }
  return texts;
}

}  // namespace

// "Find what" lists the texts it is given; one chosen from the list, with the
// box empty, enables Find Next and is the text searched for.
TEST_F(FindTest, ATextChosenFromTheListIsTheOneSearchedFor) {
  CFindDlg dialog;
  dialog.m_texts = {"второй", "first"};
  ModalScript own;
  own.Then([&] {
    HWND window = dialog.m_hWnd;
    EXPECT_EQ(ListedTexts(window), (std::vector<std::string>{"второй", "first"}));
    EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_FIND_TEXT)), "");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
    // As a click in the list: the selection, then the combo box's notice.
    HWND box = ::GetDlgItem(window, IDC_FIND_TEXT);
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_FIND_TEXT, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDC_FIND_ALL)));
    PressIn(window, IDOK);
  });
  EXPECT_EQ(own.Run(dialog), IDOK);
  EXPECT_EQ(dialog.m_text, "второй");
}

// The texts searched for are listed most recent first, none twice, up to 10;
// they and the dialog's choices come back in the next window.
TEST_F(FindTest, TheLastTenTextsAndTheChoicesComeBackInTheNextWindow) {
  OpenWithJumpFour("needle and thread");
  std::vector<std::string> searched;
  for (int i = 1; i <= 11; ++i) searched.push_back("text " + std::to_string(i));
  searched.push_back("text 5");
  searched.push_back("needle");
  for (size_t i = 0; i < searched.size(); ++i) {
    script.Then([&] { PressCtrlF(IDOK); });
    script.Then([&, i] {
      HoldCtrl(false);
      const bool last = i + 1 == searched.size();
      FindInDialog(searched[i], last ? FindChoices{true, true, true, true} : FindChoices{});
    });
  }
  std::vector<std::string> listed;
  script.Then([&] { PressCtrlF(IDOK); });
  script.Then([&] {
    HoldCtrl(false);
    listed = ListedTexts(FindDialog());
    PressIn(FindDialog(), IDCANCEL);
    Close();
  });
  script.Run(viewer);
  const std::vector<std::string> expected = {"needle", "text 5", "text 11", "text 10", "text 9",
                                             "text 8", "text 7", "text 6",  "text 4",  "text 3"};
  EXPECT_EQ(listed, expected);

  CViewerDlg second;
  second.OpenAtStart(path);
  ModalScript again;
  HWND find = nullptr;
  std::vector<bool> checked;
  again.Then([&] { ::PostMessageA(second.m_hWnd, WM_COMMAND, ID_FIND, 0); });
  again.Then([&] {
    find = FindThreadWindow([&](HWND window) {
      return ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == second.m_hWnd &&
             TextOf(window) == "Find";
    });
    ASSERT_NE(find, nullptr);
    listed = ListedTexts(find);
    for (int id : {IDC_MATCH_CASE, IDC_FIND_REGEX, IDC_FIND_WRAP, IDC_FIND_UP}) {
      checked.push_back(IsChecked(find, id));
    }
    PressIn(find, IDCANCEL);
    ::PostMessageA(second.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  });
  again.Run(second);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(checked, std::vector<bool>(4, true));
}
