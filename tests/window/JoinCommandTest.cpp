// "Join Files" in the viewer window, through the platform's real open and
// save dialogs answered as a user would: the set the chosen file belongs to,
// the name offered for the joined file, the copy and every way it can end.
// Whatever happens, the viewer keeps the file it shows.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ImportPatch.h"
#include "JobWatching.h"
#include "ReadHold.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr uint64_t kPart = 16ull << 20;

// The program's calls that tell Windows why it should not end the session yet.
std::vector<std::string> g_reasons;  // "create TEXT" and "destroy"

BOOL WINAPI ReasonCreateStandIn(HWND, LPCWSTR reason) {
  g_reasons.push_back("create " + Utf8(reason));
  return TRUE;
}

BOOL WINAPI ReasonDestroyStandIn(HWND) {
  g_reasons.push_back("destroy");
  return TRUE;
}

// The folder a file dialog shows.
std::string FolderShownBy(HWND dialog) {
  wchar_t folder[MAX_PATH] = {};
  ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
  return Utf8(folder);
}

std::string CurrentDirectory() {
  wchar_t directory[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, directory);
  return Utf8(directory);
}

std::string PartName(uint64_t number) { return "File_" + std::to_string(number) + ".txt"; }

// File_N.txt for N = step, 2 step, ... count parts.
std::vector<std::string> PartNames(size_t count, uint64_t step = 1) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= count; ++i) names.push_back(PartName(i * step));
  return names;
}

class JoinCommandTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ::SetCurrentDirectoryA(dir.Path().c_str());
    uiThread = ::GetCurrentThreadId();
  }
  void TearDown() override {
    watcher.Finish();
    ViewerTest::TearDown();
  }

  // The source's slices as the named parts in dir, each partSize bytes but
  // the last; a list beside them when listName is given, as a split writes it.
  void WriteParts(const std::vector<std::string>& names, size_t partSize,
                  const char* listName = nullptr) {
    whole = Letters(names.size() * partSize - partSize / 2, 777);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string slice = whole.substr(i * partSize, partSize);
      WriteBytes(dir.File(names[i]), slice);
      list += Sha256Hex(slice) + "  " + names[i] + "\n";
    }
    if (listName != nullptr) WriteBytes(dir.File(listName), list);
  }

  // Shows a file of its own in the viewer, at its second block.
  void ShowOwnFile() { ShowAtSecondBlock(other.File("shown.txt"), Letters(6000, 1)); }
  void ShowAtSecondBlock(const std::string& path, const std::string& content) {
    if (!content.empty()) WriteBytes(path, content);
    Open(path);
    Click(IDOK);
    before = Fields();
    window = viewer.m_hWnd;
  }

  // Presses "Join Files", picks chosen in the first dialog and saves as
  // output in the second, answering Yes when it asks to replace the file;
  // returns the boxes that came after the dialogs. With question (IDYES or
  // IDNO), a question comes between the dialogs and is answered so, after
  // onQuestion; it is kept in asked.
  std::vector<CaughtBox> Join(const std::string& chosen, const std::string& output,
                              bool replaces = false, int question = 0,
                              std::function<void()> onQuestion = nullptr) {
    const size_t start = boxes.Boxes().size();
    boxes.AnswerNext([chosen](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([dialog, chosen] { Choose(dialog, chosen); });
    });
    if (question != 0) {
      boxes.AnswerNext([this, question, onQuestion](const CaughtBox& box) {
        asked = box;
        askedYesNo = ::GetDlgItem(box.hWnd, IDYES) && ::GetDlgItem(box.hWnd, IDNO) &&
                     !::GetDlgItem(box.hWnd, IDOK) && !::GetDlgItem(box.hWnd, IDCANCEL);
        if (onQuestion) onQuestion();
        BoxCatcher::Press(box.hWnd, question);
      });
    }
    boxes.AnswerNext([this, output](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([this, dialog, output] {
        offeredName = TextOf(FileNameEdit(dialog));
        offeredFolder = FolderShownBy(dialog);
        Choose(dialog, output);
      });
    });
    if (replaces) {
      boxes.AnswerNext([this](const CaughtBox& question) {
        BoxCatcher::Press(question.hWnd, IDYES);
        // The save dialog may become active again as it closes: it is left alone.
        boxes.AnswerNext([saveDialog = question.owner](const CaughtBox& box) {
          if (box.hWnd != saveDialog) BoxCatcher::Press(box.hWnd, IDOK);
        });
      });
    }
    Click(IDC_JOIN);

    const std::vector<CaughtBox>& all = boxes.Boxes();
    const size_t save = start + (question != 0 ? 2 : 1);
    const size_t dialogs = save - start + (replaces ? 2 : 1);
    EXPECT_GE(all.size(), start + dialogs) << "a dialog did not come";
    if (all.size() < start + dialogs) return {};
    EXPECT_EQ(all[start].caption, "Join Files");
    EXPECT_EQ(all[start].owner, viewer.m_hWnd);
    EXPECT_EQ(all[save].caption, "Save Joined File As");
    EXPECT_EQ(all[save].owner, viewer.m_hWnd);
    if (replaces) {
      EXPECT_EQ(all[save + 1].owner, all[save].hWnd) << "not the save dialog's";
    }
    // The save dialog, active again once its question has gone, is no ending.
    std::vector<CaughtBox> endings;
    for (size_t i = start + dialogs; i < all.size(); ++i) {
      if (all[i].hWnd != all[save].hWnd) endings.push_back(all[i]);
    }
    return endings;
  }

  // A box of the program's, over the viewer.
  void ExpectBox(const CaughtBox& box, const std::string& text, LPCWSTR icon) const {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "join_tests");  // the executable's name
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, icon));
    EXPECT_EQ(box.owner, window);
  }

  // The viewer shows what it showed before the join, and can go on reading it.
  void ExpectViewUnchanged() {
    EXPECT_EQ(Fields(), before);
    EXPECT_TRUE(viewer.Reader().IsOpen());
  }

  void Run() { script.Run(viewer, std::chrono::seconds(30)); }

  // Holds the job's reads of the file at path (see ReadHold).
  ReadHold& HoldReads(const std::string& path) {
    reads.emplace(path);
    EXPECT_TRUE(reads->Patched()) << "the reads of " << path << " cannot be held";
    return *reads;
  }
  // Waits for the job to be held and its window to be up; null when either
  // did not come.
  HWND AwaitHeldWindow(CallHold& hold) const {
    if (!hold.AwaitHeld()) {
      ADD_FAILURE() << "the job never reached the held call";
      return nullptr;
    }
    HWND progress = nullptr;
    if (!WaitFor([&] { return (progress = ProgressWindowOf(uiThread)) != nullptr; })) {
      ADD_FAILURE() << "no progress window while the job was held";
    }
    return progress;
  }
  // Once the job is held and its window shows expectedStep: the window's
  // caption and step line, and the window (null when it never came).
  HWND AwaitHeldStep(CallHold& hold, const std::string& expectedStep, std::string* caption,
                     std::string* step) const {
    HWND progress = AwaitHeldWindow(hold);
    if (progress == nullptr) return nullptr;
    HWND stepBox = ::GetDlgItem(progress, IDC_PROGRESS_STEP);
    WaitFor([&] { return TextOf(stepBox) == expectedStep; }, std::chrono::milliseconds(10000));
    *caption = TextOf(progress);
    *step = TextOf(stepBox);
    return progress;
  }

  TempDir other;  // where the joined files go
  std::string whole;
  std::optional<CaughtBox> asked;  // the join by name's question, when it came
  bool askedYesNo = false;         // with Yes and No as its only buttons
  std::string offeredName, offeredFolder;
  ViewerFields before;
  HWND window = nullptr;
  DWORD uiThread = 0;
  // Before the watcher, which uses them.
  std::optional<ReadHold> reads;
  std::optional<OpenHold> opens;
  Watcher watcher;
};

// Sets found by their list or by their names, with the name the save dialog
// offers; the copy gives the source back byte for byte.
struct JoinCase {
  const char* name;
  std::vector<std::string> parts;  // in the order of the source
  const char* list;                // the checksum list, or null
  const char* chosen;
  const char* offered;
  bool viewerShowsChosen;  // else a file of its own
  bool outputExists;       // the save dialog asks to replace it
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

const JoinCase kJoins[] = {
    {"ByTheList", PartNames(3), "report.csv.sha256", "report.csv.sha256", "report.csv", false,
     false},
    {"ByAPartBesideTheList", PartNames(3), "report.csv.sha256", "File_3.txt", "report.csv", false,
     false},
    // The viewer holds the part open meanwhile.
    {"ByAPartTheViewerShows", PartNames(3), "report.csv.sha256", "File_2.txt", "report.csv", true,
     false},
    // File_10.txt and File_11.txt come after File_9.txt.
    {"ByName", PartNames(11), nullptr, "File_7.txt", "File.txt", false, false},
    {"ByNameEveryFifth", PartNames(3, 5), nullptr, "File_10.txt", "File.txt", false, false},
    {"ByNameOverAnOldFile", PartNames(2), nullptr, "File_1.txt", "File.txt", true, true},
    // A list of one line: the one part is joined, and checked.
    {"ByAListOfOne", PartNames(1), "report.csv.sha256", "report.csv.sha256", "report.csv", false,
     false},
};

// What the box says after a join of count parts into output, with a list or without.
std::string JoinedText(size_t count, const std::string& output, bool checked) {
  if (count == 1) {
    return "Joined 1 part into " + output + "." + (checked ? " It matched its checksum." : "");
  }
  return "Joined " + std::to_string(count) + " parts into " + output + "." +
         (checked ? " Every part matched its checksum." : "");
}

class JoinRunTest : public JoinCommandTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinRunTest, JoinsThePartsAndSaysSo) {
  const JoinCase& c = GetParam();
  WriteParts(c.parts, 5000, c.list);
  const std::string output = other.File("joined.dat");
  if (c.outputExists) WriteBytes(output, "an old file, longer than nothing");
  std::vector<CaughtBox> endings;
  script.Then([&] {
    if (c.viewerShowsChosen) {
      ShowAtSecondBlock(dir.File(c.chosen), "");
    } else {
      ShowOwnFile();
    }
    endings = Join(dir.File(c.chosen), output, c.outputExists);
    ExpectViewUnchanged();
    // Where the next split writes its parts: saving elsewhere does not move it.
    EXPECT_EQ(CurrentDirectory(), dir.Path());
    Close();
  });
  Run();
  EXPECT_EQ(offeredName, c.offered);
  EXPECT_EQ(offeredFolder, FolderAsShown(dir.Path()));
  ASSERT_EQ(endings.size(), 1u);
  // With a list, the box says the parts were checked.
  ExpectBox(endings[0], JoinedText(c.parts.size(), output, c.list != nullptr), IDI_INFORMATION);
  viewer.CloseFile();
  EXPECT_TRUE(ReadBytes(output) == whole) << "the joined file is not the source";
  for (size_t i = 0; i < c.parts.size(); ++i) {
    EXPECT_TRUE(ReadBytes(dir.File(c.parts[i])) == whole.substr(i * 5000, 5000)) << c.parts[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, JoinRunTest, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

// Parts that repeat the source's header line: by their list it comes off
// without a word; by name the join asks first, and does as answered.
struct HeaderCase {
  const char* name;
  bool list;           // beside them, saying so
  bool allAlike;       // else big.csv.003 begins with another line
  int answer;          // to the question; 0: none comes
  bool spoilOnAnswer;  // big.csv.003 loses its header while the question is up
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

const HeaderCase kHeaders[] = {
    {"ByTheListWithoutAQuestion", true, true, 0, false},
    {"ByNameYesTakesItOff", false, true, IDYES, false},
    {"ByNameNoJoinsThePartsAsTheyAre", false, true, IDNO, false},
    {"ByNameNoQuestionWhenAPartBeginsOtherwise", false, false, 0, false},
    {"ByNameAPartChangedAfterTheQuestion", false, true, IDYES, true},
};

// big.csv.001, .002, .003, each beginning with the header line "id,name"
// (big.csv.003 with another line unless allAlike), and a list of them that
// says so.
struct HeaderParts {
  std::string source;  // the header once, and the parts' rows
  std::string stored;  // the parts as they are, one after another
  std::string list;
};

HeaderParts WriteHeaderParts(const TempDir& dir, bool allAlike) {
  const std::string header = "id,name\n";
  HeaderParts parts{header, "",
                    "# header: 8 bytes repeated at the start of every part after the first\n"};
  for (uint32_t k = 1; k <= 3; ++k) {
    const std::string rows = Letters(3000 * k, k) + "\n" + Letters(70, k + 9) + "\n";
    const std::string part = (k == 3 && !allAlike ? "id,nams\n" : header) + rows;
    const std::string name = "big.csv.00" + std::to_string(k);
    WriteBytes(dir.File(name), part);
    parts.source += rows;
    parts.stored += part;
    parts.list += Sha256Hex(part) + "  " + name + "\n";
  }
  return parts;
}

class JoinHeaderTest : public JoinCommandTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(JoinHeaderTest, TakesTheHeaderOffAsTheListOrTheUserSays) {
  const HeaderCase& c = GetParam();
  const HeaderParts parts = WriteHeaderParts(dir, c.allAlike);
  if (c.list) WriteBytes(dir.File("big.csv.sha256"), parts.list);
  const std::string output = other.File("joined.csv");
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowOwnFile();
    endings =
        Join(dir.File(c.list ? "big.csv.sha256" : "big.csv.002"), output, false, c.answer, [&] {
          if (c.spoilOnAnswer) WriteBytesAt(dir.File("big.csv.003"), 0, "I");
        });
    ExpectViewUnchanged();
    Close();
  });
  Run();
  EXPECT_EQ(offeredName, "big.csv");
  if (c.answer != 0) {
    ASSERT_TRUE(asked.has_value());
    ExpectBox(*asked,
              "Every part begins with the same first line, as a split that repeats its header "
              "line writes it. Take it off the parts after the first?",
              IDI_QUESTION);
    EXPECT_TRUE(askedYesNo) << "not Yes and No";
  }
  ASSERT_EQ(endings.size(), 1u);
  if (c.spoilOnAnswer) {
    ExpectBox(endings[0],
              "Cannot join: big.csv.003 no longer begins with the same first line as the first "
              "part.",
              IDI_EXCLAMATION);
    EXPECT_FALSE(FileExists(output)) << "an output was left";
    EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"shown.txt"});
    return;
  }
  ExpectBox(
      endings[0],
      "Joined 3 parts into " + output + "." + (c.list ? " Every part matched its checksum." : ""),
      IDI_INFORMATION);
  const bool takenOff = c.list || c.answer == IDYES;
  EXPECT_TRUE(ReadBytes(output) == (takenOff ? parts.source : parts.stored))
      << (takenOff ? "not the source" : "not the parts as they are");
}

INSTANTIATE_TEST_SUITE_P(Sets, JoinHeaderTest, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening thousands of parts for their first line takes a while, so it runs
// as a job: its window shows the part it is at, and Cancel there ends the
// command before the question. The open of the last part is held to keep
// the job there.
TEST_F(JoinCommandTest, TheFirstLinesAreCheckedAsAJobThatCanBeCancelled) {
  WriteHeaderParts(dir, true);
  opens.emplace(dir.File("big.csv.003"));
  ASSERT_TRUE(opens->Patched()) << "the opens of the part cannot be held";
  const std::string expectedStep = "Checking part 3 of 3: big.csv.003";
  std::string caption, step;
  bool cancelHandled = false;
  size_t seen = 0;
  script.Then([&] {
    ShowOwnFile();
    watcher.Start([&] {
      HWND progress = AwaitHeldStep(*opens, expectedStep, &caption, &step);
      if (progress == nullptr) return;
      HWND cancel = ::GetDlgItem(progress, IDCANCEL);
      const MessageHandled press(cancel, BM_CLICK, 0);
      ::PostMessageW(cancel, BM_CLICK, 0, 0);
      cancelHandled = press.Await();
      opens->Release();
    });
    boxes.AnswerNext([this](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([this, dialog] { Choose(dialog, dir.File("big.csv.002")); });
    });
    Click(IDC_JOIN);
    watcher.Finish();
    seen = boxes.Boxes().size();
    ExpectViewUnchanged();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  EXPECT_EQ(caption, "Joining Files");
  EXPECT_EQ(step, expectedStep);
  EXPECT_TRUE(cancelHandled) << "the press never reached Cancel";
  EXPECT_FALSE(opens->GaveUp());
  EXPECT_EQ(seen, 1u) << "a question or a dialog after Cancel";
  EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"shown.txt"});
}

// A split through the window, with checksums, joined again by a part.
TEST_F(JoinCommandTest, APlainSplitJoinsBackToItsSource) {
  const std::string source = dir.File("source.dat");
  const std::string content = Letters(25000, 5);
  WriteBytes(source, content);
  const std::string output = other.File("source.dat");
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowAtSecondBlock(source, "");
    RunSoon([] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      CWnd::SetTextOf(::GetDlgItem(options, IDC_MAXSIZE), "10000");
      ::SendMessageA(::GetDlgItem(options, IDC_CHECKSUMS), BM_CLICK, 0, 0);
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
    before = Fields();
    endings = Join(dir.File("File_2.txt"), output);
    ExpectViewUnchanged();
    Close();
  });
  Run();
  EXPECT_EQ(offeredName, "source.dat");
  ASSERT_EQ(endings.size(), 1u);
  ExpectBox(endings[0], "Joined 3 parts into " + output + ". Every part matched its checksum.",
            IDI_INFORMATION);
  EXPECT_TRUE(ReadBytes(output) == content);
}

// A listed part that is gone, or whose checksum differs, stops the join,
// which leaves no output.
struct RefusalCase {
  const char* name;
  const char* chosen;
  void (*spoil)(const TempDir& parts);
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase kRefusals[] = {
    {"APartIsMissing", "source.dat.sha256",
     [](const TempDir& parts) { ::DeleteFileW(Wide(parts.File("File_2.txt")).c_str()); },
     "Cannot join: part File_2.txt is missing."},
    {"APartIsDamaged", "File_1.txt",
     [](const TempDir& parts) { WriteBytesAt(parts.File("File_2.txt"), 4321, "#"); },
     "Cannot join: File_2.txt does not match its checksum. It is damaged or comes from another "
     "split."},
    {"APartComesFromAnotherSplit", "source.dat.sha256",
     [](const TempDir& parts) { WriteBytes(parts.File("File_2.txt"), Letters(10000, 99)); },
     "Cannot join: File_2.txt does not match its checksum. It is damaged or comes from another "
     "split."},
};

class JoinRefusalTest : public JoinCommandTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(JoinRefusalTest, NamesThePartAndLeavesNoOutput) {
  const RefusalCase& c = GetParam();
  WriteParts(PartNames(3), 10000, "source.dat.sha256");
  c.spoil(dir);
  const std::vector<std::string> partsBefore = NamesIn(dir.Path());
  const std::string output = other.File("joined.dat");
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowOwnFile();
    endings = Join(dir.File(c.chosen), output);
    ExpectViewUnchanged();
    Close();
  });
  Run();
  ASSERT_EQ(endings.size(), 1u);
  ExpectBox(endings[0], c.message, IDI_EXCLAMATION);
  EXPECT_FALSE(FileExists(output)) << "an output was left";
  EXPECT_EQ(NamesIn(dir.Path()), partsBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A chosen file that gives nothing to join is said so as soon as it is
// chosen: no save dialog, nothing written.
struct ProblemCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // name, content
  const char* chosen;
  const char* message;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

const ProblemCase kProblems[] = {
    {"AListThatCannotBeRead",
     {{"File_1.txt", "one"},
      {"File_2.txt", "two"},
      {"notes.sha256",
       "7692c3ad3540bb803c020b3aee66cd8887123234ea0c6e7143c0add73ff431ed  File_1.txt\n"
       "not a checksum line\n"}},
     "notes.sha256",
     "Cannot join: notes.sha256 is not a checksum list that can be read (line 2)."},
    {"TheOnlyPart",
     {{"File_1.txt", "one"}, {"other.txt", "not a part"}},
     "File_1.txt",
     "Cannot join: File_1.txt is the only part found. Put the other parts beside it, or choose "
     "the set's checksum list."},
};

class JoinProblemTest : public JoinCommandTest,
                        public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(JoinProblemTest, IsSaidBeforeTheSaveDialog) {
  const ProblemCase& c = GetParam();
  for (const auto& [name, content] : c.files) WriteBytes(dir.File(name), content);
  const std::vector<std::string> namesBefore = NamesIn(dir.Path());
  std::vector<CaughtBox> seen;
  script.Then([&] {
    ShowOwnFile();
    boxes.AnswerNext([this, &c](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([this, dialog, &c] { Choose(dialog, dir.File(c.chosen)); });
    });
    Click(IDC_JOIN);
    seen = boxes.Boxes();
    ExpectViewUnchanged();
    Close();
  });
  Run();
  ASSERT_EQ(seen.size(), 2u) << "not the open dialog and one box";
  EXPECT_EQ(seen[0].caption, "Join Files");
  ExpectBox(seen[1], c.message, IDI_EXCLAMATION);
  EXPECT_EQ(NamesIn(dir.Path()), namesBefore);
  EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"shown.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinProblemTest, ::testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.name); });

// The joined file may not be one of the parts, by whatever name it is reached.
struct IntoPartCase {
  const char* name;
  bool inOther;       // the output is in the other folder
  const char* typed;  // the output's name
  bool hardLink;      // typed is made a hard link to File_2.txt first
};

void PrintTo(const IntoPartCase& c, std::ostream* out) { *out << c.name; }

class JoinIntoPartTest : public JoinCommandTest,
                         public ::testing::WithParamInterface<IntoPartCase> {};

TEST_P(JoinIntoPartTest, IsRefusedWithThePartUntouched) {
  const IntoPartCase& c = GetParam();
  WriteParts(PartNames(3), 10000);
  const std::string output = c.inOther ? other.File(c.typed) : dir.File(c.typed);
  if (c.hardLink) {
    ASSERT_TRUE(
        ::CreateHardLinkW(Wide(output).c_str(), Wide(dir.File("File_2.txt")).c_str(), nullptr))
        << "no hard link";
  }
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowOwnFile();
    endings = Join(dir.File("File_1.txt"), output, true);
    ExpectViewUnchanged();
    Close();
  });
  Run();
  ASSERT_EQ(endings.size(), 1u);
  ExpectBox(endings[0], "The joined file cannot be one of its parts.", IDI_EXCLAMATION);
  EXPECT_TRUE(ReadBytes(dir.File("File_2.txt")) == whole.substr(10000, 10000));
  EXPECT_TRUE(ReadBytes(output) == whole.substr(10000, 10000));
  EXPECT_EQ(NamesIn(dir.Path()), PartNames(3));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, JoinIntoPartTest,
    ::testing::Values(IntoPartCase{"ByItsName", false, "File_2.txt", false},
                      IntoPartCase{"ByAnotherCase", false, "FILE_2.TXT", false},
                      IntoPartCase{"ThroughAHardLink", true, "linked.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinCommandTest, CancelInEitherDialogJoinsNothing) {
  WriteParts(PartNames(2), 100);
  size_t afterOpen = 0, afterSave = 0;
  script.Then([&] {
    ShowOwnFile();
    boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDCANCEL); });
    Click(IDC_JOIN);
    afterOpen = boxes.Boxes().size();
    ExpectViewUnchanged();

    boxes.AnswerNext([this](const CaughtBox& box) {
      HWND dialog = box.hWnd;
      RunSoon([this, dialog] { Choose(dialog, dir.File("File_1.txt")); });
    });
    boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDCANCEL); });
    Click(IDC_JOIN);
    afterSave = boxes.Boxes().size();
    ExpectViewUnchanged();
    Close();
  });
  Run();
  EXPECT_EQ(afterOpen, 1u) << "a box after Cancel in the open dialog";
  EXPECT_EQ(afterSave, 3u) << "a box after Cancel in the save dialog";
  EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"shown.txt"});
}

// A long join shows its progress window; Cancel there ends it without a
// word, and nothing it wrote is left: neither under the chosen name, where
// the old file stays as it was, nor beside it. Sparse parts, found by name,
// so that nothing is hashed; the copy is held in the first part.
TEST_F(JoinCommandTest, CancelInTheProgressWindowDeletesTheOutputQuietly) {
  for (const std::string& name : PartNames(2)) MakeSizedFile(dir.File(name), kPart);
  const std::string newOutput = other.File("joined.bin");
  const std::string oldOutput = other.File("old.bin");
  WriteBytes(oldOutput, "an old file, longer than nothing");
  ReadHold& held = HoldReads(dir.File("File_1.txt"));
  struct Seen {
    std::string caption, step;
    HWND owner = nullptr;
    bool cancelHandled = false;
    bool newNameTaken = true;
    std::string oldWhileUp;
    std::vector<CaughtBox> endings;
  } seen[2];
  script.Then([&] {
    ShowOwnFile();
    for (int i = 0; i < 2; ++i) {
      Seen& at = seen[i];
      held.HoldAt(kPart / 2);
      watcher.Start([&] {
        HWND progress = AwaitHeldWindow(held);
        if (progress == nullptr) return;
        HWND stepBox = ::GetDlgItem(progress, IDC_PROGRESS_STEP);
        WaitFor([&] { return !TextOf(stepBox).empty(); }, std::chrono::milliseconds(10000));
        at.caption = TextOf(progress);
        at.step = TextOf(stepBox);
        at.owner = ::GetWindow(progress, GW_OWNER);
        at.newNameTaken = FileExists(newOutput);
        at.oldWhileUp = ReadBytes(oldOutput);
        HWND cancel = ::GetDlgItem(progress, IDCANCEL);
        const MessageHandled press(cancel, BM_CLICK, 0);
        ::PostMessageW(cancel, BM_CLICK, 0, 0);
        at.cancelHandled = press.Await();
        held.Release();
      });
      at.endings = i == 0 ? Join(dir.File("File_1.txt"), newOutput)
                          : Join(dir.File("File_2.txt"), oldOutput, true);
      watcher.Finish();
      ExpectViewUnchanged();
    }
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  for (const Seen& at : seen) {
    EXPECT_EQ(at.caption, "Joining Files");
    EXPECT_EQ(at.step, "Part 1 of 2: File_1.txt");
    EXPECT_EQ(at.owner, window);
    EXPECT_TRUE(at.cancelHandled) << "the press never reached Cancel";
    EXPECT_FALSE(at.newNameTaken) << "a file under the new name before the join was whole";
    EXPECT_EQ(at.oldWhileUp, "an old file, longer than nothing");
    EXPECT_TRUE(at.endings.empty()) << "a cancelled join said something";
  }
  EXPECT_FALSE(held.GaveUp());
  EXPECT_EQ(ReadBytes(oldOutput), "an old file, longer than nothing");
  // No output, and nothing the join wrote on its way.
  EXPECT_EQ(NamesIn(other.Path()), (std::vector<std::string>{"old.bin", "shown.txt"}));
}

// A join lets the session end: asked, it answers yes, and gives Windows no
// reason to wait. When the session ends the join stops, and by the time the
// viewer answers, what it wrote is gone and the file it would have replaced
// is as it was; then the viewer closes without a word.
TEST_F(JoinCommandTest, EndingTheSessionStopsAJoinAndDeletesItsOutputBeforeItAnswers) {
  for (const std::string& name : PartNames(2)) MakeSizedFile(dir.File(name), kPart);
  const std::string output = other.File("joined.bin");
  WriteBytes(output, "an old file, longer than nothing");
  // The end of the session comes while the copy is held in the first part;
  // the viewer's thread then waits for the join, and the hold gives way.
  HoldReads(dir.File("File_1.txt")).HoldAt(kPart / 2);
  g_reasons.clear();
  ImportPatch create("ShutdownBlockReasonCreate", reinterpret_cast<void*>(&ReasonCreateStandIn));
  ImportPatch destroy("ShutdownBlockReasonDestroy", reinterpret_cast<void*>(&ReasonDestroyStandIn));
  LRESULT query = 0;
  bool answered = false;
  std::vector<std::string> namesAtAnswer;
  std::string oldAtAnswer;
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowOwnFile();
    watcher.Start([&] {
      if (AwaitHeldWindow(*reads) == nullptr) return;
      query = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      answered = true;
      namesAtAnswer = NamesIn(other.Path());
      oldAtAnswer = ReadBytes(output);
    });
    endings = Join(dir.File("File_1.txt"), output, true);
  });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(120)), IDCANCEL);
  watcher.Finish();
  ASSERT_TRUE(answered) << "the session's end never reached the viewer";
  EXPECT_NE(query, 0) << "the join kept the session from ending";
  EXPECT_EQ(namesAtAnswer, (std::vector<std::string>{"joined.bin", "shown.txt"}));
  EXPECT_EQ(oldAtAnswer, "an old file, longer than nothing");
  EXPECT_TRUE(g_reasons.empty()) << "the join asked Windows to wait";
  EXPECT_TRUE(endings.empty()) << "a join stopped by the session's end said something";
  EXPECT_EQ(ReadBytes(output), "an old file, longer than nothing");
}

// A join of many parts says in its window which part it checks before the
// copy, its counts grouped as the locale writes them; held there, the join
// then goes on to its end.
TEST_F(JoinCommandTest, ManyPartsSayWhichOneIsCheckedBeforeTheCopy) {
  WriteParts(PartNames(2000), 10);
  const std::string output = other.File("joined.txt");
  opens.emplace(dir.File("File_1234.txt"));
  ASSERT_TRUE(opens->Patched()) << "the opens of the part cannot be held";
  const std::string expectedStep = "Checking part 1,234 of 2,000: File_1234.txt";
  std::string caption, step;
  std::vector<CaughtBox> endings;
  script.Then([&] {
    ShowOwnFile();
    watcher.Start([&] {
      AwaitHeldStep(*opens, expectedStep, &caption, &step);
      opens->Release();
    });
    endings = Join(dir.File("File_1.txt"), output);
    watcher.Finish();
    ExpectViewUnchanged();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_EQ(caption, "Joining Files");
  EXPECT_EQ(step, expectedStep);
  EXPECT_FALSE(opens->GaveUp());
  ASSERT_EQ(endings.size(), 1u);
  ExpectBox(endings[0], "Joined 2,000 parts into " + output + ".", IDI_INFORMATION);
  EXPECT_TRUE(ReadBytes(output) == whole) << "the joined file is not the source";
}

// A disk that fills up ends the join with the framework's file-error box,
// and the incomplete output is deleted.
TEST_F(JoinCommandTest, AFullDiskShowsTheFileErrorAndLeavesNoOutput) {
  const std::string fileSystem = SmallFileSystemDir();
  if (fileSystem.empty()) GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";
  WriteParts(PartNames(2), 300000);
  std::string output;
  std::vector<CaughtBox> endings;
  bool left = true;
  script.Then([&] {
    ShowOwnFile();
    FullDiskFolder folder(fileSystem);
    output = folder.Path() + "\\joined.txt";
    endings = Join(dir.File("File_2.txt"), output);
    left = FileExists(output);
    ExpectViewUnchanged();
    Close();
  });
  Run();
  ASSERT_EQ(endings.size(), 1u);
  ExpectBox(endings[0], "Disk full while accessing " + output + ".", IDI_HAND);
  EXPECT_FALSE(left) << "the incomplete output was left";
}

}  // namespace
