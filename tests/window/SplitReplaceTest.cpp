// A split through the viewer window that would replace files asks first;
// two names of one split that lead to one file; the checksum list and the
// cuts at line ends that the options dialog's boxes ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr size_t kJump = 2047;  // the jump amount the window starts with
constexpr size_t kSourceSize = 25000;

std::set<std::string> NameSet(const std::string& folder) {
  const std::vector<std::string> names = NamesIn(folder);
  return {names.begin(), names.end()};
}

// A box of the program's in this executable.
void ExpectBox(const CaughtBox& box, const std::string& text, HWND owner) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, "join_tests");  // the executable's name
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
  EXPECT_EQ(box.owner, owner);
}

class SplitReplaceTest : public ViewerTest {
 protected:
  // A source of letters, shown in the window; its folder is the current
  // directory, as after choosing it with "...".
  void ShowSource(const std::string& name, const std::string& content) {
    bytes = content;
    source = dir.File(name);
    WriteBytes(source, bytes);
    ::SetCurrentDirectoryA(dir.Path().c_str());
    Open(source);
  }

  // Presses "Split File" and carries out the actions in the options dialog;
  // the last one closes it.
  void Split(const std::vector<Action>& actions) {
    bool driven = false;
    RunSoon([actions, &driven] {
      HWND dialog = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(dialog, nullptr) << "no options dialog is up";
      driven = true;
      for (const Action& action : actions) Do(dialog, action);
    });
    Click(IDC_SPLIT);
    EXPECT_TRUE(driven);
  }

  void ExpectFirstBlock() const {
    const size_t shown = std::min(kJump, bytes.size());
    EXPECT_EQ(Fields(), (ViewerFields{source, bytes.substr(0, shown), std::to_string(kJump), "",
                                      std::to_string(bytes.size()), std::to_string(shown)}));
  }

  std::string source, bytes;
};

// What is in the folder before the split, what the question says (%F for
// the folder; empty when none comes), and the answer to it.
struct ReplaceCase {
  const char* name;
  const char* sourceName;
  bool checksums;
  std::vector<const char*> existing;
  const char* question;
  int answer;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

const ReplaceCase kReplaces[] = {
    {"OnePartNo",
     "source.dat",
     false,
     {"File_2.txt"},
     "File_2.txt already exists in %F. Replace it?",
     IDNO},
    {"OnePartYes",
     "source.dat",
     false,
     {"File_2.txt"},
     "File_2.txt already exists in %F. Replace it?",
     IDYES},
    // Named by the first in the order of writing, whatever the order of making.
    {"PartsAndTheListNo",
     "source.dat",
     true,
     {"File_3.txt", "source.dat.sha256", "File_1.txt"},
     "File_1.txt and 2 other files of the split already exist in %F. Replace them?",
     IDNO},
    {"PartsAndTheListYes",
     "source.dat",
     true,
     {"File_3.txt", "source.dat.sha256", "File_1.txt"},
     "File_1.txt and 2 other files of the split already exist in %F. Replace them?",
     IDYES},
    {"APartAndOneOtherNo",
     "source.dat",
     false,
     {"File_3.txt", "File_1.txt"},
     "File_1.txt and 1 other file of the split already exist in %F. Replace them?",
     IDNO},
    {"OnlyTheListNo",
     "source.dat",
     true,
     {"source.dat.sha256"},
     "source.dat.sha256 already exists in %F. Replace it?",
     IDNO},
    // Without checksums the split writes no list, and a file of other names is no part.
    {"NothingItWritesExists", "source.dat", false, {"source.dat.sha256", "File_4.txt"}, "", 0},
    // The shown file is the split's second part: it is never counted.
    {"TheShownFileIsNotAskedAbout",
     "File_2.txt",
     false,
     {"File_1.txt"},
     "File_1.txt already exists in %F. Replace it?",
     IDNO},
};

class SplitReplaceAskTest : public SplitReplaceTest,
                            public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SplitReplaceAskTest, AsksBeforeWritingAndNoLeavesEverythingAsItWas) {
  const ReplaceCase& c = GetParam();
  for (const char* name : c.existing) WriteBytes(dir.File(name), std::string("old ") + name);
  std::string question = c.question;
  const size_t at = question.find("%F");
  if (at != std::string::npos) question.replace(at, 2, FolderAsShown(dir.Path()));
  const bool asks = !question.empty();

  HWND window = nullptr;
  ViewerFields before, atQuestion;
  bool yesNo = false;
  std::set<std::string> namesAtQuestion;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource(c.sourceName, Letters(kSourceSize, 54321));
    Click(IDOK);  // the second block
    before = Fields();
    if (asks) {
      boxes.AnswerNext([&](const CaughtBox& box) {
        atQuestion = Fields();
        namesAtQuestion = NameSet(dir.Path());
        yesNo = ::GetDlgItem(box.hWnd, IDYES) != nullptr &&
                ::GetDlgItem(box.hWnd, IDNO) != nullptr && ::GetDlgItem(box.hWnd, IDOK) == nullptr;
        BoxCatcher::Press(box.hWnd, c.answer);
      });
    }
    std::vector<Action> actions{Typed(IDC_MAXSIZE, "10000")};
    if (c.checksums) actions.push_back(Clicked(IDC_CHECKSUMS));
    actions.push_back(Clicked(IDOK));
    Split(actions);
    if (asks && c.answer == IDNO) {
      EXPECT_EQ(Fields(), before) << "the view moved";
    } else {
      ExpectFirstBlock();
    }
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  viewer.CloseFile();

  std::set<std::string> beforeNames{c.sourceName};
  for (const char* name : c.existing) beforeNames.insert(name);
  if (asks) {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectBox(boxes.Boxes()[0], question, window);
    EXPECT_TRUE(yesNo) << "not a Yes/No box";
    EXPECT_EQ(atQuestion, before) << "the view moved before the answer";
    EXPECT_EQ(namesAtQuestion, beforeNames) << "written before the answer";
  } else {
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(ReadBytes(source), bytes) << "the source changed";

  if (asks && c.answer == IDNO) {
    EXPECT_EQ(NameSet(dir.Path()), beforeNames);
    for (const char* name : c.existing) {
      EXPECT_EQ(ReadBytes(dir.File(name)), std::string("old ") + name) << name;
    }
    return;
  }
  std::set<std::string> written{"File_1.txt", "File_2.txt", "File_3.txt"};
  const std::string list = std::string(c.sourceName) + ".sha256";
  if (c.checksums) written.insert(list);
  std::set<std::string> expected = beforeNames;
  expected.insert(written.begin(), written.end());
  EXPECT_EQ(NameSet(dir.Path()), expected);
  const std::string parts[] = {bytes.substr(0, 10000), bytes.substr(10000, 10000),
                               bytes.substr(20000)};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "File_" + std::to_string(i + 1) + ".txt";
    EXPECT_TRUE(ReadBytes(dir.File(name)) == parts[i]) << name;
  }
  if (c.checksums) {
    EXPECT_EQ(ReadBytes(dir.File(list)), Sha256Hex(parts[0]) + "  File_1.txt\n" +
                                             Sha256Hex(parts[1]) + "  File_2.txt\n" +
                                             Sha256Hex(parts[2]) + "  File_3.txt\n");
  }
  // Files the split does not write stay as they were.
  for (const char* name : c.existing) {
    if (written.count(name) == 0) {
      EXPECT_EQ(ReadBytes(dir.File(name)), std::string("old ") + name) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitReplaceAskTest, ::testing::ValuesIn(kReplaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A split of more than a thousand files asks first, the count grouped as the
// locale writes it; No writes nothing. A thousand asks nothing.
struct ManyCase {
  const char* name;
  size_t parts;  // of one byte each
  int answer;    // 0: no question comes
};

void PrintTo(const ManyCase& c, std::ostream* out) { *out << c.name; }

class SplitManyFilesTest : public SplitReplaceTest,
                           public ::testing::WithParamInterface<ManyCase> {};

TEST_P(SplitManyFilesTest, AsksBeforeMoreThanAThousandFiles) {
  const ManyCase& c = GetParam();
  HWND window = nullptr;
  bool yesNo = false;
  std::vector<std::string> namesAtQuestion;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource("source.dat", Letters(c.parts, 777));
    if (c.answer != 0) {
      boxes.AnswerNext([&](const CaughtBox& box) {
        namesAtQuestion = NamesIn(dir.Path());
        yesNo = ::GetDlgItem(box.hWnd, IDYES) != nullptr &&
                ::GetDlgItem(box.hWnd, IDNO) != nullptr && ::GetDlgItem(box.hWnd, IDOK) == nullptr;
        BoxCatcher::Press(box.hWnd, c.answer);
      });
    }
    Split({Typed(IDC_MAXSIZE, "1"), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  viewer.CloseFile();
  const size_t written = NamesIn(dir.Path()).size() - 1;
  if (c.answer == 0) {
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(written, c.parts);
    return;
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectBox(boxes.Boxes()[0],
            "This split will write 1,001 files to " + FolderAsShown(dir.Path()) + ". Go on?",
            window);
  EXPECT_TRUE(yesNo) << "not a Yes/No box";
  EXPECT_EQ(namesAtQuestion, std::vector<std::string>{"source.dat"}) << "written before the answer";
  EXPECT_EQ(written, c.answer == IDYES ? c.parts : 0u);
  if (c.answer == IDYES) {
    EXPECT_EQ(ReadBytes(dir.File("File_1001.txt")), bytes.substr(1000));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SplitManyFilesTest,
                         ::testing::Values(ManyCase{"AThousand", 1000, 0},
                                           ManyCase{"AThousandAndOneYes", 1001, IDYES},
                                           ManyCase{"AThousandAndOneNo", 1001, IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

// A part that would have the checksum list's name is found before anything
// is written, and named.
TEST_F(SplitReplaceTest, APartNamedLikeTheListIsRefusedBeforeAnythingIsWritten) {
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource("src", Letters(kSourceSize, 54321));
    Split({Typed(IDC_MAXSIZE, "10000"), Typed(IDC_MASK, "src.sha"), Typed(IDC_INCREMENTER, "256"),
           Typed(IDC_EXTENSION, ""), Clicked(IDC_CHECKSUMS), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectBox(boxes.Boxes()[0],
            "A part of this split would be named src.sha256, like its checksum list. Change the "
            "mask or the extension.",
            window);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"src"});
}

// The folder named is the parts' own, not the source's.
TEST_F(SplitReplaceTest, TheQuestionNamesThePartsFolder) {
  MakeFolders(dir.File("sub"));
  WriteBytes(dir.File("sub\\File_2.txt"), "old");
  std::string question;
  script.Then([&] {
    ShowSource("source.dat", Letters(kSourceSize, 54321));
    boxes.AnswerNext([&](const CaughtBox& box) {
      question = box.text;
      BoxCatcher::Press(box.hWnd, IDNO);
    });
    Split({Typed(IDC_MAXSIZE, "10000"), Typed(IDC_MASK, "sub\\File_"), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_EQ(question,
            "File_2.txt already exists in " + FolderAsShown(dir.File("sub")) + ". Replace it?");
  EXPECT_EQ(NamesIn(dir.File("sub")), std::vector<std::string>{"File_2.txt"});
}

// Options the split refuses are refused before anything is looked at.
TEST_F(SplitReplaceTest, ARefusedSplitAsksNothing) {
  WriteBytes(dir.File("File_1.txt"), "old");
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource("source.dat", Letters(3000, 54321));
    Split({Typed(IDC_MAXSIZE, "0"), Clicked(IDC_CHECKSUMS), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectBox(boxes.Boxes()[0], "You must have 1 or more bytes to split a file.", window);
  viewer.CloseFile();
  EXPECT_EQ(ReadBytes(dir.File("File_1.txt")), "old");
  EXPECT_EQ(NameSet(dir.Path()), (std::set<std::string>{"File_1.txt", "source.dat"}));
}

// Mask "x" and extension "\..\all.txt" name x1\..\all.txt, x2\..\all.txt:
// one file, whether the folders exist or not (the system resolves ".." by
// name). The second part does not open over the first.
struct SameFileCase {
  const char* name;
  std::vector<const char*> folders;
};

void PrintTo(const SameFileCase& c, std::ostream* out) { *out << c.name; }

class SplitSameFileTest : public SplitReplaceTest,
                          public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SplitSameFileTest, StopsAtTheSecondNameWithTheFirstPartWhole) {
  for (const char* folder : GetParam().folders) MakeFolders(dir.File(folder));
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource("source.dat", Letters(kSourceSize, 54321));
    Split({Typed(IDC_MAXSIZE, "10000"), Typed(IDC_MASK, "x"), Typed(IDC_EXTENSION, "\\..\\all.txt"),
           Clicked(IDOK)});
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectBox(boxes.Boxes()[0], "Error opening output file. Terminating split sequence.", window);
  viewer.CloseFile();
  EXPECT_TRUE(ReadBytes(dir.File("all.txt")) == bytes.substr(0, 10000))
      << "all.txt is not the first part";
  std::set<std::string> expected{"all.txt", "source.dat"};
  for (const char* folder : GetParam().folders) {
    expected.insert(folder);
    EXPECT_TRUE(NamesIn(dir.File(folder)).empty()) << folder;
  }
  EXPECT_EQ(NameSet(dir.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, SplitSameFileTest,
                         ::testing::Values(SameFileCase{"NoneExist", {}},
                                           SameFileCase{"BothExist", {"x1", "x2"}},
                                           SameFileCase{"OnlyTheFirstExists", {"x1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Write checksums" adds SOURCE.sha256 beside the parts, in sha256sum's text
// form, each hash checked against Windows' own.
TEST_F(SplitReplaceTest, WriteChecksumsListsEachPartWithItsSha256) {
  script.Then([&] {
    ShowSource("report.csv", Letters(kSourceSize, 54321));
    Split({Typed(IDC_MAXSIZE, "10000"), Typed(IDC_INCREMENTER, "5"), Clicked(IDC_CHECKSUMS),
           Clicked(IDOK)});
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_TRUE(boxes.Boxes().empty());
  viewer.CloseFile();
  EXPECT_EQ(NameSet(dir.Path()),
            (std::set<std::string>{"report.csv", "report.csv.sha256", "File_5.txt", "File_10.txt",
                                   "File_15.txt"}));
  const std::string expected = Sha256Hex(bytes.substr(0, 10000)) + "  File_5.txt\n" +
                               Sha256Hex(bytes.substr(10000, 10000)) + "  File_10.txt\n" +
                               Sha256Hex(bytes.substr(20000)) + "  File_15.txt\n";
  EXPECT_EQ(ReadBytes(dir.File("report.csv.sha256")), expected);
  EXPECT_EQ(ReadBytes(dir.File("File_15.txt")), bytes.substr(20000));
}

// "Split at line ends": parts end just after a line feed (a longer line is
// cut at the size), or, by count, each share runs on to the end of its line;
// as coreutils' split -C and split -n l/N cut.
struct LineEndCase {
  const char* name;
  std::string content;
  std::vector<Action> options;
  std::vector<std::string> parts;
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

const LineEndCase kLineEnds[] = {
    {"BySize", "ab\ncd\nef\n", {Typed(IDC_MAXSIZE, "5")}, {"ab\n", "cd\n", "ef\n"}},
    {"ALineLongerThanTheSizeIsCut",
     "abcdefgh\nij\n",
     {Typed(IDC_MAXSIZE, "4")},
     {"abcd", "efgh", "\nij\n"}},
    {"ByCount",
     "aaa\nbb\nc\ndddd\nee\n",
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "3")},
     {"aaa\nbb\n", "c\ndddd\n", "ee\n"}},
};

class SplitLineEndTest : public SplitReplaceTest,
                         public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(SplitLineEndTest, PartsEndAtLineFeeds) {
  const LineEndCase& c = GetParam();
  script.Then([&] {
    ShowSource("lines.txt", c.content);
    std::vector<Action> actions = c.options;
    actions.push_back(Clicked(IDC_LINE_ENDS));
    actions.push_back(Clicked(IDOK));
    Split(actions);
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_TRUE(boxes.Boxes().empty());
  viewer.CloseFile();
  std::vector<std::string> parts;
  std::set<std::string> names{"lines.txt"};
  for (size_t number = 1; number <= c.parts.size() + 1; ++number) {
    const std::string name = "File_" + std::to_string(number) + ".txt";
    if (!FileExists(dir.File(name))) break;
    parts.push_back(ReadBytes(dir.File(name)));
    names.insert(name);
  }
  EXPECT_EQ(parts, c.parts);
  EXPECT_EQ(NameSet(dir.Path()), names);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLineEndTest, ::testing::ValuesIn(kLineEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
