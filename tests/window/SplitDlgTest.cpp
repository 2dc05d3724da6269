// The split options dialog on its own: its template, how it opens, what its
// buttons, boxes and lists do with what a user types, messages included, the
// lines saying what the split will write and where, and its mnemonics.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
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
// The list's scroll bar is its drop-down's, not the field's.
constexpr DWORD kList = WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr DWORD kLine = SS_LEFT | SS_NOPREFIX;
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
// show once the dialog is up, lists with their chosen entry. A list's height
// is its closed field's (21 pixels); open, it shows every entry (checked apart).
const std::vector<TemplateControl> kControls = {
    {IDC_EQUALSIZE,
     "Button",
     "&Equal Sized Files",
     {7, 7, 93, 10},
     WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {IDC_SPECIFICCOUNT, "Button", "Specific &Number Of Files", {7, 55, 93, 10}, BS_AUTORADIOBUTTON},
    {IDC_LINECOUNT_MODE, "Button", "Lines Pe&r File", {7, 87, 93, 10}, BS_AUTORADIOBUTTON},
    {kStaticId, "Static", "Max &File Size", {19, 23, 76, 8}, kLabel},
    {IDC_MAXSIZE, "Edit", "0", {100, 21, 50, 12}, kBox},
    {IDC_SIZE_UNIT, "ComboBox", "bytes", {154, 21, 40, 13}, kList},
    {kStaticId, "Static", "&Preset", {19, 39, 76, 8}, kLabel},
    {IDC_PRESETS, "ComboBox", "", {100, 37, 153, 13}, kList},
    {kStaticId, "Static", "Number &Of Files", {19, 71, 76, 8}, kLabel},
    {IDC_FILECOUNT, "Edit", "0", {100, 69, 50, 12}, kBox},
    {kStaticId, "Static", "N&umber Of Lines", {19, 103, 76, 8}, kLabel},
    {IDC_LINES_PER_FILE, "Edit", "1000000", {100, 101, 50, 12}, kBox},
    // Off as the dialog opens, as the check boxes below.
    {IDC_NAME_AFTER_SOURCE,
     "Button",
     "N&ame parts after the source",
     {7, 119, 246, 10},
     WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {kStaticId, "Static", "File &Mask", {7, 135, 88, 8}, kLabel},
    {IDC_MASK, "Edit", "File_", {100, 133, 153, 12}, kBox},
    {kStaticId, "Static", "Mask E&xtension", {7, 151, 88, 8}, kLabel},
    {IDC_EXTENSION, "Edit", ".txt", {100, 149, 153, 12}, kBox},
    {kStaticId, "Static", "File &Incrementer", {7, 167, 88, 8}, kLabel},
    {IDC_INCREMENTER, "Edit", "1", {100, 165, 50, 12}, kBox},
    {kStaticId, "Static", "&Digits", {166, 167, 33, 8}, kLabel},
    {IDC_DIGITS, "Edit", "0", {203, 165, 50, 12}, kBox},
    {IDC_CHECKSUMS,
     "Button",
     "Write &checksums (SHA-256)",
     {7, 183, 246, 10},
     WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_LINE_ENDS,
     "Button",
     "Split at &line ends",
     {7, 197, 246, 10},
     WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_REPEAT_HEADER,
     "Button",
     "Repeat the &header line in every part",
     {7, 211, 246, 10},
     WS_TABSTOP | BS_AUTOCHECKBOX},
    // The size left at 0 by size is refused.
    {IDC_PLAN,
     "Static",
     "You must have 1 or more bytes to split a file.",
     {7, 227, 246, 16},
     WS_GROUP | kLine},
    // The current folder's, which kFolderAtOpen fills in.
    {IDC_PARTS_FOLDER, "Static", "", {7, 250, 190, 8}, kLine | SS_PATHELLIPSIS},
    {IDC_CHOOSE_FOLDER, "Button", "&Browse...", {203, 247, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DEFAULTS, "Button", "Defaul&ts", {7, 267, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
    {IDOK, "Button", "&Split", {147, 267, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", {203, 267, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
};

constexpr size_t kFolderLine = 25;

// The size of the source the dialog is told of, unless a test says otherwise.
constexpr uint64_t kSourceSize = 25000;

class SplitDlgTest : public ::testing::Test {
 protected:
  // The dialog opens with the options last used: none here.
  void SetUp() override { ViewerTestApp::Get().ForgetSettings(); }
  HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }

  ViewerTestApp& app = ViewerTestApp::Get();
  CSplitDlg dialog{nullptr, kSourceSize};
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
    ExpectDialogSizeAndFont(window, 260, 288, "MS Sans Serif", 8);
    std::vector<TemplateControl> controls = kControls;
    const std::string folder = FolderAsShown(".");
    controls[kFolderLine].text = folder.c_str();
    ExpectControlsAsInTemplate(window, controls);
    // Open, each list shows all its entries, with no need to scroll.
    for (int id : {IDC_SIZE_UNIT, IDC_PRESETS}) {
      RECT dropped{};
      ::SendMessageA(Item(id), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      const LRESULT entries = ::SendMessageA(Item(id), CB_GETCOUNT, 0, 0);
      const LRESULT entryHeight = ::SendMessageA(Item(id), CB_GETITEMHEIGHT, 0, 0);
      EXPECT_GE(dropped.bottom - dropped.top, entries * entryHeight + 2) << "list " << id;
    }

    // The dialog enables the size's box and lists itself; the template has them and
    // the count's box disabled.
    std::vector<int> disabledAtCreation;
    for (const auto& made : created.All()) {
      if (made.parent == window && (made.style & WS_DISABLED))
        disabledAtCreation.push_back(made.id);
    }
    EXPECT_EQ(disabledAtCreation, (std::vector<int>{IDC_MAXSIZE, IDC_SIZE_UNIT, IDC_PRESETS,
                                                    IDC_FILECOUNT, IDC_LINES_PER_FILE}));
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
}

TEST_F(SplitDlgTest, OpensBySizeWithBothNumbersZeroAndTheFocusOnTheFirstButton) {
  script.Then([&] {
    EXPECT_EQ(ViewOf(dialog.m_hWnd), kDefaultView);
    EXPECT_EQ(TextOf(Item(IDC_SIZE_UNIT)), "bytes");
    EXPECT_EQ(::SendMessageA(Item(IDC_PRESETS), CB_GETCURSEL, 0, 0), CB_ERR);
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

// The unit list's entries and the presets', in list order.
enum Unit { kBytes, kKB, kMB, kGB };
enum Preset { kMail, kCd650, kCd700, kFat32, kDvd, kDvdDual, kBluRay };

constexpr uint64_t kGiB = uint64_t{1} << 30;

// One thing a user does: an Action, or choosing an entry of a list.
struct Step {
  Action action;
  int entry;  // of the list action.id, when not -1
};
Step S(Action action) { return {action, -1}; }
Step Chosen(int list, int entry) { return {{list, nullptr}, entry}; }

// As the list does when the user picks an entry: it takes it, then tells the dialog.
void Choose(HWND dialog, int list, int entry) {
  HWND control = ::GetDlgItem(dialog, list);
  ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
}

void Do(HWND dialog, const Step& step) {
  if (step.entry >= 0) {
    Choose(dialog, step.action.id, step.entry);
  } else {
    Do(dialog, step.action);
  }
}

std::vector<std::string> EntriesOf(HWND list) {
  std::vector<std::string> entries;
  const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring entry(static_cast<size_t>(::SendMessageW(list, CB_GETLBTEXTLEN, i, 0)), L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
    entries.push_back(Utf8(entry));
  }
  return entries;
}

bool PresetChosen(HWND dialog) {
  return ::SendMessageA(::GetDlgItem(dialog, IDC_PRESETS), CB_GETCURSEL, 0, 0) != CB_ERR;
}

// Runs the steps in a dialog for a source of the given size and presses Split;
// the record the dialog closed with.
SplitOptions SplitAfter(const std::vector<Step>& steps, uint64_t sourceSize = kSourceSize) {
  CSplitDlg dialog(nullptr, sourceSize);
  BoxCatcher boxes;
  ModalScript script;
  script.Then([&] {
    for (const Step& step : steps) Do(dialog.m_hWnd, step);
    Do(dialog.m_hWnd, Clicked(IDOK));
  });
  EXPECT_EQ(script.Run(dialog, std::chrono::seconds(5)), IDOK);
  EXPECT_TRUE(boxes.Boxes().empty());
  return dialog.m_options;
}

TEST_F(SplitDlgTest, UnitListMultipliesTheNumberReadByTheBoxRule) {
  script.Then([&] {
    EXPECT_EQ(EntriesOf(Item(IDC_SIZE_UNIT)),
              (std::vector<std::string>{"bytes", "KB", "MB", "GB"}));
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);

  const struct {
    const char* typed;
    int unit;
    uint64_t bytes;
  } cases[] = {
      {"3", kKB, 3072},
      {"2", kMB, 2097152},
      {"5", kGB, 5368709120},  // past 4 GiB
      {"12abc", kKB, 12288},
      // The number is the box's 32-bit reading, whatever the unit.
      {"-1", kBytes, 4294967295u},
      {"4294967296", kBytes, 0},
      {"4294967297", kKB, 1024},
      {"-1", kGB, 4294967295u * kGiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in unit " + std::to_string(c.unit));
    const SplitOptions options =
        SplitAfter({S(Typed(IDC_MAXSIZE, c.typed)), Chosen(IDC_SIZE_UNIT, c.unit)});
    EXPECT_EQ(options.maxFileSize, c.bytes);
    EXPECT_EQ(options.mode, EqualSize);
  }
}

TEST_F(SplitDlgTest, UnitIsTakenInOnlyWhenTheSizeReads) {
  script.Then([&] {
    Do(dialog.m_hWnd, Typed(IDC_MAXSIZE, "abc"));
    Choose(dialog.m_hWnd, IDC_SIZE_UNIT, kMB);
    Do(dialog.m_hWnd, Clicked(IDOK));
  });
  script.Then([&] {
    EXPECT_EQ(TextOf(Item(IDC_SIZE_UNIT)), "MB");
    Do(dialog.m_hWnd, Typed(IDC_MAXSIZE, "7"));
    Do(dialog.m_hWnd, Clicked(IDOK));
  });
  EXPECT_EQ(script.Run(dialog), IDOK);
  EXPECT_EQ(TextsOf(boxes.Boxes()), (std::vector<std::string>{kPositiveInteger, kPositiveInteger}));
  EXPECT_EQ(dialog.m_options.maxFileSize, 7u * 1048576);
}

TEST_F(SplitDlgTest, EachPresetSetsTheSizeAndItsUnit) {
  script.Then([&] {
    EXPECT_EQ(
        EntriesOf(Item(IDC_PRESETS)),
        (std::vector<std::string>{"E-mail attachment (18 MB, for a 25 MB limit)", "CD, 650 MB",
                                  "CD, 700 MB", "FAT32 file limit (4 GB less 1 byte)",
                                  "DVD, 4.7 GB", "Dual-layer DVD, 8.5 GB", "Blu-ray, 25 GB"}));
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);

  const struct {
    int preset;
    const char* box;
    const char* unit;
    uint64_t bytes;
  } cases[] = {
      {kMail, "18", "MB", 18874368},
      {kCd650, "650", "MB", 681574400},
      {kCd700, "700", "MB", 734003200},
      {kFat32, "4294967295", "bytes", 4294967295u},
      {kDvd, "4590208", "KB", 4700372992},
      {kDvdDual, "8343424", "KB", 8543666176},
      {kBluRay, "24438784", "KB", 25025314816},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset));
    CSplitDlg chosen(nullptr, kSourceSize);
    ModalScript choose;
    choose.Then([&] {
      // Over another unit, which the preset replaces.
      Choose(chosen.m_hWnd, IDC_SIZE_UNIT, kGB);
      Choose(chosen.m_hWnd, IDC_PRESETS, c.preset);
      EXPECT_EQ(TextOf(::GetDlgItem(chosen.m_hWnd, IDC_MAXSIZE)), c.box);
      EXPECT_EQ(TextOf(::GetDlgItem(chosen.m_hWnd, IDC_SIZE_UNIT)), c.unit);
      // Its own writing of the size leaves it chosen.
      EXPECT_TRUE(PresetChosen(chosen.m_hWnd));
      Do(chosen.m_hWnd, Clicked(IDOK));
    });
    EXPECT_EQ(choose.Run(chosen), IDOK);
    EXPECT_EQ(chosen.m_options.maxFileSize, c.bytes);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SplitDlgTest, SizeOrUnitChangedByHandUnchoosesThePreset) {
  script.Then([&] {
    Choose(dialog.m_hWnd, IDC_PRESETS, kCd700);
    Do(dialog.m_hWnd, Typed(IDC_MAXSIZE, "701"));
    EXPECT_FALSE(PresetChosen(dialog.m_hWnd));
    EXPECT_EQ(TextOf(Item(IDC_SIZE_UNIT)), "MB");

    Choose(dialog.m_hWnd, IDC_PRESETS, kDvd);
    Choose(dialog.m_hWnd, IDC_SIZE_UNIT, kMB);
    EXPECT_FALSE(PresetChosen(dialog.m_hWnd));
    EXPECT_EQ(TextOf(Item(IDC_MAXSIZE)), "4590208");
    Do(dialog.m_hWnd, Clicked(IDOK));
  });
  EXPECT_EQ(script.Run(dialog), IDOK);
  EXPECT_EQ(dialog.m_options.maxFileSize, 4590208 * uint64_t{1048576});
}

TEST_F(SplitDlgTest, UnitAndPresetsGoWithTheSizeBox) {
  auto enabled = [&](int id) { return ::IsWindowEnabled(Item(id)) != FALSE; };
  script.Then([&] {
    Choose(dialog.m_hWnd, IDC_PRESETS, kBluRay);
    Do(dialog.m_hWnd, Clicked(IDC_SPECIFICCOUNT));
    EXPECT_FALSE(enabled(IDC_MAXSIZE));
    EXPECT_FALSE(enabled(IDC_SIZE_UNIT));
    EXPECT_FALSE(enabled(IDC_PRESETS));
    // The size is cleared, so the preset no longer holds.
    EXPECT_FALSE(PresetChosen(dialog.m_hWnd));
    Do(dialog.m_hWnd, Clicked(IDC_EQUALSIZE));
    EXPECT_TRUE(enabled(IDC_MAXSIZE));
    EXPECT_TRUE(enabled(IDC_SIZE_UNIT));
    EXPECT_TRUE(enabled(IDC_PRESETS));
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
}

// The line saying what the split will write, after what the user did, for a
// source of the given size.
struct LineCase {
  const char* name;
  uint64_t sourceSize;
  std::vector<Step> steps;
  std::string line;
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

const char kNeedOneByte[] = "You must have 1 or more bytes to split a file.";

const LineCase kLineCases[] = {
    {"ByItsDefaultsTheSizeOfNoBytesIsRefused", kSourceSize, {}, kNeedOneByte},
    {"SizesInTheOrderWritten",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000"))},
     "3 parts: 2 of 10,000 bytes and 1 of 5,000 bytes"},
    {"ExactFit", 20000, {S(Typed(IDC_MAXSIZE, "10000"))}, "2 parts: 2 of 10,000 bytes"},
    {"SizeOverTheFilesIsOnePart",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "30000"))},
     "1 part: 1 of 25,000 bytes"},
    {"PartsOfOneByte",
     1234567,
     {S(Typed(IDC_MAXSIZE, "1"))},
     "1,234,567 parts: 1,234,567 of 1 byte"},
    {"LastPartOfOneByte",
     10001,
     {S(Typed(IDC_MAXSIZE, "10000"))},
     "2 parts: 1 of 10,000 bytes and 1 of 1 byte"},
    {"CountModeEndsOnEmptyParts",
     10,
     {S(Clicked(IDC_SPECIFICCOUNT)), S(Typed(IDC_FILECOUNT, "4"))},
     "4 parts: 2 of 4 bytes, 1 of 2 bytes and 1 of 0 bytes"},
    {"UnitMultipliesTheSize",
     5 * kGiB,
     {S(Typed(IDC_MAXSIZE, "2")), Chosen(IDC_SIZE_UNIT, kGB)},
     "3 parts: 2 of 2,147,483,648 bytes and 1 of 1,073,741,824 bytes"},
    {"PresetOverTheFilesSizeIsOnePart",
     kSourceSize,
     {Chosen(IDC_PRESETS, kDvd)},
     "1 part: 1 of 25,000 bytes"},
    {"PresetPast4GiB",
     20 * kGiB,
     {Chosen(IDC_PRESETS, kDvdDual)},
     "3 parts: 2 of 8,543,666,176 bytes and 1 of 4,387,504,128 bytes"},
    {"ModeButtonClearsTheSizeAgain",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Clicked(IDC_EQUALSIZE))},
     kNeedOneByte},
    // Refusals, in the split's own words.
    {"CountOfOneIsRefused",
     kSourceSize,
     {S(Clicked(IDC_SPECIFICCOUNT)), S(Typed(IDC_FILECOUNT, "1"))},
     "You must have 2 or more files to split a file into."},
    {"SourceOfOneByteIsRefused",
     1,
     {S(Typed(IDC_MAXSIZE, "5"))},
     "There must be at least 2 bytes in a file to split it!"},
    {"MoreFilesThanBytesAreRefused",
     10,
     {S(Clicked(IDC_SPECIFICCOUNT)), S(Typed(IDC_FILECOUNT, "11"))},
     "The number of bytes is less than the total number of files you wish to create. Please "
     "try again."},
    // Boxes that do not read, in the words Split would show in a box.
    {"SizeWithoutDigits", kSourceSize, {S(Typed(IDC_MAXSIZE, "abc"))}, kPositiveInteger},
    {"CountWithoutDigits",
     kSourceSize,
     {S(Clicked(IDC_SPECIFICCOUNT)), S(Typed(IDC_FILECOUNT, "x"))},
     kPositiveInteger},
    {"IncrementerWithoutDigits",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Typed(IDC_INCREMENTER, "x"))},
     kInteger},
    {"IncrementerOutOfRange",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Typed(IDC_INCREMENTER, "0"))},
     kIncrementerRange},
    {"MaskTooLong",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Typed(IDC_MASK, kMask31.c_str()))},
     kMaskTooLong},
    {"FirstBoxThatFailsSpeaks",
     kSourceSize,
     {S(Typed(IDC_INCREMENTER, "0")), S(Typed(IDC_MAXSIZE, "abc"))},
     kPositiveInteger},
    // At line ends the sizes depend on the text, which is not read.
    {"LineEndsBySize",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Clicked(IDC_LINE_ENDS))},
     "3 or more parts of up to 10,000 bytes, cut at line ends"},
    {"LineEndsByCount",
     kSourceSize,
     {S(Clicked(IDC_LINE_ENDS)), S(Clicked(IDC_SPECIFICCOUNT)), S(Typed(IDC_FILECOUNT, "4"))},
     "4 parts, cut at line ends"},
    {"LineEndsByOneByte",
     5,
     {S(Typed(IDC_MAXSIZE, "1")), S(Clicked(IDC_LINE_ENDS))},
     "5 or more parts of up to 1 byte, cut at line ends"},
    {"LineEndsWithOnePartIsExact",
     kSourceSize,
     {S(Clicked(IDC_LINE_ENDS)), S(Typed(IDC_MAXSIZE, "30000"))},
     "1 part: 1 of 25,000 bytes"},
    {"LineEndsOffAgain",
     kSourceSize,
     {S(Typed(IDC_MAXSIZE, "10000")), S(Clicked(IDC_LINE_ENDS)), S(Clicked(IDC_LINE_ENDS))},
     "3 parts: 2 of 10,000 bytes and 1 of 5,000 bytes"},
};

class SplitDlgLineTest : public SplitDlgTest, public ::testing::WithParamInterface<LineCase> {};

// Whether the text fits the static as it draws it: wrapped, in its font.
bool Fits(HWND control, const std::string& text) {
  RECT client{};
  ::GetClientRect(control, &client);
  RECT needed{0, 0, client.right, 0};
  HDC dc = ::GetDC(control);
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  const std::wstring wide = Wide(text);
  ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return needed.right <= client.right && needed.bottom <= client.bottom;
}

TEST_P(SplitDlgLineTest, SaysWhatTheSplitWillWriteAsTheUserGoes) {
  const LineCase& want = GetParam();
  CSplitDlg sized(nullptr, want.sourceSize);
  script.Then([&] {
    for (const Step& step : want.steps) Do(sized.m_hWnd, step);
    HWND line = ::GetDlgItem(sized.m_hWnd, IDC_PLAN);
    EXPECT_EQ(TextOf(line), want.line);
    EXPECT_TRUE(Fits(line, want.line));
    sized.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(sized, std::chrono::seconds(5)), kEndedByTest);
  // Reading for the line is silent.
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitDlgLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitDlgTest, FolderLineNamesTheFolderOfTheFirstPart) {
  const struct {
    const char* mask;
    const char* extension;
    const char* incrementer;
    std::string folder;  // relative to the current folder
  } cases[] = {
      {"File_", ".txt", "1", "."},
      {"parts\\File_", ".txt", "1", "parts"},
      {u8"\u043e\u0442\u0447\u0451\u0442\u044b\\\u0427\u0430\u0441\u0442\u044c_", ".txt", "1",
       u8"\u043e\u0442\u0447\u0451\u0442\u044b"},
      {"parts\\sub\\..\\File_", ".txt", "1", "parts"},
      // The number and the extension are part of the path too.
      {"parts\\", "\\all.txt", "5", "parts\\5"},
      {"parts\\File_", "\\..\\..\\all.txt", "1", "."},
      {"C:\\Data\\File_", ".txt", "1", "C:\\Data"},
  };
  script.Then([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.mask) + " " + c.extension + " " + c.incrementer);
      Do(dialog.m_hWnd, Typed(IDC_MASK, c.mask));
      Do(dialog.m_hWnd, Typed(IDC_EXTENSION, c.extension));
      Do(dialog.m_hWnd, Typed(IDC_INCREMENTER, c.incrementer));
      EXPECT_EQ(TextOf(Item(IDC_PARTS_FOLDER)), FolderAsShown(c.folder));
    }
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
  EXPECT_TRUE(boxes.Boxes().empty());
}

struct MnemonicCase {
  char letter;    // as the key is named: A-Z
  int first;      // a button clicked first, or 0
  int focused;    // the control the focus moves to, or 0
  int checked;    // the button the letter checks, or 0
  INT_PTR ended;  // the dialog's result when the letter closes it, or kStaysOpen
};

TEST_F(SplitDlgTest, EveryMnemonicLeadsToItsControl) {
  const MnemonicCase cases[] = {
      {'E', IDC_SPECIFICCOUNT, 0, IDC_EQUALSIZE, kStaysOpen},
      {'F', 0, IDC_MAXSIZE, 0, kStaysOpen},
      {'P', 0, IDC_PRESETS, 0, kStaysOpen},
      {'N', 0, 0, IDC_SPECIFICCOUNT, kStaysOpen},
      {'O', IDC_SPECIFICCOUNT, IDC_FILECOUNT, 0, kStaysOpen},
      {'R', 0, 0, IDC_LINECOUNT_MODE, kStaysOpen},
      {'U', IDC_LINECOUNT_MODE, IDC_LINES_PER_FILE, 0, kStaysOpen},
      {'A', 0, 0, IDC_NAME_AFTER_SOURCE, kStaysOpen},
      {'M', 0, IDC_MASK, 0, kStaysOpen},
      {'X', 0, IDC_EXTENSION, 0, kStaysOpen},
      {'I', 0, IDC_INCREMENTER, 0, kStaysOpen},
      {'D', 0, IDC_DIGITS, 0, kStaysOpen},
      {'C', 0, 0, IDC_CHECKSUMS, kStaysOpen},
      {'L', 0, 0, IDC_LINE_ENDS, kStaysOpen},
      {'H', IDC_LINE_ENDS, 0, IDC_REPEAT_HEADER, kStaysOpen},
      // Defaults leaves the dialog up; Browse's picker has a test of its own.
      {'T', IDC_SPECIFICCOUNT, 0, IDC_EQUALSIZE, kStaysOpen},
      {'S', 0, 0, 0, IDOK},
  };
  for (const MnemonicCase& c : cases) {
    SCOPED_TRACE(std::string("Alt+") + c.letter);
    CSplitDlg keyed(nullptr, kSourceSize);
    auto item = [&](int id) { return ::GetDlgItem(keyed.m_hWnd, id); };
    ModalScript keys;
    keys.Then([&] {
      if (c.first != 0) Do(keyed.m_hWnd, Clicked(c.first));
      // From Cancel, which has no mnemonic of its own.
      ::SetFocus(item(IDCANCEL));
      PostAltKey(::GetFocus(), c.letter);
    });
    if (c.ended == kStaysOpen) {
      keys.Then([&] {
        if (c.focused != 0) {
          EXPECT_EQ(::GetFocus(), item(c.focused));
        }
        if (c.checked != 0) {
          EXPECT_EQ(::SendMessageA(item(c.checked), BM_GETCHECK, 0, 0), BST_CHECKED);
        }
        // The mode buttons act as clicks do: the mode's box opens.
        if (c.checked == IDC_EQUALSIZE) {
          EXPECT_TRUE(::IsWindowEnabled(item(IDC_MAXSIZE)));
        }
        if (c.checked == IDC_SPECIFICCOUNT) {
          EXPECT_TRUE(::IsWindowEnabled(item(IDC_FILECOUNT)));
        }
        if (c.checked == IDC_LINECOUNT_MODE) {
          EXPECT_TRUE(::IsWindowEnabled(item(IDC_LINES_PER_FILE)));
        }
        keyed.EndDialog(kEndedByTest);
      });
    }
    EXPECT_EQ(keys.Run(keyed, std::chrono::seconds(5)),
              c.ended == kStaysOpen ? kEndedByTest : c.ended);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SplitDlgTest, MnemonicsAreUniqueAndCancelHasNone) {
  script.Then([&] {
    std::set<char> letters;
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const bool noPrefix =
          ClassOf(child) == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_NOPREFIX) != 0;
      const std::string text = TextOf(child);
      const size_t amp = text.find('&');
      if (noPrefix || ClassOf(child) == "Edit" || ClassOf(child) == "ComboBox") continue;
      if (child == Item(IDCANCEL)) {
        EXPECT_EQ(amp, std::string::npos);
        continue;
      }
      ASSERT_NE(amp, std::string::npos) << text;
      const char letter =
          static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
      EXPECT_TRUE(letters.insert(letter).second) << "a second " << letter << " in " << text;
    }
    EXPECT_EQ(letters.size(), 18u);
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog), kEndedByTest);
}

}  // namespace
