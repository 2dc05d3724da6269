// A split of more than 1,024 parts looks up every part's name before it
// writes anything, as a job of its own: its progress window says which name
// it looks up, the counts grouped as the locale writes them. The look-up of
// one name is held there (OpenHold), so that the window is seen however fast
// the machine; then the split runs to its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "JobWatching.h"
#include "ReadHold.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

class SplitCheckStepTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ::SetCurrentDirectoryA(dir.Path().c_str());
  }
  void TearDown() override {
    watcher.Finish();
    viewer.CloseFile();
    ViewerTest::TearDown();
  }

  std::optional<OpenHold> opens;  // before the watcher, which uses it
  Watcher watcher;
};

TEST_F(SplitCheckStepTest, ManyPartsSayWhichNameIsLookedUpBeforeTheCopy) {
  const std::string source = dir.File("source.dat");
  const std::string content = Letters(2000, 31);
  WriteBytes(source, content);
  opens.emplace(dir.File("File_1234.txt"));
  ASSERT_TRUE(opens->Patched()) << "the look-ups of the name cannot be held";
  const std::string expectedStep = "Checking part 1,234 of 2,000: File_1234.txt";
  const DWORD uiThread = ::GetCurrentThreadId();
  HWND window = nullptr;
  bool held = false;
  std::string caption, step, status;
  // The split of 2,000 files asks first.
  boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDYES); });
  script.Then([&] {
    Open(source);
    window = viewer.m_hWnd;
    watcher.Start([&] {
      held = opens->AwaitHeld();
      HWND progress = nullptr;
      if (!held || !WaitFor([&] { return (progress = ProgressWindowOf(uiThread)) != nullptr; })) {
        opens->Release();
        return;
      }
      HWND stepBox = ::GetDlgItem(progress, IDC_PROGRESS_STEP);
      WaitFor([&] { return TextOf(stepBox) == expectedStep; }, std::chrono::milliseconds(10000));
      caption = TextOf(progress);
      step = TextOf(stepBox);
      opens->Release();
    });
    RunSoon([] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      ::SetWindowTextA(::GetDlgItem(options, IDC_MAXSIZE), "1");
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
    watcher.Finish();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_TRUE(held) << "the split never looked up File_1234.txt";
  EXPECT_EQ(caption, "Splitting File");
  EXPECT_EQ(step, expectedStep);
  EXPECT_FALSE(opens->GaveUp());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectMessage(boxes.Boxes()[0],
                "This split will write 2,000 files to " + FolderAsShown(dir.Path()) + ". Go on?",
                window);
  EXPECT_EQ(status, "2,000 parts written to " + FolderAsShown(dir.Path()) +
                        " (File_1.txt to File_2000.txt).");
  EXPECT_EQ(NamesIn(dir.Path()).size(), 2001u);
  EXPECT_EQ(ReadBytes(dir.File("File_1234.txt")), content.substr(1233, 1));
}

}  // namespace
