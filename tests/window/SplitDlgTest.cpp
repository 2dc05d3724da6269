// The split options dialog on its own: its template, how it opens, and what
// its buttons and boxes do with what a user types, messages included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CSplitDlg.h"
#include "SplitTestSupport.h"
#include "TemplateChecks.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr DWORD kBox = WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabel = WS_GROUP | SS_LEFT;
constexpr INT_PTR kStaysOpen = 0;  // the case leaves the dialog up
constexpr INT_PTR kEndedByTest = 99;

const char kPositiveInteger[] = "Please enter a positive integer.";
const char kInteger[] = "Please enter an integer.";
const char kIncrementerRange[] = "Please enter an integer between 1 and 9999.";
const char kMaskTooLong[] = "Please enter no more than 30 characters.";

const std::string kMask30(30, 'm');
const std::string kMask31(31, 'm');
// The limit counts characters, not the bytes of their UTF-8: two each here.
std::string Cyrillic(size_t count) {
  std::string mask;
  for (size_t i = 0; i < count; ++i) mask += u8"\u0436";
  return mask;
}
const std::string kCyrillicMask30 = Cyrillic(30);
const std::string kCyrillicMask31 = Cyrillic(31);

// In template order, which is also the tab order; edit boxes with what they
// show once the dialog is up.
const std::vector<TemplateControl> kControls = {
    {IDC_EQUALSIZE,
     "Button",
     "Equal Sized Files",
     {7, 7, 69, 10},
     WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {IDC_SPECIFICCOUNT, "Button", "Specific Number Of Files", {7, 45, 93, 10}, BS_AUTORADIOBUTTON},
    {kStaticId, "Static", "Max File Size (In Bytes)", {24, 27, 74, 8}, kLabel},
    {IDC_MAXSIZE, "Edit", "0", {103, 25, 48, 12}, kBox},
    {kStaticId, "Static", "Number Of Files", {25, 65, 51, 8}, kLabel},
    {IDC_FILECOUNT, "Edit", "0", {103, 63, 48, 12}, kBox},
    {kStaticId, "Static", "File Mask", {7, 83, 31, 8}, kLabel},
    {IDC_MASK, "Edit", "File_", {43, 81, 108, 12}, kBox},
    {kStaticId, "Static", "Mask Extension", {7, 101, 51, 8}, kLabel},
    {IDC_EXTENSION, "Edit", ".txt", {65, 99, 86, 12}, kBox},
    {kStaticId, "Static", "File Incrementer", {7, 119, 51, 8}, kLabel},
    {IDC_INCREMENTER, "Edit", "1", {65, 117, 86, 12}, kBox},
    // Both off as the dialog opens.
    {IDC_CHECKSUMS,
     "Button",
     "Write &checksums (SHA-256)",
     {7, 135, 144, 10},
     WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_LINE_ENDS,
     "Button",
     "Split at line &ends",
     {7, 149, 144, 10},
     WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDOK, "Button", "Split", {25, 165, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", {81, 165, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
};

class SplitDlgTest : public ::testing::Test {
 protected:
  HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }

  ViewerTestApp& app = ViewerTestApp::Get();
  CSplitDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(SplitDlgTest, TemplateGivesTheControlsInOrderWithTheBoxesForNumbersDisabled) {
  CreatedWindows created;
  script.Then([&] {
    HWND window = dialog.m_hWnd;
    EXPECT_EQ(TextOf(window), "Split File Options");
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << std::hex << style;
    ExpectDialogSizeAndFont(window, 158, 186, "MS Sans Serif", 8);
    ExpectControlsAsInTemplate(window, kControls);

    // The dialog opens the max-size box itself; the template has both number boxes disabled.
    std::vector<int> disabledAtCreation;
    for (const auto& made : created.All()) {
      if (made.parent == window && (made.style & WS_DISABLED))
        disabledAtCreation.push_back(made.id);
    }
    EXPECT_EQ(disabledAtCreation, (std::vector<int>{IDC_MAXSIZE, IDC_FILECOUNT}));
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
}

TEST_F(SplitDlgTest, OpensBySizeWithBothNumbersZeroAndTheFocusOnTheFirstButton) {
  script.Then([&] {
    EXPECT_EQ(ViewOf(dialog.m_hWnd), kDefaultView);
    EXPECT_EQ(::GetFocus(), Item(IDC_EQUALSIZE));
    EXPECT_EQ(::SendMessageA(Item(IDC_MASK), EM_GETLIMITTEXT, 0, 0), 30);
    // Typed at the end of a full mask, a character is refused.
    ::SetWindowTextA(Item(IDC_MASK), kMask30.c_str());
    ::SendMessageA(Item(IDC_MASK), EM_SETSEL, 30, 30);
    ::SendMessageA(Item(IDC_MASK), WM_CHAR, 'x', 1);
    EXPECT_EQ(TextOf(Item(IDC_MASK)), kMask30);
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Seen(dialog.m_options), Seen(SplitOptions{}));
}

// What a user does, and what the dialog makes of it.
struct EdgeCase {
  const char* name;
  std::vector<Action> actions;  // the last one presses a button
  std::vector<std::string> messages;
  INT_PTR result;       // kStaysOpen: the dialog is still up afterwards
  SeenOptions options;  // the record afterwards
  SplitView view;       // what the dialog shows afterwards, while it is up
  int focused;          // the box that has the focus afterwards, 0 if any
  bool selected;        // ... with all its text selected
};

// Failures name the case, not its bytes.
void PrintTo(const EdgeCase& edge, std::ostream* out) { *out << edge.name; }

constexpr int kAnyFocus = 0;

const SeenOptions kDefaults{EqualSize, 0, "File_", 1, 0, ".txt"};
const SplitView kClosed{};

const EdgeCase kEdgeCases[] = {
    {"CountButtonClearsTheSizeAndSwapsTheBoxes",
     {Typed(IDC_MAXSIZE, "500"), Clicked(IDC_SPECIFICCOUNT)},
     {},
     kStaysOpen,
     {FileCount, 0, "File_", 1, 0, ".txt"},
     {1, "0", false, "0", true, "File_", ".txt", "1"},
     kAnyFocus,
     false},
    {"SizeButtonAgainClearsATypedSize",
     {Typed(IDC_MAXSIZE, "500"), Clicked(IDC_EQUALSIZE)},
     {},
     kStaysOpen,
     kDefaults,
     kDefaultView,
     kAnyFocus,
     false},
    {"SizeButtonAfterCountClearsTheCountAndSwapsBack",
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "7"), Clicked(IDC_EQUALSIZE)},
     {},
     kStaysOpen,
     kDefaults,
     kDefaultView,
     kAnyFocus,
     false},
    {"SizeIsReadUpToTheFirstOtherCharacter",
     {Typed(IDC_MAXSIZE, "12abc"), Clicked(IDOK)},
     {},
     IDOK,
     {EqualSize, 12, "File_", 1, 0, ".txt"},
     kClosed,
     kAnyFocus,
     false},
    {"MinusOneIsTheLargestSize",
     {Typed(IDC_MAXSIZE, "-1"), Clicked(IDOK)},
     {},
     IDOK,
     {EqualSize, 4294967295u, "File_", 1, 0, ".txt"},
     kClosed,
     kAnyFocus,
     false},
    {"CountIsTakenInCountMode",
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "3"), Clicked(IDOK)},
     {},
     IDOK,
     {FileCount, 0, "File_", 1, 3, ".txt"},
     kClosed,
     kAnyFocus,
     false},
    {"SizeLeftAtZeroCloses", {Clicked(IDOK)}, {}, IDOK, kDefaults, kClosed, kAnyFocus, false},
    {"SizeWithoutDigitsIsRefusedTwiceOnSplit",
     {Typed(IDC_MAXSIZE, "abc"), Clicked(IDOK)},
     {kPositiveInteger, kPositiveInteger},
     kStaysOpen,
     kDefaults,
     {0, "abc", true, "0", false, "File_", ".txt", "1"},
     IDC_MAXSIZE,
     true},
    {"IncrementerZeroIsRefusedTwiceAndTheBoxesKeepWhatWasTyped",
     {Typed(IDC_MAXSIZE, "5"), Typed(IDC_MASK, "part"), Typed(IDC_EXTENSION, ".bin"),
      Typed(IDC_INCREMENTER, "0"), Clicked(IDOK)},
     {kIncrementerRange, kIncrementerRange},
     kStaysOpen,
     // Read before the check failed: stored; the extension comes later.
     {EqualSize, 5, "part", 0, 0, ".txt"},
     {0, "5", true, "0", false, "part", ".bin", "0"},
     IDC_INCREMENTER,
     true},
    {"Incrementer10000IsRefusedTwice",
     {Typed(IDC_INCREMENTER, "10000"), Clicked(IDOK)},
     {kIncrementerRange, kIncrementerRange},
     kStaysOpen,
     {EqualSize, 0, "File_", 10000, 0, ".txt"},
     {0, "0", true, "0", false, "File_", ".txt", "10000"},
     IDC_INCREMENTER,
     true},
    {"IncrementerZeroThenCancelClosesAfterOneMessage",
     {Typed(IDC_INCREMENTER, "0"), Clicked(IDCANCEL)},
     {kIncrementerRange},
     IDCANCEL,
     {EqualSize, 0, "File_", 0, 0, ".txt"},
     kClosed,
     kAnyFocus,
     false},
    {"MaskOf31CharactersIsRefusedTwice",
     {Typed(IDC_MASK, kMask31.c_str()), Clicked(IDOK)},
     {kMaskTooLong, kMaskTooLong},
     kStaysOpen,
     {EqualSize, 0, kMask31, 1, 0, ".txt"},
     {0, "0", true, "0", false, kMask31, ".txt", "1"},
     IDC_MASK,
     true},
    {"MaskOf30CharactersIsTaken",
     {Typed(IDC_MASK, kMask30.c_str()), Clicked(IDOK)},
     {},
     IDOK,
     {EqualSize, 0, kMask30, 1, 0, ".txt"},
     kClosed,
     kAnyFocus,
     false},
    {"CyrillicMaskOf31CharactersIsRefusedTwice",
     {Typed(IDC_MASK, kCyrillicMask31.c_str()), Clicked(IDOK)},
     {kMaskTooLong, kMaskTooLong},
     kStaysOpen,
     {EqualSize, 0, kCyrillicMask31, 1, 0, ".txt"},
     {0, "0", true, "0", false, kCyrillicMask31, ".txt", "1"},
     IDC_MASK,
     true},
    {"CyrillicMaskOf30CharactersAndAnExtensionInGreekAreTaken",
     {Typed(IDC_MASK, kCyrillicMask30.c_str()), Typed(IDC_EXTENSION, u8".\u03ba\u03b5\u03af"),
      Clicked(IDOK)},
     {},
     IDOK,
     {EqualSize, 0, kCyrillicMask30, 1, 0, u8".\u03ba\u03b5\u03af"},
     kClosed,
     kAnyFocus,
     false},
    // The mode is read before the failing box; the push puts back what the
    // record holds from that box on, the extension edited since included.
    {"BadIncrementerThenAModeButtonShowsOneMessageAndRestoresTheBoxes",
     {Typed(IDC_INCREMENTER, "abc"), Typed(IDC_EXTENSION, ".bin"), Clicked(IDC_SPECIFICCOUNT)},
     {kInteger},
     kStaysOpen,
     {FileCount, 0, "File_", 1, 0, ".txt"},
     {1, "0", false, "0", true, "File_", ".txt", "1"},
     IDC_INCREMENTER,
     false},
    {"BadIncrementerThenCancelClosesAfterOneMessage",
     {Typed(IDC_INCREMENTER, "abc"), Clicked(IDCANCEL)},
     {kInteger},
     IDCANCEL,
     kDefaults,
     kClosed,
     kAnyFocus,
     false},
};

class SplitDlgEdgeTest : public SplitDlgTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SplitDlgEdgeTest, ActsOnWhatWasTyped) {
  const EdgeCase& want = GetParam();
  HWND shown = nullptr;
  script.Then([&] {
    shown = dialog.m_hWnd;
    for (const Action& action : want.actions) Do(dialog.m_hWnd, action);
  });
  if (want.result == kStaysOpen) {
    // Runs only while the dialog is still up.
    script.Then([&] {
      EXPECT_EQ(ViewOf(dialog.m_hWnd), want.view);
      if (want.focused != kAnyFocus) {
        HWND box = Item(want.focused);
        EXPECT_EQ(::GetFocus(), box);
        if (want.selected) {
          DWORD from = 1, to = 0;
          ::SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                         reinterpret_cast<LPARAM>(&to));
          EXPECT_EQ(from, 0u);
          EXPECT_EQ(to, WideLength(TextOf(box)));  // the box counts UTF-16 units
        }
      }
      dialog.EndDialog(kEndedByTest);
    });
  }
  const INT_PTR result = script.Run(dialog, std::chrono::seconds(5));
  EXPECT_EQ(result, want.result == kStaysOpen ? kEndedByTest : want.result);
  EXPECT_EQ(TextsOf(boxes.Boxes()), want.messages);
  for (const CaughtBox& box : boxes.Boxes()) ExpectMessage(box, box.text, shown);
  EXPECT_EQ(Seen(dialog.m_options), want.options);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitDlgEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
