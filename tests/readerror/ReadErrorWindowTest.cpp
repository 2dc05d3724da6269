// Reads that fail part way through the shown file, through the real viewer
// window: a split that stops at the bad spot, and Next, End and Go reading
// there. The framework reports each in its stop box; the window goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreRigs.h"
#include "FindFixture.h"
#include "JobWatching.h"
#include "ReadFaultFiles.h"
#include "ReadHold.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kSourceSize = 60000;
constexpr uint64_t kBadSpot = 32768;
constexpr size_t kJump = 2047;  // the jump amount the window starts with

// The same file as Wine's drive Z: (the whole Unix tree) names it, the way a
// user reaches a disk that is not one of the prefix's drives.
std::string ThroughDriveZ(const std::string& path) {
  using UnixNameOf = char*(CDECL*)(LPCWSTR);
  const auto unixNameOf = reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixNameOf) {
    ADD_FAILURE() << "not under Wine: no Unix name for " << path;
    return path;
  }
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()))));
  char* unixName = unixNameOf(wide.c_str());
  if (!unixName) {
    ADD_FAILURE() << "no Unix name for " << path;
    return path;
  }
  std::string z = std::string("Z:") + unixName;
  ::HeapFree(::GetProcessHeap(), 0, unixName);
  for (char& c : z) {
    if (c == '/') c = '\\';
  }
  return z;
}

bool WaitCursorShown() { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_WAIT); }

class ReadErrorWindowTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ASSERT_TRUE(ReadFaultsInjected())
        << "reads do not fail: the read-fault library must be preloaded into Wine "
           "(LD_PRELOAD, as ctest sets it)";
  }

  // A source that cannot be read from the bad spot on, reached through
  // drive Z: and shown in the window with its folder as the current
  // directory, as after choosing it with "...".
  void ShowSource() {
    bytes = Printable(kSourceSize, 9);
    source = ThroughDriveZ(dir.File(FaultyName("source.dat", kBadSpot)));
    WriteBytes(source, bytes);
    ::SetCurrentDirectoryA(ThroughDriveZ(dir.Path()).c_str());
    Open(source);
  }

  // The one box of the run: the framework's report of the failed read, with
  // the stop icon, the application's name and the source by its full path.
  void ExpectReadErrorBox(HWND window) const {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const CaughtBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, "A hardware I/O error was reported while accessing " + source + ".");
    EXPECT_EQ(box.caption, "read_error_window_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_EQ(box.owner, window);
  }

  // The window goes on: Beginning shows the first block.
  void StartOverAndClose() {
    Click(IDC_BEGINNING);
    EXPECT_EQ(Fields(),
              (ViewerFields{source, bytes.substr(0, kJump), std::to_string(kJump), Text(IDC_JUMPTO),
                            std::to_string(kSourceSize), std::to_string(kJump)}));
    Close();
  }

  std::string source, bytes;
};

TEST_F(ReadErrorWindowTest, SplitStopsAtTheBadSpotWithThePartsSoFar) {
  HWND window = nullptr;
  std::string shownDisplay, shownPosition;
  bool waitCursorAtBox = true;
  bool dialogDriven = false;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource();
    boxes.AnswerNext([&](const CaughtBox& box) {
      shownDisplay = Text(IDC_DISPLAY);
      shownPosition = Text(IDC_POSITION);
      waitCursorAtBox = WaitCursorShown();
      BoxCatcher::Press(box.hWnd, IDOK);
    });
    RunSoon([&] {
      HWND dialog = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(dialog, nullptr) << "no options dialog is up";
      dialogDriven = true;
      Do(dialog, Typed(IDC_MAXSIZE, "15000"));
      Do(dialog, Clicked(IDOK));
    });
    Click(IDC_SPLIT);
    EXPECT_TRUE(dialogDriven);

    // The split ended at the failing read: no first block afterwards.
    EXPECT_TRUE(Text(IDC_DISPLAY) == bytes.substr(30000, kBadSpot - 30000));
    EXPECT_EQ(Text(IDC_POSITION), "32768");
    EXPECT_FALSE(WaitCursorShown());
    StartOverAndClose();
  });
  script.Run(viewer, std::chrono::seconds(30));

  ExpectReadErrorBox(window);
  // As the box came up the window showed the last piece read, up to the bad spot.
  EXPECT_TRUE(shownDisplay == bytes.substr(30000, kBadSpot - 30000));
  EXPECT_EQ(shownPosition, "32768");
  EXPECT_FALSE(waitCursorAtBox);

  // Parts of 15000 bytes: two whole ones and the third up to the bad spot.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"source.dat.bad32768", "File_1.txt", "File_2.txt",
                                          "File_3.txt"}));
  EXPECT_TRUE(ReadBytes(dir.File("File_1.txt")) == bytes.substr(0, 15000));
  EXPECT_TRUE(ReadBytes(dir.File("File_2.txt")) == bytes.substr(15000, 15000));
  EXPECT_TRUE(ReadBytes(dir.File("File_3.txt")) == bytes.substr(30000, kBadSpot - 30000));

  viewer.CloseFile();
  EXPECT_TRUE(BytesPastTheFault(source) == bytes) << "the source changed";
}

// A long split that ends at a bad spot shows the framework's box once its
// progress window has gone; commands sent from another program meanwhile wait
// for it and then run one at a time, each box after the one before has gone:
// "Go" with nothing to go to, "End" (which reads past the bad spot), "Go".
// The split's reads are held in its first part while the commands are sent.
TEST_F(ReadErrorWindowTest, LongSplitEndsAtTheBadSpotAndTheCommandsSentMeanwhileRunAfterIt) {
  static constexpr uint64_t kPart = 16ull << 20;
  static constexpr uint64_t kBadFar = 2 * kPart - 100000;
  const DWORD uiThread = ::GetCurrentThreadId();
  HWND window = nullptr;
  bool answeredDuringSplit = false;
  struct AtBox {
    HWND progress;
    int othersUp;
  };
  std::vector<AtBox> atBoxes;
  for (int i = 0; i < 4; ++i) {
    boxes.AnswerNext([&](const CaughtBox& box) {
      atBoxes.push_back({ProgressWindowOf(uiThread), OtherBoxesUp(window, box.hWnd)});
      BoxCatcher::Press(box.hWnd, IDOK);
    });
  }
  const std::string head = Printable(kJump + 100, 4);
  std::optional<ReadHold> hold;  // outlives the watcher
  Watcher watcher;
  script.Then([&] {
    window = viewer.m_hWnd;
    source = ThroughDriveZ(dir.File(FaultyName("big.dat", kBadFar)));
    MakeSizedFile(source, 2 * kPart);
    WriteBytesAt(source, 0, head);
    ::SetCurrentDirectoryA(ThroughDriveZ(dir.Path()).c_str());
    Open(source);
    hold.emplace(source);
    ASSERT_TRUE(hold->Patched());
    hold->HoldAt(kPart / 2);
    watcher.Start([&] {
      HWND progress = nullptr;
      if (!hold->AwaitHeld()) {
        ADD_FAILURE() << "the split never reached the held read";
        return;
      }
      if (!WaitFor([&] { return (progress = ProgressWindowOf(uiThread)) != nullptr; })) return;
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      ::SendMessageW(window, WM_COMMAND, IDC_END, 0);
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      answeredDuringSplit = ::IsWindow(progress) != FALSE;
      hold->Release();
    });
    RunSoon([] {
      HWND dialog = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(dialog, nullptr) << "no options dialog is up";
      Do(dialog, Typed(IDC_MAXSIZE, std::to_string(kPart).c_str()));
      Do(dialog, Clicked(IDOK));
    });
    Click(IDC_SPLIT);
    watcher.Finish();
  });
  script.Until([&] { return boxes.Boxes().size() == 4; });
  script.Then([&] {
    // The window goes on: Beginning shows the first block.
    Click(IDC_BEGINNING);
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(kJump));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  watcher.Finish();

  EXPECT_TRUE(answeredDuringSplit) << "the commands were not answered while the split ran";
  const std::string readError = "A hardware I/O error was reported while accessing " + source + ".";
  const std::string range = "Please specify a range from 1 to 9999 when setting the jump.";
  EXPECT_EQ(TextsOf(boxes.Boxes()), (std::vector<std::string>{readError, range, readError, range}));
  for (const CaughtBox& box : boxes.Boxes()) EXPECT_EQ(box.owner, window);
  ASSERT_EQ(atBoxes.size(), 4u);
  for (const AtBox& at : atBoxes) {
    EXPECT_EQ(at.progress, nullptr) << "the progress window was up at a box";
    EXPECT_EQ(at.othersUp, 0) << "boxes stacked";
  }
  // The first part whole, the second up to the bad spot.
  EXPECT_EQ(FileSizeOf(dir.File("File_1.txt")), kPart);
  EXPECT_EQ(FileSizeOf(dir.File("File_2.txt")), kBadFar - kPart);
  std::string firstBytes(head.size(), '\0');
  HANDLE part = ::CreateFileA(dir.File("File_1.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD got = 0;
  ::ReadFile(part, &firstBytes[0], static_cast<DWORD>(firstBytes.size()), &got, nullptr);
  ::CloseHandle(part);
  EXPECT_TRUE(firstBytes == head);
  EXPECT_FALSE(FileExists(dir.File("File_3.txt")));
}

struct CommandCase {
  const char* name;
  const char* goToFirst;  // jump point gone to before the command; null for none
  int button;
  const char* jumpTo;  // typed before the button is pressed; null for none
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class ReadErrorCommandTest : public ReadErrorWindowTest,
                             public ::testing::WithParamInterface<CommandCase> {};

// The command ends at its failing read: the boxes keep what they showed, and
// Beginning afterwards shows the first block.
TEST_P(ReadErrorCommandTest, FailingReadKeepsTheShownBlock) {
  const CommandCase& c = GetParam();
  HWND window = nullptr;
  ViewerFields before, after;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource();
    if (c.goToFirst) {
      Type(IDC_JUMPTO, c.goToFirst);
      Click(IDC_GO);
    }
    if (c.jumpTo) Type(IDC_JUMPTO, c.jumpTo);
    before = Fields();
    Click(c.button);
    after = Fields();
    StartOverAndClose();
  });
  script.Run(viewer, std::chrono::seconds(30));

  ExpectReadErrorBox(window);
  EXPECT_EQ(after, before);
}

// With the jump amount 2047, Go to 32768 shows the block that ends at the bad
// spot; End and Go to 40000 read past it.
INSTANTIATE_TEST_SUITE_P(ReadError, ReadErrorCommandTest,
                         ::testing::Values(CommandCase{"Next", "32768", IDOK, nullptr},
                                           CommandCase{"End", nullptr, IDC_END, nullptr},
                                           CommandCase{"GoTo", nullptr, IDC_GO, "40000"}),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return info.param.name;
                         });

// A search that reads on to the bad spot ends there, reported like every other
// failed read, and the window keeps the block it showed.
TEST_F(ReadErrorWindowTest, SearchReachingTheBadSpotKeepsTheShownBlock) {
  HWND window = nullptr;
  ViewerFields before, after;
  bool dialogDriven = false;
  script.Then([&] {
    window = viewer.m_hWnd;
    ShowSource();
    before = Fields();
    RunSoon([&] {
      HWND dialog = ::FindWindowA("#32770", "Find");
      ASSERT_NE(dialog, nullptr) << "no Find dialog is up";
      dialogDriven = true;
      // Printable bytes hold no blank, so this is found nowhere.
      TypeFindText(dialog, "not here");
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    ::SendMessageA(window, WM_SYSCOMMAND, IDM_FIND, 0);
    EXPECT_TRUE(dialogDriven);
    after = Fields();
    StartOverAndClose();
  });
  script.Run(viewer, std::chrono::seconds(30));

  ExpectReadErrorBox(window);
  EXPECT_EQ(after, before);
}

}  // namespace
