// A long split through "Split File": "Current Position" moves while the
// parts are written, and a command sent to the window meanwhile waits for the
// split to end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Long enough for several repaints of the position box even on a fast machine.
constexpr uint64_t kSourceBytes = 1ull << 30;
// Long enough for a command to be sent, answered and followed by more repaints.
constexpr uint64_t kLongSourceBytes = 1ull << 30;
constexpr uint64_t kPiece = 10000;

// What box 1009 went through: each text set into it, and whether it was
// painted before the next one.
struct BoxEvent {
  std::string text;  // empty for a paint
  ULONGLONG at;
};
std::vector<BoxEvent> g_events;
WNDPROC g_boxProc = nullptr;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    g_events.push_back({reinterpret_cast<const char*>(lParam), ::GetTickCount64()});
  } else if (message == WM_PAINT) {
    g_events.push_back({"", ::GetTickCount64()});
  }
  return ::CallWindowProcA(g_boxProc, hWnd, message, wParam, lParam);
}

class SplitProgressTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ::SetCurrentDirectoryA(dir.Path().c_str());
    g_events.clear();
  }
  void MakeSource(uint64_t size) {
    source = dir.File("big.bin");
    MakeSizedFile(source, size);
  }
  void TearDown() override {
    viewer.Reader().Close();
    ViewerTest::TearDown();
  }

  // Records box 1009 from now on.
  void RecordPositionBox() {
    g_boxProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        Item(IDC_POSITION), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
  }
  // "Split File" with the whole source into one part.
  void SplitIntoOnePart() {
    RunSoon([] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      ::SetWindowTextA(::GetDlgItem(options, IDC_MAXSIZE), "4294967295");
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
  }
  void Run() { script.Run(viewer, std::chrono::seconds(120)); }

  std::string source;
};

TEST_F(SplitProgressTest, PositionBoxShowsThePiecesReadAFewTimesASecondThenTheFirstBlock) {
  MakeSource(kSourceBytes);
  script.Then([&] {
    Open(source);
    RecordPositionBox();
    SplitIntoOnePart();
    Close();
  });
  Run();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(FileSizeOf(dir.File("File_1.txt")), kSourceBytes);

  std::vector<BoxEvent> sets;
  for (size_t i = 0; i < g_events.size(); ++i) {
    if (g_events[i].text.empty()) continue;
    sets.push_back(g_events[i]);
    // Painted at once: before anything else is set into it.
    if (i + 1 < g_events.size()) {
      EXPECT_TRUE(g_events[i + 1].text.empty()) << "\"" << g_events[i].text << "\" not painted";
    }
  }
  // The push at the end shows the first block again, at the jump amount.
  ASSERT_GE(sets.size(), 3u) << "fewer than two progress paints";
  EXPECT_EQ(sets.back().text, "2047");
  sets.pop_back();

  uint64_t previous = 0;
  for (size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(sets[i].text);
    const uint64_t position = std::strtoull(sets[i].text.c_str(), nullptr, 10);
    EXPECT_EQ(sets[i].text, std::to_string(position));
    // The offset after a whole piece of this one part, in order.
    EXPECT_EQ(position % kPiece, 0u);
    EXPECT_GT(position, previous);
    EXPECT_LE(position, kSourceBytes);
    previous = position;
  }
  // About four a second, no more. Each paint is timed a little after the
  // window's own check, by however long the thread waited in between on a busy
  // machine, so a single gap may look short; over the run those waits cancel
  // out (the tick count also moves in steps of up to 16 ms).
  const ULONGLONG span = sets.back().at - sets.front().at;
  EXPECT_GE(span, 234u * (sets.size() - 1)) << sets.size() << " paints in " << span << " ms";
}

// A command sent from another thread while the split runs is not carried out
// inside it (here "End" would move the source under the split): the sender gets
// its answer at once, and the command runs once the split has ended.
TEST_F(SplitProgressTest, CommandSentDuringTheSplitRunsAfterIt) {
  std::atomic<bool> stop{false};
  std::atomic<bool> sentDuringSplit{false};
  HWND window = nullptr;
  std::thread sender;
  MakeSource(kLongSourceBytes);
  script.Then([&] {
    Open(source);
    window = viewer.m_hWnd;
    const std::string part = dir.File("File_1.txt");
    sender = std::thread([&, part] {
      // Sent as soon as the split has begun, so that it is answered at the
      // split's first peek: on a fast machine a split of 1 GiB from the page
      // cache takes well under a second.
      while (!stop && !FileExists(part)) ::Sleep(1);
      if (stop) return;
      ::SendMessageA(window, WM_COMMAND, IDC_END, 0);
      // Answered while the part was still being written.
      sentDuringSplit = FileSizeOf(part) < kLongSourceBytes;
    });
    SplitIntoOnePart();
  });
  script.Then([&] {
    // "End" has run by now, after the split: the last block shows.
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(kLongSourceBytes));
    Close();
  });
  Run();
  stop = true;
  if (sender.joinable()) sender.join();
  EXPECT_TRUE(sentDuringSplit) << "the command was not sent and answered while the split ran";
  EXPECT_EQ(FileSizeOf(dir.File("File_1.txt")), kLongSourceBytes);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
