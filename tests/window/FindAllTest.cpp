// Find All through the real windows: the Find dialog's "Find All", the window
// "Find Results" it opens (its rows, its count line, Enter, Ctrl+C and
// "Save Lines..."), Cancel in its progress window, and a file past 4 GiB.
#include <gtest/gtest.h>
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "FindFixture.h"
#include "JobWatching.h"
#include "ReadHold.h"
#include "TestFiles.h"
#include "Utf16Bytes.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

void HoldCtrl(bool down) { HoldKey(VK_CONTROL, VK_LCONTROL, down); }

// A row as the list shows it.
struct Row {
  std::string line, position, text;
  bool operator==(const Row& other) const {
    return line == other.line && position == other.position && text == other.text;
  }
};
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.line << ", " << row.position << ", \"" << row.text << "\"}";
}

std::string CellOf(HWND list, int row, int column) {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Utf8(text, static_cast<size_t>(length));
}

std::string ClipboardText() {
  std::string text;
  if (!::OpenClipboard(nullptr)) return "(clipboard held)";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = Utf8(units);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

class FindAllTest : public ViewerTest {
 protected:
  void TearDown() override {
    watcher.Finish();
    ViewerTest::TearDown();
  }

  // Shows a file of these bytes with the jump amount given.
  void ShowFile(const std::string& name, const std::string& bytes, uint32_t jump = 64) {
    path = dir.File(name);
    WriteBytes(path, bytes);
    SetJump(jump);
    Open(path);
  }

  HWND FindDialog() const {
    return FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == viewer.m_hWnd &&
             TextOf(window) == "Find";
    });
  }
  HWND Results() const {
    return FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == viewer.m_hWnd &&
             TextOf(window) == "Find Results";
    });
  }
  HWND List() const { return ::GetDlgItem(Results(), IDC_RESULTS_LIST); }
  std::string CountLine() const { return TextOf(::GetDlgItem(Results(), IDC_RESULTS_LINE)); }
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    HWND list = List();
    const auto count = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      rows.push_back({CellOf(list, i, 0), CellOf(list, i, 1), CellOf(list, i, 2)});
    }
    return rows;
  }
  // Selects these rows, the last one focused, and gives the list the focus.
  void SelectRows(const std::vector<int>& rows) const {
    HWND list = List();
    ::SetActiveWindow(Results());
    ::SetFocus(list);
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
  }
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    ::SendMessageA(Item(IDC_DISPLAY), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  // Two steps: Ctrl+F, then the text typed and "Find All" pressed; the
  // search and its window are over before the next step.
  void FindAll(const std::string& text, bool matchCase = false, bool regex = false) {
    script.Then([this] {
      HoldCtrl(true);
      PostKey(Item(IDC_DISPLAY), 'F');
    });
    script.Then([this, text, matchCase, regex] {
      HoldCtrl(false);
      HWND dialog = FindDialog();
      ASSERT_NE(dialog, nullptr) << "no Find dialog";
      TypeFindText(dialog, text);
      ::SendMessageA(::GetDlgItem(dialog, IDC_MATCH_CASE), BM_SETCHECK,
                     matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
      ::SendMessageA(::GetDlgItem(dialog, IDC_FIND_REGEX), BM_SETCHECK,
                     regex ? BST_CHECKED : BST_UNCHECKED, 0);
      ::SendMessageA(::GetDlgItem(dialog, IDC_FIND_ALL), BM_CLICK, 0, 0);
    });
  }

  // Presses "Save Lines..." and saves as output; answers Yes to the question
  // whether to replace it. Returns the boxes that came, dialogs included.
  std::vector<CaughtBox> SaveLines(const std::string& output, bool replaces = false) {
    const size_t start = boxes.Boxes().size();
    boxes.AnswerNext([output](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([dialog, output] { Choose(dialog, output); });
    });
    if (replaces) {
      boxes.AnswerNext([this](const CaughtBox& question) {
        BoxCatcher::Press(question.hWnd, IDYES);
        boxes.AnswerNext([saveDialog = question.owner](const CaughtBox& box) {
          if (box.hWnd != saveDialog) BoxCatcher::Press(box.hWnd, IDOK);
        });
      });
    }
    ::SendMessageA(::GetDlgItem(Results(), IDC_SAVE_LINES), BM_CLICK, 0, 0);
    return {boxes.Boxes().begin() + static_cast<ptrdiff_t>(start), boxes.Boxes().end()};
  }

  // Holds the jobs' reads of the file shown (see ReadHold).
  ReadHold& HoldReads() {
    reads.emplace(path);
    EXPECT_TRUE(reads->Patched()) << "the reads of " << path << " cannot be held";
    return *reads;
  }
  // From the watcher: waits for the held job's progress window, reads it and
  // presses its Cancel, then lets the read go on.
  void CancelWhenHeld(DWORD thread) {
    if (!reads->AwaitHeld()) {
      ADD_FAILURE() << "the job never reached the held read";
      return;
    }
    HWND progress = nullptr;
    if (!WaitFor([&] { return (progress = ProgressWindowOf(thread)) != nullptr; })) {
      ADD_FAILURE() << "no progress window while the job was held";
      reads->Release();
      return;
    }
    HWND stepBox = ::GetDlgItem(progress, IDC_PROGRESS_STEP);
    WaitFor([&] { return !TextOf(stepBox).empty(); }, std::chrono::milliseconds(10000));
    progressCaption = TextOf(progress);
    progressStep = TextOf(stepBox);
    HWND cancel = ::GetDlgItem(progress, IDCANCEL);
    const MessageHandled press(cancel, BM_CLICK, 0);
    ::PostMessageW(cancel, BM_CLICK, 0, 0);
    EXPECT_TRUE(press.Await()) << "the press never reached Cancel";
    reads->Release();
  }

  std::string path;
  std::string progressCaption, progressStep;
  // Before the watcher, which uses it.
  std::optional<ReadHold> reads;
  Watcher watcher;
};

// Lines of length bytes, each with one match, to size bytes in all.
std::string MatchingLines(size_t length = 64, size_t size = 4u << 20) {
  std::string line = "match" + std::string(length - 6, '.') + "\n";
  std::string file;
  file.reserve(size);
  while (file.size() < size) file += line;
  return file;
}

// Digits in groups of three, as the en-US locale writes them.
std::string InGroups(uint64_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Lines with CRLF ends: the grep of "needle" (any case) gives lines 1, 3 and 5.
const std::vector<std::string> kLines = {
    "alpha needle one\r\n", "nothing here\r\n", "Needle twice, NEEDLE\r\n", "no\r\n",
    "end: needle\r\n",
};

TEST_F(FindAllTest, ListsEveryMatchingLineAndShowsCopiesAndSavesThem) {
  std::string file, grep;
  std::vector<Row> expected;
  uint64_t offset = 0;
  for (size_t i = 0; i < kLines.size(); ++i) {
    std::string folded = kLines[i];
    for (char& c : folded) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    const size_t at = folded.find("needle");
    if (at != std::string::npos) {
      std::string text = kLines[i].substr(0, kLines[i].size() - 2);
      expected.push_back({std::to_string(i + 1), std::to_string(offset + at), text});
      grep += kLines[i];
    }
    file += kLines[i];
    offset += kLines[i].size();
  }
  const std::string output = dir.File("needles.txt");
  script.Then([&] { ShowFile("log.txt", file, 16); });
  FindAll("needle");
  HWND results = nullptr;
  script.Then([&] {
    results = Results();
    ASSERT_NE(results, nullptr) << "no Find Results window";
    EXPECT_TRUE(::IsWindowEnabled(viewer.m_hWnd)) << "the window is modal";
    const auto style = static_cast<DWORD>(::GetWindowLongW(results, GWL_STYLE));
    EXPECT_TRUE(style & WS_THICKFRAME) << "not resizable";
    const auto listStyle = static_cast<DWORD>(::GetWindowLongW(List(), GWL_STYLE));
    EXPECT_EQ(listStyle & (LVS_TYPEMASK | LVS_OWNERDATA), DWORD{LVS_REPORT | LVS_OWNERDATA});
    HWND header = reinterpret_cast<HWND>(::SendMessageW(List(), LVM_GETHEADER, 0, 0));
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
      wchar_t title[32] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = title;
      item.cchTextMax = 32;
      ::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      titles.push_back(Utf8(title));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Line", "Position", "Text"}));
    EXPECT_EQ(TextOf(::GetDlgItem(results, IDC_SAVE_LINES)), "&Save Lines...");
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(CountLine(), "4 matches in 3 lines");
    // Made larger, the list takes the room and the buttons keep to the corner.
    RECT frame{}, list{}, save{}, listAfter{}, saveAfter{};
    ::GetWindowRect(results, &frame);
    ::GetWindowRect(List(), &list);
    ::GetWindowRect(::GetDlgItem(results, IDC_SAVE_LINES), &save);
    ::SetWindowPos(results, nullptr, 0, 0, frame.right - frame.left + 100,
                   frame.bottom - frame.top + 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(List(), &listAfter);
    ::GetWindowRect(::GetDlgItem(results, IDC_SAVE_LINES), &saveAfter);
    EXPECT_EQ(listAfter.right - listAfter.left, list.right - list.left + 100);
    EXPECT_EQ(listAfter.bottom - listAfter.top, list.bottom - list.top + 80);
    EXPECT_EQ(saveAfter.left - listAfter.left, save.left - list.left + 100);
    EXPECT_EQ(saveAfter.top - listAfter.top, save.top - list.top + 80);
    // Enter on the second row: the block at the start of line 3, its first match selected.
    SelectRows({1});
    PostKey(List(), VK_RETURN);
  });
  script.Then([&] {
    ExpectBlock("Needle twice, NE", 48);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{6}));
    EXPECT_EQ(Results(), results) << "the window went";
    // A match past the block's end is shown unselected.
    SetJump(4);
    SelectRows({2});
    PostKey(List(), VK_RETURN);
  });
  script.Then([&] {
    ExpectBlock("end:", 62);
    EXPECT_EQ(Selection().first, Selection().second);
    // A double click on the first row, as the mouse brings it.
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
    ::PostMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(List(), WM_LBUTTONUP, 0, at);
    ::PostMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageW(List(), WM_LBUTTONUP, 0, at);
  });
  script.Then([&] {
    ExpectBlock("alph", 4);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
    SelectRows({0, 2});
    HoldCtrl(true);
    PostKey(List(), 'C');
  });
  script.Then([&] {
    HoldCtrl(false);
    EXPECT_EQ(ClipboardText(), "alpha needle one\r\nend: needle\r\n");
    const std::vector<CaughtBox> seen = SaveLines(output);
    ASSERT_EQ(seen.size(), 1u) << "a box besides the save dialog";
    EXPECT_EQ(seen[0].caption, "Save Matching Lines");
    EXPECT_EQ(seen[0].owner, viewer.m_hWnd);
    EXPECT_EQ(ReadBytes(output), grep);
    // Again over the same name: asked first, then replaced.
    WriteBytes(output, "old");
    const std::vector<CaughtBox> again = SaveLines(output, true);
    EXPECT_GE(again.size(), 2u);
    EXPECT_EQ(ReadBytes(output), grep);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"log.txt", "needles.txt"}));
}

// An expression: the lines where ERROR comes before timeout, matched within
// each line; the rows give each line's first match, Save Lines what grep -E
// writes. One that does not compile is said so and opens no window.
TEST_F(FindAllTest, AnExpressionListsAndSavesTheLinesItMatches) {
  const std::vector<std::string> lines = {
      "10:00 ERROR disk timeout\r\n",
      "10:01 timeout before ERROR\r\n",
      "10:02 INFO ok\r\n",
      "10:03 ERROR, ERROR: net timeout\r\n",
      "10:04 error lower timeout\r\n",
      "10:05 ERROR then\r\n",
      "timeout\r\n",
  };
  std::string file, grep;
  std::vector<Row> expected;
  uint64_t offset = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t error = lines[i].find("ERROR");
    if (error != std::string::npos && lines[i].find("timeout", error) != std::string::npos) {
      expected.push_back({std::to_string(i + 1), std::to_string(offset + error),
                          lines[i].substr(0, lines[i].size() - 2)});
      grep += lines[i];
    }
    file += lines[i];
    offset += lines[i].size();
  }
  ASSERT_EQ(expected.size(), 2u);
  const std::string output = dir.File("errors.txt");
  script.Then([&] { ShowFile("app.log", file, 32); });
  FindAll("(", true, true);
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Cannot search for \"(\": it is not a valid regular expression.");
    EXPECT_EQ(boxes.Boxes()[0].icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(Results(), nullptr);
    boxes.Clear();
  });
  FindAll("ERROR.*timeout", true, true);
  script.Then([&] {
    ASSERT_NE(Results(), nullptr);
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(CountLine(), "2 matches in 2 lines");
    SelectRows({1});
    PostKey(List(), VK_RETURN);
  });
  script.Then([&] {
    // Line 4 from its start; the match runs from the first ERROR to the timeout.
    ExpectBlock("10:03 ERROR, ERROR: net timeout\r", file.find("10:03") + 32);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{6}, DWORD{31}));
    SaveLines(output);
    EXPECT_EQ(ReadBytes(output), grep);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
}

// A UTF-16 file, either byte order: rows read their text as the viewer decodes
// it, the first line without the mark, and Enter selects the match in units.
TEST_F(FindAllTest, InUtf16TheRowsAndTheSelectionAreInCharacters) {
  const std::u16string text = u"\uFEFFa find\r\nnone\r\n\u00e9t\u00e9 FIND\r\n";
  for (const bool bigEndian : {false, true}) {
    const std::string file = Utf16Bytes(text, bigEndian);
    const std::string trace = bigEndian ? "big-endian" : "little-endian";
    script.Then([this, file, bigEndian] { ShowFile(bigEndian ? "be.txt" : "le.txt", file); });
    FindAll("find");
    script.Then([this, trace] {
      SCOPED_TRACE(trace);
      ASSERT_NE(Results(), nullptr);
      EXPECT_EQ(Rows(),
                (std::vector<Row>{{"1", "6", "a find"}, {"3", "38", "\u00e9t\u00e9 FIND"}}));
      SelectRows({0});
      PostKey(List(), VK_RETURN);
    });
    script.Then([this, trace] {
      SCOPED_TRACE(trace);
      EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{6}));
      SelectRows({1});
      PostKey(List(), VK_RETURN);
    });
    script.Then([this, trace, file] {
      SCOPED_TRACE(trace);
      EXPECT_EQ(Text(IDC_POSITION), std::to_string(file.size()));
      EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{8}));
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer, std::chrono::seconds(60));
}

// Each count line, by what was found; a new Find All fills the same window.
TEST_F(FindAllTest, TheCountLineSaysHowManyMatchesInHowManyLines) {
  std::string many;
  for (int i = 0; i < 1200; ++i) many += i < 34 ? "x and x\n" : "x\n";
  const struct Case {
    std::string file, text, line;
  } cases[] = {
      {"abc\n", "x", "No matches"},
      {"a\nxyz\n", "x", "1 match in 1 line"},
      {"x then x\nnone\n", "x", "2 matches in 1 line"},
      {"x\nx x\n", "x", "3 matches in 2 lines"},
      {many, "x", "1,234 matches in 1,200 lines"},
  };
  HWND first = nullptr;
  int number = 0;
  for (const Case& c : cases) {
    script.Then([&] { ShowFile("count" + std::to_string(++number) + ".txt", c.file); });
    FindAll(c.text, true);
    script.Then([&] {
      SCOPED_TRACE(c.line);
      ASSERT_NE(Results(), nullptr);
      if (first == nullptr) first = Results();
      EXPECT_EQ(Results(), first) << "another window for another Find All";
      EXPECT_EQ(CountLine(), c.line);
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(Results(), IDC_SAVE_LINES)) != FALSE,
                c.line != "No matches");
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FindAllTest, StopsAfterAMillionLines) {
  std::string file;
  file.reserve(3000003);
  for (int i = 0; i < 1000001; ++i) file += "xx\n";
  script.Then([&] { ShowFile("million.txt", file); });
  FindAll("x");
  script.Then([&] {
    ASSERT_NE(Results(), nullptr);
    EXPECT_EQ(CountLine(),
              "2,000,000 matches in the first 1,000,000 lines; the search stopped there.");
    EXPECT_EQ(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 1000000);
    EXPECT_EQ(CellOf(List(), 999999, 0), "1,000,000");
    EXPECT_EQ(CellOf(List(), 999999, 1), "2,999,997");
    EXPECT_EQ(CellOf(List(), 999999, 2), "xx");
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
}

// Cancel stops the search where it is; the window lists what was found up to
// there and says how far the search came. The search reads ahead as far as
// the processors take, so how far depends on the machine: the figures are
// checked against each other and against the held read.
TEST_F(FindAllTest, CancelShowsWhatWasFoundUpToThere) {
  constexpr size_t kLine = 1024;
  constexpr size_t kSize = size_t{128} << 20;
  script.Then([&] {
    ShowFile("cancel.txt", MatchingLines(kLine, kSize));
    HoldReads().HoldAt(2u << 20);
    watcher.Start([this, thread = ::GetCurrentThreadId()] { CancelWhenHeld(thread); });
  });
  FindAll("match");
  script.Then([&] {
    watcher.Finish();
    EXPECT_EQ(progressCaption, "Finding All");
    EXPECT_EQ(progressStep, "Searching for \"match\"");
    ASSERT_NE(Results(), nullptr);
    const auto rows = static_cast<uint64_t>(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_GE(rows, (2u << 20) / kLine) << "fewer rows than the lines before the held read";
    EXPECT_LT(rows, kSize / kLine) << "the search went to the end";
    const uint64_t percent = rows * kLine * 100 / kSize;
    EXPECT_EQ(CountLine(), InGroups(rows) + " matches in " + InGroups(rows) +
                               " lines (cancelled at " + std::to_string(percent) + "%)");
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_FALSE(reads->GaveUp());
}

// Positions and line numbers past 4 GiB: a match after 4 GiB of zero bytes.
TEST_F(FindAllTest, AMatchPastFourGibibytesHasItsPositionAndLine) {
  const uint64_t at = (uint64_t{4} << 30) + 1000;
  script.Then([&] {
    path = dir.File("sparse.bin");
    MakeSizedFile(path, (uint64_t{4} << 30) + 4096);
    WriteBytesAt(path, at, "\nfind me\n");
    SetJump(64);
    Open(path);
  });
  FindAll("find me");
  script.Then([&] {
    ASSERT_NE(Results(), nullptr);
    EXPECT_EQ(CountLine(), "1 match in 1 line");
    EXPECT_EQ(Rows(), (std::vector<Row>{{"2", "4,294,968,297", "find me"}}));
    SelectRows({0});
    PostKey(List(), VK_RETURN);
  });
  script.Then([&] {
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(at + 1 + 64));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{7}));
    viewer.CloseFile();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
}

// Save Lines cancelled, or failing because the output is the file shown,
// leaves nothing under the name, and a file that was there as it was.
TEST_F(FindAllTest, SaveLinesCancelledOrFailedLeavesNothingUnderTheName) {
  const std::string output = dir.File("old.txt");
  std::string shown;
  script.Then([&] {
    shown = MatchingLines();
    ShowFile("save.txt", shown);
  });
  FindAll("match");
  script.Then([&] {
    WriteBytes(output, "old");
    HoldReads().HoldAt(2u << 20);
    watcher.Start([this, thread = ::GetCurrentThreadId()] { CancelWhenHeld(thread); });
    const std::vector<CaughtBox> seen = SaveLines(output, true);
    watcher.Finish();
    EXPECT_EQ(progressCaption, "Save Matching Lines");
    EXPECT_EQ(progressStep, "old.txt");
    EXPECT_EQ(ReadBytes(output), "old");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"old.txt", "save.txt"}));
    reads.reset();
    // Over the file shown: the framework's file error, and the file untouched.
    boxes.Clear();
    SaveLines(path, true);
    const std::vector<CaughtBox>& all = boxes.Boxes();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().text, "A sharing violation occurred while accessing " + path + ".");
    EXPECT_EQ(all.back().owner, viewer.m_hWnd);
    EXPECT_EQ(ReadBytes(path), shown);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"old.txt", "save.txt"}));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
}

}  // namespace
