// "Split File" in the viewer window: the options dialog over it, the parts
// the split writes, what the window shows at every message of a run and
// afterwards, and a run that a full disk ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ReadHold.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kJump = 2047;  // the jump amount the window starts with
const char kSplitDialogCaption[] = "Split File Options";

bool WaitCursorShown() { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_WAIT); }

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What the viewer showed while a box was up.
struct SeenAtBox {
  std::string display, position;
  bool waitCursor;
};

class SplitCommandTest : public ViewerTest {
 protected:
  // A source of letters, shown in the window; its folder is the current
  // directory, as after choosing it with "...".
  void ShowSource(const std::string& name, size_t size) {
    bytes = Letters(size, 12345);
    source = dir.File(name);
    WriteBytes(source, bytes);
    ::SetCurrentDirectoryA(dir.Path().c_str());
    Open(source);
  }

  // Presses "Split File" and, once the options dialog is up over the
  // disabled viewer, lets look read it, then carries out the actions in it;
  // the last one closes it.
  void Split(const std::vector<Action>& actions, std::function<void(HWND)> look = nullptr) {
    bool driven = false;
    RunSoon([this, actions, look, &driven] {
      HWND dialog = ::FindWindowA("#32770", kSplitDialogCaption);
      ASSERT_NE(dialog, nullptr) << "no options dialog is up";
      driven = true;
      EXPECT_EQ(::GetWindow(dialog, GW_OWNER), viewer.m_hWnd);
      EXPECT_FALSE(::IsWindowEnabled(viewer.m_hWnd));
      if (look) look(dialog);
      for (const Action& action : actions) Do(dialog, action);
    });
    Click(IDC_SPLIT);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(::IsWindowEnabled(viewer.m_hWnd));
    EXPECT_FALSE(WaitCursorShown());
  }

  // Records what the viewer shows when each box comes up, then answers it.
  void WatchBoxes(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      boxes.AnswerNext([this](const CaughtBox& box) {
        seen.push_back({Text(IDC_DISPLAY), Text(IDC_POSITION), WaitCursorShown()});
        BoxCatcher::Press(box.hWnd, IDOK);
      });
    }
  }

  // The window shows the source from its first block again.
  void ExpectFirstBlock() const {
    const size_t shown = std::min(kJump, bytes.size());
    EXPECT_EQ(Fields(), (ViewerFields{source, bytes.substr(0, shown), std::to_string(kJump), "",
                                      std::to_string(bytes.size()), std::to_string(shown)}));
  }

  std::string source, bytes;
  std::vector<SeenAtBox> seen;
};

struct Part {
  const char* name;
  size_t size;
};

// A split that runs to its end, is refused, or stops at an output file.
struct RunCase {
  const char* name;
  const char* sourceName;
  size_t size;
  std::vector<Action> options;  // typed into the dialog before "Split"
  std::vector<std::string> messages;
  size_t shownFrom, shownTo;  // the source bytes shown while a message is up
  std::vector<Part> parts;    // in the order they take the source
  // The display box is set once, when the run ends, and once more before a
  // box that comes up after pieces were read.
  int displaySets = 1;
};

// Failures name the case, not its bytes.
void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

const RunCase kRuns[] = {
    {"BySize",
     "source.dat",
     25000,
     {Typed(IDC_MAXSIZE, "10000")},
     {},
     0,
     0,
     {{"File_1.txt", 10000}, {"File_2.txt", 10000}, {"File_3.txt", 5000}}},
    // Shorter than the jump amount: the window shows it whole afterwards.
    {"ByCountTheLastPartsTakeWhatIsLeft",
     "source.dat",
     10,
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "4")},
     {},
     0,
     0,
     {{"File_1.txt", 4}, {"File_2.txt", 4}, {"File_3.txt", 2}, {"File_4.txt", 0}}},
    {"NamesFromTheMaskTheNumberAndTheExtension",
     "source.dat",
     3,
     {Typed(IDC_MAXSIZE, "1"), Typed(IDC_MASK, "part"), Typed(IDC_EXTENSION, ""),
      Typed(IDC_INCREMENTER, "3")},
     {},
     0,
     0,
     {{"part3", 1}, {"part6", 1}, {"part9", 1}}},
    {"SizeMinusOneWritesTheWholeFile",
     "source.dat",
     3000,
     {Typed(IDC_MAXSIZE, "-1")},
     {},
     0,
     0,
     {{"File_1.txt", 3000}}},
    {"SizeLeftAtZeroIsRefused",
     "source.dat",
     3000,
     {},
     {"You must have 1 or more bytes to split a file."},
     0,
     kJump,
     {}},
    {"OneByteIsRefused",
     "source.dat",
     1,
     {Typed(IDC_MAXSIZE, "1")},
     {"There must be at least 2 bytes in a file to split it!"},
     0,
     1,
     {}},
    {"OneFileIsRefused",
     "source.dat",
     3000,
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "1")},
     {"You must have 2 or more files to split a file into."},
     0,
     kJump,
     {}},
    {"MoreFilesThanBytesIsRefused",
     "source.dat",
     5,
     {Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "6")},
     {"The number of bytes is less than the total number of files you wish to create. Please "
      "try again."},
     0,
     5,
     {}},
    // The second part's name is the shown file's, which is held open.
    {"StopsAtAnOutputFileThatCannotBeOpened",
     "File_2.txt",
     25000,
     {Typed(IDC_MAXSIZE, "10000")},
     {"Error opening output file. Terminating split sequence."},
     0,
     10000,
     {{"File_1.txt", 10000}},
     2},
};

// Counts the texts set into one window of this thread while it lives.
class SetTextCounter {
 public:
  explicit SetTextCounter(HWND window) : m_window(window) {
    s_counter = this;
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~SetTextCounter() {
    ::UnhookWindowsHookEx(m_hook);
    s_counter = nullptr;
  }
  SetTextCounter(const SetTextCounter&) = delete;
  SetTextCounter& operator=(const SetTextCounter&) = delete;

  int Count() const { return m_count; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && s_counter != nullptr && sent->hwnd == s_counter->m_window &&
        sent->message == WM_SETTEXT) {
      ++s_counter->m_count;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline SetTextCounter* s_counter = nullptr;
  HWND m_window;
  HHOOK m_hook = nullptr;
  int m_count = 0;
};

class SplitRunTest : public SplitCommandTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SplitRunTest, WritesThePartsAndShowsTheFirstBlockAgain) {
  const RunCase& run = GetParam();
  HWND window = nullptr;
  std::string status;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource(run.sourceName, run.size);
    WatchBoxes(run.messages.size());
    std::vector<Action> actions = run.options;
    actions.push_back(Clicked(IDOK));
    {
      SetTextCounter sets(Item(IDC_DISPLAY));
      Split(actions);
      // Nothing repaints during the run, so its pieces are not pushed one by one.
      EXPECT_EQ(sets.Count(), run.displaySets);
    }
    ExpectFirstBlock();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));

  // Under the buttons: what was written, only when the split got to its end.
  const std::string folder = FolderAsShown(dir.Path());
  if (!run.messages.empty()) {
    EXPECT_EQ(status, "");
  } else if (run.parts.size() == 1) {
    EXPECT_EQ(status, "1 part written to " + folder + " (" + run.parts[0].name + ").");
  } else {
    EXPECT_EQ(status, std::to_string(run.parts.size()) + " parts written to " + folder + " (" +
                          run.parts.front().name + " to " + run.parts.back().name + ").");
  }

  EXPECT_EQ(TextsOf(boxes.Boxes()), run.messages);
  for (const CaughtBox& box : boxes.Boxes()) ExpectMessage(box, box.text, window);
  ASSERT_EQ(seen.size(), run.messages.size());
  for (const SeenAtBox& at : seen) {
    // A refusal comes before the first piece: the first block is still up.
    EXPECT_TRUE(at.display == bytes.substr(run.shownFrom, run.shownTo - run.shownFrom))
        << "the box came up over another block";
    EXPECT_EQ(at.position, std::to_string(run.shownTo));
  }

  viewer.CloseFile();
  std::set<std::string> expectedNames{run.sourceName};
  size_t offset = 0;
  for (const Part& part : run.parts) {
    SCOPED_TRACE(part.name);
    expectedNames.insert(part.name);
    EXPECT_EQ(ReadBytes(dir.File(part.name)), bytes.substr(offset, part.size));
    offset += part.size;
  }
  // Together the parts are the source, when the run got to its end.
  if (run.messages.empty()) {
    EXPECT_EQ(offset, bytes.size());
  }
  EXPECT_EQ(NamesIn(dir.Path()), expectedNames);
  EXPECT_TRUE(ReadBytes(source) == bytes) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(Runs, SplitRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitCommandTest, WithNoFileOpenAsksForOneAndShowsNoDialog) {
  CreatedWindows created;
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    const ViewerFields before = Fields();
    Click(IDC_SPLIT);
    EXPECT_EQ(Fields(), before);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(10));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectMessage(boxes.Boxes()[0], "Please select a file to split before attempting to split it.",
                window);
  for (const auto& made : created.All()) EXPECT_NE(made.caption, kSplitDialogCaption);
}

// Cancel, also with a box that does not read, splits nothing and leaves the
// window as it was: here at its second block.
struct CancelCase {
  const char* name;
  std::vector<Action> actions;
  std::vector<std::string> messages;
};

void PrintTo(const CancelCase& cancel, std::ostream* out) { *out << cancel.name; }

const CancelCase kCancels[] = {
    {"Plain", {Typed(IDC_MAXSIZE, "10"), Clicked(IDCANCEL)}, {}},
    {"AfterABadIncrementer",
     {Typed(IDC_MAXSIZE, "10"), Typed(IDC_INCREMENTER, "abc"), Clicked(IDCANCEL)},
     {"Please enter an integer."}},
};

class SplitCancelTest : public SplitCommandTest,
                        public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SplitCancelTest, LeavesTheWindowAsItWas) {
  HWND dialogOfMessage = nullptr;
  script.Then([&] {
    ShowSource("source.dat", 25000);
    Click(IDOK);
    const ViewerFields before = Fields();
    boxes.AnswerNext([&](const CaughtBox& box) {
      dialogOfMessage = ::FindWindowA("#32770", kSplitDialogCaption);
      BoxCatcher::Press(box.hWnd, IDOK);
    });
    Split(GetParam().actions);
    EXPECT_EQ(Fields(), before);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(10));
  EXPECT_EQ(TextsOf(boxes.Boxes()), GetParam().messages);
  for (const CaughtBox& box : boxes.Boxes()) ExpectMessage(box, box.text, dialogOfMessage);
  EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"source.dat"});
}

INSTANTIATE_TEST_SUITE_P(Ways, SplitCancelTest, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

// The line under the buttons tells of the last split only, in the folder its
// mask leads to, and is cleared by the next file opened.
TEST_F(SplitCommandTest, TheLineUnderTheButtonsTellsOfTheLastSplitUntilTheNextOpen) {
  MakeFolders(dir.File("sub"));
  const std::string other = dir.File("other.txt");
  WriteBytes(other, "other");
  std::vector<std::string> lines;
  boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDOK); });
  script.Then([&] {
    ShowSource("source.dat", 25000);
    lines.push_back(Text(IDC_STATUS));
    Split({Typed(IDC_MAXSIZE, "10000"), Typed(IDC_MASK, "sub\\part"), Clicked(IDOK)});
    lines.push_back(Text(IDC_STATUS));
    // Refused: its size is 0.
    Split({Clicked(IDC_DEFAULTS), Clicked(IDOK)});
    lines.push_back(Text(IDC_STATUS));
    Split({Typed(IDC_MAXSIZE, "-1"), Clicked(IDOK)});
    lines.push_back(Text(IDC_STATUS));
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
    lines.push_back(Text(IDC_STATUS));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(10));
  const std::string folder = FolderAsShown(dir.Path());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "",
                       "3 parts written to " + folder + "\\sub (part1.txt to part3.txt).",
                       "",
                       "1 part written to " + folder + " (File_1.txt).",
                       "",
                   }));
  EXPECT_EQ(TextsOf(boxes.Boxes()),
            std::vector<std::string>{"You must have 1 or more bytes to split a file."});
}

// Split keeps what the boxes held, numbers included; Cancel keeps nothing.
TEST_F(SplitCommandTest, EverySplitStartsFromTheOptionsOfTheLastSplit) {
  SplitView second{}, third{};
  script.Then([&] {
    ShowSource("source.dat", 6);
    Split({Clicked(IDC_SPECIFICCOUNT), Typed(IDC_FILECOUNT, "2"), Typed(IDC_MASK, "part"),
           Typed(IDC_EXTENSION, ".bin"), Typed(IDC_INCREMENTER, "5"), Clicked(IDOK)});
    Split({Typed(IDC_MASK, "other"), Clicked(IDCANCEL)},
          [&second](HWND dialog) { second = ViewOf(dialog); });
    Split({Clicked(IDCANCEL)}, [&third](HWND dialog) { third = ViewOf(dialog); });
    Close();
  });
  script.Run(viewer, std::chrono::seconds(10));
  EXPECT_TRUE(boxes.Boxes().empty());
  const SplitView kept{1, "0", false, "2", true, "part", ".bin", "5"};
  EXPECT_EQ(second, kept);
  EXPECT_EQ(third, kept);
  EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"source.dat", "part5.bin", "part10.bin"}));
}

TEST_F(SplitCommandTest, FullDiskEndsTheSplitWithTheLastPieceShownAndTheWindowUsable) {
  const std::string fileSystem = SmallFileSystemDir();
  if (fileSystem.empty()) GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";
  // More than the small file system holds, and more than two of the engine's reads.
  constexpr size_t kSize = 1000000;
  HWND window = nullptr;
  uint64_t stoppedAt = 0;
  std::string part;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource("source.dat", kSize);
    FullDiskFolder folder(fileSystem);
    part = folder.Path() + PathSeparator() + "File_1.txt";
    WatchBoxes(1);
    Split({Typed(IDC_MAXSIZE, "1000000"), Clicked(IDOK)});
    ASSERT_EQ(seen.size(), 1u);

    // When the box came up, the window showed the read whose write failed, as
    // the 10000-byte piece of the part that holds its last byte.
    stoppedAt = std::stoull(seen[0].position);
    EXPECT_GE(stoppedAt, 10000u);
    EXPECT_LT(stoppedAt, kSize);
    if (stoppedAt >= 10000 && stoppedAt <= kSize) {
      const size_t piece = (stoppedAt - 1) / 10000 * 10000;
      EXPECT_TRUE(seen[0].display == bytes.substr(piece, stoppedAt - piece))
          << "the box came up over another block";
    }
    EXPECT_FALSE(seen[0].waitCursor);
    // No first block afterwards.
    EXPECT_EQ(Text(IDC_POSITION), seen[0].position);
    EXPECT_TRUE(Text(IDC_DISPLAY) == seen[0].display);

    // The part was closed as far as it got.
    const uint64_t written = FileSizeOf(part);
    EXPECT_LE(written, stoppedAt);
    EXPECT_TRUE(ReadBytes(part) == bytes.substr(0, written));

    // The window goes on from where the split stopped.
    Click(IDOK);
    EXPECT_TRUE(Text(IDC_DISPLAY) == bytes.substr(stoppedAt, kJump));
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(stoppedAt + kJump));
    Click(IDC_BEGINNING);
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(30));

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const CaughtBox& box = boxes.Boxes()[0];
  EXPECT_EQ(box.text, "Disk full while accessing " + part + ".");
  EXPECT_EQ(box.caption, "split_tests");
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND));
  EXPECT_EQ(box.owner, window);
  viewer.CloseFile();
  EXPECT_TRUE(ReadBytes(source) == bytes) << "the source changed";
}

// Amounts typed into the jump boxes without "Set" or "Go" are the user's
// until they press those: no way a split can end may put the old text back,
// neither while its message is up nor afterwards.
struct TypedTextCase {
  const char* name;
  const char* sourceName;
  size_t size;
  std::vector<Action> actions;  // in the options dialog; the last one closes it
  bool fullDisk;                // the parts go to the small file system
  std::vector<std::string> messages;
};

void PrintTo(const TypedTextCase& typed, std::ostream* out) { *out << typed.name; }

const TypedTextCase kTypedTexts[] = {
    {"Completed", "source.dat", 25000, {Typed(IDC_MAXSIZE, "10000"), Clicked(IDOK)}, false, {}},
    {"Refused",
     "source.dat",
     3000,
     {Clicked(IDOK)},
     false,
     {"You must have 1 or more bytes to split a file."}},
    {"OutputOpenFails",
     "File_2.txt",
     25000,
     {Typed(IDC_MAXSIZE, "10000"), Clicked(IDOK)},
     false,
     {"Error opening output file. Terminating split sequence."}},
    {"Cancelled", "source.dat", 25000, {Typed(IDC_MAXSIZE, "10"), Clicked(IDCANCEL)}, false, {}},
    // Its message, the file error's, names the part in that folder.
    {"EndedByAFullDisk",
     "source.dat",
     400000,
     {Typed(IDC_MAXSIZE, "400000"), Clicked(IDOK)},
     true,
     {}},
};

class SplitTypedTextTest : public SplitCommandTest,
                           public ::testing::WithParamInterface<TypedTextCase> {};

TEST_P(SplitTypedTextTest, TextTypedIntoTheJumpBoxesSurvives) {
  const TypedTextCase& run = GetParam();
  const std::string fileSystem = run.fullDisk ? SmallFileSystemDir() : "";
  if (run.fullDisk && fileSystem.empty()) {
    GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";
  }
  using Jumps = std::pair<std::string, std::string>;  // boxes 1004 and 1006
  const Jumps typed{"12", "345"};
  std::vector<Jumps> atBoxes;
  std::vector<std::string> messages = run.messages;
  script.Then([&] {
    ShowSource(run.sourceName, run.size);
    std::optional<FullDiskFolder> folder;
    if (run.fullDisk) {
      folder.emplace(fileSystem);
      messages.push_back("Disk full while accessing " + folder->Path() + PathSeparator() +
                         "File_1.txt.");
    }
    Type(IDC_JUMP, typed.first);
    Type(IDC_JUMPTO, typed.second);
    for (size_t i = 0; i < messages.size(); ++i) {
      boxes.AnswerNext([&](const CaughtBox& box) {
        atBoxes.push_back({Text(IDC_JUMP), Text(IDC_JUMPTO)});
        BoxCatcher::Press(box.hWnd, IDOK);
      });
    }
    Split(run.actions);
    EXPECT_EQ(Jumps(Text(IDC_JUMP), Text(IDC_JUMPTO)), typed);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(30));

  EXPECT_EQ(TextsOf(boxes.Boxes()), messages);
  EXPECT_EQ(atBoxes, std::vector<Jumps>(messages.size(), typed)) << "what the boxes showed";
}

INSTANTIATE_TEST_SUITE_P(Ends, SplitTypedTextTest, ::testing::ValuesIn(kTypedTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A split by lines through the window, against coreutils' split -l as the
// test writes it: N lines a part, a line being what ends with a line feed
// and the bytes after the last one; with the header, every part after the
// first begins with the first line again.
std::vector<std::string> SplitLinesModel(const std::string& bytes, size_t each, bool header) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find('\n', at);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(at, next - at));
    at = next;
  }
  std::vector<std::string> parts;
  for (size_t i = 0; i < lines.size(); i += each) {
    std::string part = header && i > 0 ? lines[0] : std::string();
    for (size_t k = i; k < i + each && k < lines.size(); ++k) part += lines[k];
    parts.push_back(part);
  }
  return parts;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  const char* each;
  bool header;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

const LinesCase kLinesCases[] = {
    {"CrlfLines", "id,name\r\n1,a\r\n2,b\r\n3,c\r\n4,d\r\n", "2", false},
    {"NoFinalLineFeed", "h\n1\n2\n3\n4", "2", false},
    {"MoreLinesAskedThanTheFileHas", "h\n1\n2\n", "10", false},
    {"EmptyLines", "\n\n\n\n\n", "2", false},
    {"OneLineAPart", "a\nbb\nccc\n", "1", false},
    {"OneLineWithoutALineFeed", "just one line", "1", false},
    {"HeaderInEveryPartAfterTheFirst", "id,name\r\n1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e", "2", true},
    {"HeaderWithOnePart", "id\n1\n2\n", "10", true},
    {"HeaderOfAnEmptyLine", "\nx\ny\nz\n", "1", true},
};

class SplitLinesTest : public SplitCommandTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(SplitLinesTest, WritesThePartsOfSplitMinusL) {
  const LinesCase& c = GetParam();
  std::string status;
  script.Then([&] {
    bytes = c.bytes;
    source = dir.File("data.csv");
    WriteBytes(source, bytes);
    ::SetCurrentDirectoryA(dir.Path().c_str());
    Open(source);
    std::vector<Action> actions{Clicked(IDC_LINECOUNT_MODE), Typed(IDC_LINES_PER_FILE, c.each)};
    if (c.header) actions.push_back(Clicked(IDC_REPEAT_HEADER));
    actions.push_back(Clicked(IDOK));
    Split(actions);
    ExpectFirstBlock();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_TRUE(boxes.Boxes().empty());
  viewer.CloseFile();
  const std::vector<std::string> parts =
      SplitLinesModel(c.bytes, static_cast<size_t>(std::stoul(c.each)), c.header);
  std::set<std::string> names{"data.csv"};
  for (size_t k = 1; k <= parts.size(); ++k) {
    const std::string name = "File_" + std::to_string(k) + ".txt";
    SCOPED_TRACE(name);
    names.insert(name);
    EXPECT_EQ(ReadBytes(dir.File(name)), parts[k - 1]);
  }
  EXPECT_EQ(NamesIn(dir.Path()), names);
  const std::string folder = FolderAsShown(dir.Path());
  EXPECT_EQ(status, parts.size() == 1
                        ? "1 part written to " + folder + " (File_1.txt)."
                        : std::to_string(parts.size()) + " parts written to " + folder +
                              " (File_1.txt to File_" + std::to_string(parts.size()) + ".txt).");
  EXPECT_TRUE(ReadBytes(source) == c.bytes) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest, ::testing::ValuesIn(kLinesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// By size at line ends with the header: the maximum holds the header too,
// and taking it off every part after the first gives the source back.
TEST_F(SplitCommandTest, HeaderBySizeCountsInThePartsMaximum) {
  const std::string header = "id\n";
  std::string rows;
  for (int k = 1; k <= 5; ++k) rows += "r0" + std::to_string(k) + "\n";
  script.Then([&] {
    bytes = header + rows;
    source = dir.File("data.csv");
    WriteBytes(source, bytes);
    ::SetCurrentDirectoryA(dir.Path().c_str());
    Open(source);
    Split({Typed(IDC_MAXSIZE, "11"), Clicked(IDC_LINE_ENDS), Clicked(IDC_REPEAT_HEADER),
           Typed(IDC_MASK, "part"), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_TRUE(boxes.Boxes().empty());
  viewer.CloseFile();
  EXPECT_EQ(ReadBytes(dir.File("part1.txt")), "id\nr01\nr02\n");
  EXPECT_EQ(ReadBytes(dir.File("part2.txt")), "id\nr03\nr04\n");
  EXPECT_EQ(ReadBytes(dir.File("part3.txt")), "id\nr05\n");
  EXPECT_EQ(NamesIn(dir.Path()),
            (std::set<std::string>{"data.csv", "part1.txt", "part2.txt", "part3.txt"}));
}

// Names after the source, with their three digits, through the window.
TEST_F(SplitCommandTest, NamesAfterTheSourceAreTheSourcesNameAndANumber) {
  script.Then([&] {
    ShowSource("big.log", 2500);
    Split({Typed(IDC_MAXSIZE, "1000"), Clicked(IDC_NAME_AFTER_SOURCE), Clicked(IDOK)});
    Close();
  });
  script.Run(viewer, std::chrono::seconds(15));
  EXPECT_TRUE(boxes.Boxes().empty());
  viewer.CloseFile();
  EXPECT_EQ(NamesIn(dir.Path()),
            (std::set<std::string>{"big.log", "big.log.001", "big.log.002", "big.log.003"}));
  EXPECT_EQ(ReadBytes(dir.File("big.log.003")), bytes.substr(2000));
}

// Lets the thread's messages run (the dialog's timer among them) until done
// holds; false when it did not within the limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// The plan of a split by lines waits for the viewer's count, held here at
// 1 MiB of 4 MiB of lines, and follows it once it ends.
TEST_F(SplitCommandTest, LinesPlanWaitsForTheViewersCount) {
  constexpr size_t kLines = 4 * (1 << 20) / 8;  // "0000001\n" and on: 524,288 lines
  std::string numbered;
  numbered.reserve(kLines * 8);
  for (size_t k = 1; k <= kLines; ++k) {
    const std::string number = std::to_string(k);
    numbered += std::string(7 - number.size(), '0') + number + "\n";
  }
  source = dir.File("numbered.log");
  WriteBytes(source, numbered);
  bytes = numbered;
  ReadHold hold(source, ReadHold::Whose::lineCount);
  ASSERT_TRUE(hold.Patched()) << "the count's reads cannot be held";
  hold.HoldAt(1 << 20);
  std::string counting, typed, counted;
  script.Then([&] {
    Open(source);
    ASSERT_TRUE(hold.AwaitHeld()) << "the count never reached 1 MiB";
    Split({Clicked(IDCANCEL)}, [&](HWND dialog) {
      HWND plan = ::GetDlgItem(dialog, IDC_PLAN);
      Do(dialog, Clicked(IDC_LINECOUNT_MODE));
      counting = TextOf(plan);
      Do(dialog, Typed(IDC_LINES_PER_FILE, "100000"));
      typed = TextOf(plan);
      hold.Release();
      EXPECT_TRUE(PumpUntil([&] { return TextOf(plan) != typed; }, std::chrono::seconds(20)));
      counted = TextOf(plan);
    });
    Close();
  });
  script.Run(viewer, std::chrono::seconds(40));
  EXPECT_EQ(counting, "parts of 1,000,000 lines each (the file is still being counted)");
  EXPECT_EQ(typed, "parts of 100,000 lines each (the file is still being counted)");
  EXPECT_EQ(counted, "6 parts: 5 of 100,000 lines and 1 of 24,288 lines");
}

}  // namespace
