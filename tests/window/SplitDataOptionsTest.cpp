// The split options dialog's options for data files on its own: parts of N
// lines and their plan, the header box, names after the source and digits,
// the folder picker, Defaults, and the options kept from one Split to the next.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "CSplitDlg.h"
#include "CWinApp.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr INT_PTR kEndedByTest = 99;
constexpr uint64_t kSourceSize = 25000;

bool Checked(HWND dialog, int id) {
  return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
std::string BoxText(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }

class SplitDataOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ViewerTestApp::Get().ForgetSettings(); }

  // Opens a dialog, does what look does while it is up, and ends it with
  // the button given (IDOK: Split; kEndedByTest: ended without a word); a
  // Split that a box refuses leaves it up, for the script to end.
  INT_PTR Run(CSplitDlg& dialog, const std::function<void(HWND)>& look, int button,
              bool staysOpen = false) {
    ModalScript script;
    script.Then([&] {
      look(dialog.m_hWnd);
      if (button == kEndedByTest) {
        dialog.EndDialog(kEndedByTest);
      } else {
        Do(dialog.m_hWnd, Clicked(button));
      }
    });
    if (staysOpen) script.Then([&] { dialog.EndDialog(kEndedByTest); });
    return script.Run(dialog, std::chrono::seconds(10));
  }
  // The same for a dialog of the default source.
  INT_PTR Run(const std::function<void(HWND)>& look, int button, bool staysOpen = false) {
    CSplitDlg dialog(nullptr, kSourceSize, "big.log");
    const INT_PTR result = Run(dialog, look, button, staysOpen);
    last = dialog.m_options;
    return result;
  }

  // Writes a value of the kept options as a damaged one would be, of any type.
  void WriteKept(const char* name, DWORD type, const void* data, DWORD bytes) {
    const std::wstring key = Wide(app.ProfileKeyPath() + "\\Split");
    HKEY opened = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(opened, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
    ::RegCloseKey(opened);
  }
  void WriteKept(const char* name, DWORD value) {
    WriteKept(name, REG_DWORD, &value, sizeof value);
  }
  void WriteKept(const char* name, const std::string& text) {
    const std::wstring wide = Wide(text);
    WriteKept(name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }

  ViewerTestApp& app = ViewerTestApp::Get();
  BoxCatcher boxes;
  SplitOptions last;
};

// Which of the boxes that come and go are enabled, after what the user did.
struct EnablingCase {
  const char* name;
  std::vector<Action> actions;
  // Max size (and its lists), count, lines, "Split at line ends", header,
  // and the four name boxes.
  bool size, count, lines, lineEnds, header, names;
};

void PrintTo(const EnablingCase& c, std::ostream* out) { *out << c.name; }

const EnablingCase kEnablingCases[] = {
    {"AtOpenBySize", {}, true, false, false, true, false, true},
    {"LineEndsBySizeEnableTheHeader",
     {Clicked(IDC_LINE_ENDS)},
     true,
     false,
     false,
     true,
     true,
     true},
    {"LineEndsByCountEnableTheHeader",
     {Clicked(IDC_SPECIFICCOUNT), Clicked(IDC_LINE_ENDS)},
     false,
     true,
     false,
     true,
     true,
     true},
    {"ByLinesTheLinesBoxAndTheHeaderButNotLineEnds",
     {Clicked(IDC_LINECOUNT_MODE)},
     false,
     false,
     true,
     false,
     true,
     true},
    {"LineEndsCheckedByLinesStillEnableTheHeaderBack",
     {Clicked(IDC_LINE_ENDS), Clicked(IDC_LINECOUNT_MODE), Clicked(IDC_SPECIFICCOUNT)},
     false,
     true,
     false,
     true,
     true,
     true},
    {"BackToCountWithoutLineEndsDisablesTheHeader",
     {Clicked(IDC_LINECOUNT_MODE), Clicked(IDC_SPECIFICCOUNT)},
     false,
     true,
     false,
     true,
     false,
     true},
    {"NamesAfterTheSourceDisableTheNameBoxes",
     {Clicked(IDC_NAME_AFTER_SOURCE)},
     true,
     false,
     false,
     true,
     false,
     false},
    {"AndUncheckedEnableThemAgain",
     {Clicked(IDC_NAME_AFTER_SOURCE), Clicked(IDC_NAME_AFTER_SOURCE)},
     true,
     false,
     false,
     true,
     false,
     true},
};

class SplitEnablingTest : public SplitDataOptionsTest,
                          public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(SplitEnablingTest, BoxesFollowTheModeAndTheCheckBoxes) {
  const EnablingCase& want = GetParam();
  Run(
      [&](HWND dialog) {
        for (const Action& action : want.actions) Do(dialog, action);
        for (int id : {IDC_MAXSIZE, IDC_SIZE_UNIT, IDC_PRESETS}) {
          EXPECT_EQ(Enabled(dialog, id), want.size) << id;
        }
        EXPECT_EQ(Enabled(dialog, IDC_FILECOUNT), want.count);
        EXPECT_EQ(Enabled(dialog, IDC_LINES_PER_FILE), want.lines);
        EXPECT_EQ(Enabled(dialog, IDC_LINE_ENDS), want.lineEnds);
        EXPECT_EQ(Enabled(dialog, IDC_REPEAT_HEADER), want.header);
        for (int id : {IDC_MASK, IDC_EXTENSION, IDC_INCREMENTER, IDC_DIGITS}) {
          EXPECT_EQ(Enabled(dialog, id), want.names) << id;
        }
      },
      kEndedByTest);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitEnablingTest, ::testing::ValuesIn(kEnablingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitDataOptionsTest, ModeButtonsClearTheSizeAndTheCountButNotTheLines) {
  Run(
      [&](HWND dialog) {
        EXPECT_EQ(BoxText(dialog, IDC_LINES_PER_FILE), "1000000");
        Do(dialog, Typed(IDC_MAXSIZE, "500"));
        Do(dialog, Typed(IDC_LINES_PER_FILE, "250"));
        Do(dialog, Clicked(IDC_LINECOUNT_MODE));
        EXPECT_EQ(BoxText(dialog, IDC_MAXSIZE), "0");
        EXPECT_EQ(BoxText(dialog, IDC_LINES_PER_FILE), "250");
        Do(dialog, Clicked(IDC_SPECIFICCOUNT));
        Do(dialog, Typed(IDC_FILECOUNT, "4"));
        Do(dialog, Clicked(IDC_LINECOUNT_MODE));
        EXPECT_EQ(BoxText(dialog, IDC_FILECOUNT), "0");
        EXPECT_EQ(BoxText(dialog, IDC_LINES_PER_FILE), "250");
      },
      IDOK);
  EXPECT_EQ(last.mode, LinesPerFile);
  EXPECT_EQ(last.linesPerFile, 250u);
}

// The lines and digits boxes on Split: read as the other number boxes are.
struct NumberCase {
  const char* name;
  std::vector<Action> actions;
  std::vector<std::string> messages;  // shown on Split
  bool closes;
  uint32_t lines;
  int32_t digits;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

const char kPositive[] = "Please enter a positive integer.";
const char kInteger[] = "Please enter an integer.";
const char kDigitsRange[] = "Please enter an integer between 0 and 20.";

const NumberCase kNumberCases[] = {
    // The split refuses it, not the dialog.
    {"NoLinesReachTheSplit",
     {Clicked(IDC_LINECOUNT_MODE), Typed(IDC_LINES_PER_FILE, "0")},
     {},
     true,
     0,
     0},
    {"LinesOfMinusOneAreTheLargest",
     {Clicked(IDC_LINECOUNT_MODE), Typed(IDC_LINES_PER_FILE, "-1")},
     {},
     true,
     4294967295u,
     0},
    {"LinesReadUpToTheFirstOtherCharacter",
     {Clicked(IDC_LINECOUNT_MODE), Typed(IDC_LINES_PER_FILE, "12abc")},
     {},
     true,
     12,
     0},
    {"LinesWithoutDigitsAreRefusedTwice",
     {Clicked(IDC_LINECOUNT_MODE), Typed(IDC_LINES_PER_FILE, "abc")},
     {kPositive, kPositive},
     false,
     1000000,
     0},
    {"TwentyDigitsAreTaken", {Typed(IDC_DIGITS, "20")}, {}, true, 1000000, 20},
    {"TwentyOneDigitsAreRefusedTwice",
     {Typed(IDC_DIGITS, "21")},
     {kDigitsRange, kDigitsRange},
     false,
     1000000,
     21},
    {"DigitsThatAreNoNumberAreRefusedTwice",
     {Typed(IDC_DIGITS, "x")},
     {kInteger, kInteger},
     false,
     1000000,
     0},
};

class SplitNumberBoxTest : public SplitDataOptionsTest,
                           public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SplitNumberBoxTest, ReadsByTheRuleOfTheOtherBoxes) {
  const NumberCase& want = GetParam();
  const INT_PTR result = Run(
      [&](HWND dialog) {
        for (const Action& action : want.actions) Do(dialog, action);
      },
      IDOK, !want.closes);
  EXPECT_EQ(result, want.closes ? IDOK : kEndedByTest);
  EXPECT_EQ(TextsOf(boxes.Boxes()), want.messages);
  EXPECT_EQ(last.linesPerFile, want.lines);
  EXPECT_EQ(last.digits, want.digits);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitNumberBoxTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plan of a split by lines, for a source of a known number of lines.
struct LinesPlanCase {
  const char* name;
  bool counted;
  uint64_t lines;     // the source's, once counted
  const char* typed;  // into the lines box; null leaves 1000000
  std::string plan;
  uint64_t size = kSourceSize;  // of the source
};

void PrintTo(const LinesPlanCase& c, std::ostream* out) { *out << c.name; }

const LinesPlanCase kLinesPlans[] = {
    {"FullPartsAndTheRest", true, 4234567, nullptr,
     "5 parts: 4 of 1,000,000 lines and 1 of 234,567 lines"},
    {"FullPartsOnly", true, 3000000, nullptr, "3 parts: 3 of 1,000,000 lines"},
    {"FewerLinesThanAPartIsOnePart", true, 5, "10", "1 part: 1 of 5 lines"},
    {"OneLine", true, 1, "10", "1 part: 1 of 1 line"},
    {"ALastPartOfOneLine", true, 3, "2", "2 parts: 1 of 2 lines and 1 of 1 line"},
    {"PartsOfOneLine", true, 1234, "1", "1,234 parts: 1,234 of 1 line"},
    {"ASourceOfOneByteIsRefusedAsBySize", true, 1, "10",
     "There must be at least 2 bytes in a file to split it!", 1},
    {"NoLinesAreRefused", true, 10, "0", "You must have 1 or more lines per file."},
    {"NoLinesAreRefusedWhileCounting", false, 0, "0", "You must have 1 or more lines per file."},
    {"WhileCounting", false, 0, nullptr,
     "parts of 1,000,000 lines each (the file is still being counted)"},
    {"WhileCountingAsTyped", false, 0, "2500",
     "parts of 2,500 lines each (the file is still being counted)"},
    {"ABoxThatDoesNotReadSaysSo", true, 10, "x", "Please enter a positive integer."},
};

class SplitLinesPlanTest : public SplitDataOptionsTest,
                           public ::testing::WithParamInterface<LinesPlanCase> {};

TEST_P(SplitLinesPlanTest, SaysWhatTheSplitWillWrite) {
  const LinesPlanCase& want = GetParam();
  CSplitDlg dialog(nullptr, want.size, "big.log", [&want](uint64_t* lines) {
    *lines = want.lines;
    return want.counted;
  });
  Run(
      dialog,
      [&](HWND shown) {
        Do(shown, Clicked(IDC_LINECOUNT_MODE));
        if (want.typed != nullptr) Do(shown, Typed(IDC_LINES_PER_FILE, want.typed));
        EXPECT_EQ(BoxText(shown, IDC_PLAN), want.plan);
      },
      kEndedByTest);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesPlanTest, ::testing::ValuesIn(kLinesPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// The count ends while the dialog is up: the plan follows with nothing typed.
TEST_F(SplitDataOptionsTest, LinesPlanIsShownOnceTheCountEnds) {
  bool counted = false;
  CSplitDlg dialog(nullptr, kSourceSize, "big.log", [&counted](uint64_t* lines) {
    *lines = 2000001;
    return counted;
  });
  ModalScript script;
  std::string before, after;
  script.Then([&] {
    Do(dialog.m_hWnd, Clicked(IDC_LINECOUNT_MODE));
    before = BoxText(dialog.m_hWnd, IDC_PLAN);
    counted = true;
  });
  script.Until([&] { return BoxText(dialog.m_hWnd, IDC_PLAN) != before; }).Then([&] {
    after = BoxText(dialog.m_hWnd, IDC_PLAN);
    dialog.EndDialog(kEndedByTest);
  });
  EXPECT_EQ(script.Run(dialog, std::chrono::seconds(10)), kEndedByTest);
  EXPECT_EQ(before, "parts of 1,000,000 lines each (the file is still being counted)");
  EXPECT_EQ(after, "3 parts: 2 of 1,000,000 lines and 1 of 1 line");
}

// Names after the source: the boxes show them however long the name, and
// give back what they held when unchecked; the digits pad the number.
TEST_F(SplitDataOptionsTest, NamesAfterTheSourceAndBackAgain) {
  const std::string source = "quarterly-export-of-all-orders-2026.csv";  // 39 characters
  CSplitDlg dialog(nullptr, kSourceSize, source);
  Run(
      dialog,
      [&](HWND shown) {
        Do(shown, Typed(IDC_MASK, "part"));
        Do(shown, Typed(IDC_EXTENSION, ".csv"));
        Do(shown, Typed(IDC_INCREMENTER, "0"));  // held as typed, failing or not
        Do(shown, Typed(IDC_DIGITS, "2"));
        Do(shown, Clicked(IDC_NAME_AFTER_SOURCE));
        EXPECT_EQ(BoxText(shown, IDC_MASK), source + ".");
        EXPECT_EQ(BoxText(shown, IDC_EXTENSION), "");
        EXPECT_EQ(BoxText(shown, IDC_INCREMENTER), "1");
        EXPECT_EQ(BoxText(shown, IDC_DIGITS), "3");
        Do(shown, Clicked(IDC_NAME_AFTER_SOURCE));
        EXPECT_EQ(BoxText(shown, IDC_MASK), "part");
        EXPECT_EQ(BoxText(shown, IDC_EXTENSION), ".csv");
        EXPECT_EQ(BoxText(shown, IDC_INCREMENTER), "0");
        EXPECT_EQ(BoxText(shown, IDC_DIGITS), "2");
        Do(shown, Typed(IDC_INCREMENTER, "1"));
        Do(shown, Clicked(IDC_NAME_AFTER_SOURCE));
      },
      IDOK);
  // The mask's limit is the typed mask's: the source's name passes.
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(dialog.m_options.nameAfterSource);
  EXPECT_EQ(dialog.m_options.OutputName(1), source + ".001");
  EXPECT_EQ(dialog.m_options.OutputName(12), source + ".012");
}

TEST_F(SplitDataOptionsTest, DigitsPadThePartNumbers) {
  Run([](HWND dialog) { Do(dialog, Typed(IDC_DIGITS, "4")); }, IDOK);
  EXPECT_EQ(last.OutputName(7), "File_0007.txt");
  EXPECT_EQ(last.OutputName(12345), "File_12345.txt");
}

// Every field set away from its default, in the order of the kept values.
void SetEverything(HWND dialog) {
  Do(dialog, Clicked(IDC_LINECOUNT_MODE));
  Do(dialog, Typed(IDC_LINES_PER_FILE, "5000"));
  Do(dialog, Typed(IDC_MASK, "rows_"));
  Do(dialog, Typed(IDC_EXTENSION, ".csv"));
  Do(dialog, Typed(IDC_INCREMENTER, "2"));
  Do(dialog, Typed(IDC_DIGITS, "4"));
  Do(dialog, Clicked(IDC_CHECKSUMS));
  Do(dialog, Clicked(IDC_REPEAT_HEADER));
  Do(dialog, Clicked(IDC_NAME_AFTER_SOURCE));
}

// The view of every field the dialog keeps, for a comparison in one line.
std::string Fields(HWND dialog) {
  std::string fields;
  for (int id : {IDC_EQUALSIZE, IDC_SPECIFICCOUNT, IDC_LINECOUNT_MODE, IDC_CHECKSUMS, IDC_LINE_ENDS,
                 IDC_REPEAT_HEADER, IDC_NAME_AFTER_SOURCE}) {
    fields += Checked(dialog, id) ? "x" : "-";
  }
  for (int id : {IDC_MAXSIZE, IDC_SIZE_UNIT, IDC_PRESETS, IDC_FILECOUNT, IDC_LINES_PER_FILE,
                 IDC_MASK, IDC_EXTENSION, IDC_INCREMENTER, IDC_DIGITS, IDC_PARTS_FOLDER}) {
    fields += " [" + BoxText(dialog, id) + "]";
  }
  return fields;
}

std::string DefaultFields() {
  return "x------ [0] [bytes] [] [0] [1000000] [File_] [.txt] [1] [0] [" + FolderAsShown(".") + "]";
}

// Split keeps each field, the numbers of the mode not chosen included; the
// names come back as the new source's. Cancel and Defaults keep nothing.
TEST_F(SplitDataOptionsTest, SplitKeepsEveryFieldForTheNextDialog) {
  std::string kept, afterDefaults, afterCancel, unnamed;
  Run(SetEverything, IDOK);
  // A size and a preset of their own, as the size mode keeps them.
  {
    CSplitDlg sizes(nullptr, kSourceSize, "other.csv");
    Run(
        sizes,
        [&](HWND dialog) {
          kept = Fields(dialog);
          Do(dialog, Clicked(IDC_EQUALSIZE));
          ::SendMessageA(::GetDlgItem(dialog, IDC_PRESETS), CB_SETCURSEL, 2, 0);
          ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRESETS, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_PRESETS)));
          Do(dialog, Clicked(IDC_LINE_ENDS));
        },
        IDOK);
  }
  EXPECT_EQ(kept, "--xx-xx [0] [bytes] [] [0] [5000] [other.csv.] [] [1] [3] [" +
                      FolderAsShown(".") + "]");
  Run(
      [&](HWND dialog) {
        kept = Fields(dialog);
        Do(dialog, Clicked(IDC_DEFAULTS));
        afterDefaults = Fields(dialog);
      },
      IDCANCEL);
  EXPECT_EQ(kept, "x--xxxx [700] [MB] [CD, 700 MB] [0] [5000] [big.log.] [] [1] [3] [" +
                      FolderAsShown(".") + "]");
  EXPECT_EQ(afterDefaults, DefaultFields());
  Run(
      [&](HWND dialog) {
        afterCancel = Fields(dialog);
        Do(dialog, Clicked(IDC_NAME_AFTER_SOURCE));
        unnamed = Fields(dialog);
      },
      kEndedByTest);
  EXPECT_EQ(afterCancel, kept);
  // The names typed before they were the source's.
  EXPECT_EQ(unnamed, "x--xxx- [700] [MB] [CD, 700 MB] [0] [5000] [rows_] [.csv] [2] [4] [" +
                         FolderAsShown(".") + "]");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Kept values that are missing, of another type, out of range or no longer
// there are their fields' defaults, without a word.
TEST_F(SplitDataOptionsTest, DamagedKeptValuesAreTheirDefaults) {
  WriteKept("Mode", 3);
  WriteKept("MaxSize", "12");  // a text where a number goes
  WriteKept("SizeUnit", 4);
  WriteKept("Preset", 7);
  WriteKept("Mask", std::string(31, 'm'));
  const BYTE garbage[] = {1, 2, 3};
  WriteKept("Extension", REG_BINARY, garbage, sizeof garbage);
  WriteKept("Incrementer", 0);
  WriteKept("FileCount", REG_BINARY, garbage, sizeof garbage);
  WriteKept("LinesPerFile", REG_BINARY, garbage, 2);
  WriteKept("Digits", 21);
  WriteKept("Checksums", 2);
  WriteKept("RepeatHeader", "1");
  WriteKept("NameAfterSource", 0xFFFFFFFF);
  WriteKept("Folder", "C:\\no such folder here");
  std::string fields;
  Run([&](HWND dialog) { fields = Fields(dialog); }, kEndedByTest);
  EXPECT_EQ(fields, DefaultFields());
  EXPECT_TRUE(boxes.Boxes().empty());
}

// One value damaged among good ones costs only its own field.
TEST_F(SplitDataOptionsTest, ADamagedValueCostsOnlyItsField) {
  Run(SetEverything, IDOK);
  WriteKept("Digits", 99);
  std::string fields;
  Run(
      [&](HWND dialog) {
        Do(dialog, Clicked(IDC_NAME_AFTER_SOURCE));
        fields = Fields(dialog);
      },
      kEndedByTest);
  EXPECT_EQ(fields, "--xx-x- [0] [bytes] [] [0] [5000] [rows_] [.csv] [2] [0] [" +
                        FolderAsShown(".") + "]");
}

// The system's folder picker, titled for the parts and starting in their
// folder; the folder chosen goes in front of the mask and is kept.
TEST_F(SplitDataOptionsTest, BrowseChoosesThePartsFolder) {
  TempDir dir;
  const std::string chosen = dir.File("parts");
  MakeFolders(chosen);
  std::string title, folderLine, keptLine;
  bool picked = false;
  boxes.AnswerNext([&](const CaughtBox& box) {
    title = box.caption;
    RunSoon([&, box] {
      HWND edit = ::GetDlgItem(box.hWnd, 0x480);  // the file name box of the item dialog
      if (edit == nullptr) edit = FileNameEdit(box.hWnd);
      ASSERT_NE(edit, nullptr) << "no name box in the folder picker";
      CWnd::SetTextOf(edit, chosen.c_str());
      picked = true;
      BoxCatcher::Press(box.hWnd, IDOK);
    });
  });
  Run(
      [&](HWND dialog) {
        Do(dialog, Clicked(IDC_CHOOSE_FOLDER));
        folderLine = BoxText(dialog, IDC_PARTS_FOLDER);
      },
      IDOK);
  EXPECT_TRUE(picked);
  EXPECT_EQ(title, "Choose the folder for the parts");
  EXPECT_EQ(folderLine, FolderAsShown(chosen));
  EXPECT_EQ(last.OutputName(1), FolderAsShown(chosen) + "\\File_1.txt");
  Run([&](HWND dialog) { keptLine = BoxText(dialog, IDC_PARTS_FOLDER); }, kEndedByTest);
  EXPECT_EQ(keptLine, FolderAsShown(chosen));
  EXPECT_EQ(last.folder, FolderAsShown(chosen));
}

}  // namespace
