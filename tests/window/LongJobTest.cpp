// Long jobs through the real viewer window: a split or a Find that runs for a
// while shows its progress window, with the bar, the amounts and Cancel, and
// the progress on the taskbar button; the window answers throughout; what is
// sent to it meanwhile waits for the job's end and then runs one at a time.
// A thread of the test's own looks on and acts, as a user or another program
// would.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CLongJob.h"
#include "CProgressDlg.h"
#include "ImportPatch.h"
#include "JobWatching.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kPart = 256ull << 20;
constexpr size_t kJump = 2047;  // the jump amount the window starts with

// The letters the sources start with, so that their first block shows whole.
std::string Letters(size_t count) {
  std::string bytes(count, 'a');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

// What a user sees of the progress window, and of the viewer behind it.
struct ProgressView {
  std::string caption, step, amounts;
  int bar;
  std::string position;
  bool viewerEnabled;
  HWND owner;
  bool hung;
};

ProgressView Look(HWND progress, HWND viewer) {
  return {TextOf(progress),
          TextOf(::GetDlgItem(progress, IDC_PROGRESS_STEP)),
          TextOf(::GetDlgItem(progress, IDC_PROGRESS_AMOUNTS)),
          static_cast<int>(::SendDlgItemMessageW(progress, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0)),
          TextOf(::GetDlgItem(viewer, IDC_POSITION)),
          ::IsWindowEnabled(viewer) != FALSE,
          ::GetWindow(progress, GW_OWNER),
          ::IsHungAppWindow(viewer) != FALSE};
}

// "1.50 GB of 5.00 GB (412 MB/s), about 12 seconds left", or before there is a
// speed "1.50 GB of 5.00 GB".
bool IsAmountsLine(const std::string& text, const std::string& total) {
  static const std::string size = "[0-9.]+ (bytes|KB|MB|GB)";
  static const std::string time = "(1 second|[0-9]+ seconds|1 minute|[0-9]+ minutes|[0-9]+ hours)";
  const std::regex line("^" + size + " of " + std::regex_replace(total, std::regex("\\."), "\\.") +
                        "( \\(" + size + "/s\\), about " + time + " left)?$");
  return std::regex_match(text, line);
}

// Whether the file at path holds, from its start, the size bytes of source
// from offset on.
bool SameBytes(const std::string& path, const std::string& source, uint64_t offset, uint64_t size) {
  auto open = [](const std::string& name) {
    return ::CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  };
  HANDLE part = open(path);
  HANDLE whole = open(source);
  bool same = part != INVALID_HANDLE_VALUE && whole != INVALID_HANDLE_VALUE;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  same = same && ::SetFilePointerEx(whole, at, nullptr, FILE_BEGIN);
  std::vector<char> a(4 << 20), b(4 << 20);
  for (uint64_t left = size; same && left > 0;) {
    const auto want = static_cast<DWORD>(std::min<uint64_t>(left, a.size()));
    DWORD gotA = 0, gotB = 0;
    same = ::ReadFile(part, a.data(), want, &gotA, nullptr) &&
           ::ReadFile(whole, b.data(), want, &gotB, nullptr) && gotA == want && gotB == want &&
           std::equal(a.begin(), a.begin() + want, b.begin());
    left -= want;
  }
  char extra = 0;
  DWORD more = 0;
  same = same && ::ReadFile(part, &extra, 1, &more, nullptr) && more == 0;
  if (part != INVALID_HANDLE_VALUE) ::CloseHandle(part);
  if (whole != INVALID_HANDLE_VALUE) ::CloseHandle(whole);
  return same;
}

// A stand-in for the shell's taskbar list, recording what the button is told.
class RecordingTaskbar final : public ITaskbarList3 {
 public:
  struct Call {
    TBPFLAG state;  // TBPF_NORMAL with a value
    ULONGLONG done, total;
  };

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // The state last set.
  TBPFLAG State() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
  }
  HWND window = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    window = hwnd;
    m_calls.push_back({TBPF_NORMAL, done, total});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG state) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    window = hwnd;
    m_state = state;
    m_calls.push_back({state, 0, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

 private:
  std::mutex m_mutex;
  std::vector<Call> m_calls;
  TBPFLAG m_state = TBPF_NOPROGRESS;
};

RecordingTaskbar* g_taskbar = nullptr;

HRESULT WINAPI TaskbarListStandIn(REFCLSID, LPUNKNOWN, DWORD, REFIID, void** out) {
  if (g_taskbar == nullptr) {
    *out = nullptr;
    return REGDB_E_CLASSNOTREG;  // a system without a taskbar list
  }
  *out = static_cast<ITaskbarList3*>(g_taskbar);
  return S_OK;
}

// The program's calls that tell Windows why it should not shut down yet.
std::mutex g_reasonsMutex;
std::vector<std::string> g_reasons;  // "create TEXT" and "destroy"

BOOL WINAPI ReasonCreateStandIn(HWND, LPCWSTR reason) {
  std::lock_guard<std::mutex> lock(g_reasonsMutex);
  g_reasons.push_back("create " + Utf8(reason));
  return TRUE;
}

BOOL WINAPI ReasonDestroyStandIn(HWND) {
  std::lock_guard<std::mutex> lock(g_reasonsMutex);
  g_reasons.push_back("destroy");
  return TRUE;
}

// While it lives the progress window opens sooner, so that a job that fails
// after a moment is sure to have shown it.
class SoonerWindow {
 public:
  SoonerWindow() { CLongJob::SetWindowDelay(50); }
  ~SoonerWindow() { CLongJob::SetWindowDelay(300); }
  SoonerWindow(const SoonerWindow&) = delete;
  SoonerWindow& operator=(const SoonerWindow&) = delete;
};

class LongJobTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ::SetCurrentDirectoryA(dir.Path().c_str());
    uiThread = ::GetCurrentThreadId();
  }
  void TearDown() override {
    watcher.Finish();
    viewer.Reader().Close();
    ViewerTest::TearDown();
  }

  // A sparse source with letters at its start and a few marked bytes on
  // either side of every part boundary, so that a part cut in the wrong place
  // differs from the source.
  void MakeSource(uint64_t size, uint64_t part = kPart) {
    source = dir.File("big.bin");
    MakeSizedFile(source, size);
    WriteBytesAt(source, 0, Letters(kJump + 100));
    for (uint64_t at = part; at < size; at += part) {
      WriteBytesAt(source, at - 3000, PatternBytes(6000, static_cast<uint32_t>(at >> 20)));
    }
  }

  // "Split File" with parts of the given size.
  void SplitInto(uint64_t partBytes) {
    RunSoon([partBytes] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      ::SetWindowTextA(::GetDlgItem(options, IDC_MAXSIZE), std::to_string(partBytes).c_str());
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
  }

  // Find, from the system menu, for text.
  void FindText(const std::string& text) {
    RunSoon([text] {
      HWND dialog = ::FindWindowA("#32770", "Find");
      ASSERT_NE(dialog, nullptr) << "no Find dialog is up";
      ::SetWindowTextA(::GetDlgItem(dialog, IDC_FIND_TEXT), text.c_str());
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    ::SendMessageA(window, WM_SYSCOMMAND, IDM_FIND, 0);
  }

  // Shows the source; the viewer's handle stays known after the window has gone.
  void ShowSource() {
    Open(source);
    window = viewer.m_hWnd;
  }

  HWND ProgressWindow() const { return ProgressWindowOf(uiThread); }
  // Waits for the progress window; null when none came.
  HWND AwaitProgressWindow() const {
    HWND found = nullptr;
    WaitFor([&] { return (found = ProgressWindow()) != nullptr; });
    return found;
  }
  // Waits until the job has ended and its window gone.
  bool AwaitJobEnd() const {
    return WaitFor([&] { return ProgressWindow() == nullptr; });
  }

  void ExpectFirstBlock() const {
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(kJump));
    EXPECT_EQ(Text(IDC_DISPLAY), Letters(kJump));
  }

  // The part files in the folder, in order of their names.
  std::vector<std::string> Parts() const {
    std::vector<std::string> parts;
    for (const std::string& name : NamesIn(dir.Path())) {
      if (name.rfind("File_", 0) == 0) parts.push_back(name);
    }
    return parts;
  }

  DWORD uiThread = 0;
  HWND window = nullptr;
  std::string source;
  Watcher watcher;
};

struct WatchCase {
  const char* name;
  uint64_t size;
  bool withTaskbarList;
  bool runsToItsEnd;  // else cancelled once seen moving
  const char* total;  // as the amounts line writes the size
};

class LongSplitTest : public LongJobTest, public ::testing::WithParamInterface<WatchCase> {};

// The window opens owned by the disabled viewer; its bar, its amounts, its
// step and the viewer's "Current Position" move, and so does the taskbar
// button; the viewer is never counted as hung. The 3 GiB split runs to its
// end; the 5 GiB one is cancelled once it has been seen moving.
TEST_P(LongSplitTest, ShowsItsWindowWithTheBarAndTheAmountsMoving) {
  const WatchCase& c = GetParam();
  MakeSource(c.size);
  const uint64_t partCount = c.size / kPart;
  RecordingTaskbar taskbar;
  g_taskbar = c.withTaskbarList ? &taskbar : nullptr;
  ImportPatch list("CoCreateInstance", reinterpret_cast<void*>(&TaskbarListStandIn), "ole32.dll");
  ASSERT_TRUE(list.Patched());

  std::vector<ProgressView> views;
  bool cancelling = false;
  script.Then([&] {
    ShowSource();
    watcher.Start([&] {
      HWND progress = AwaitProgressWindow();
      if (progress == nullptr) return;
      while (::IsWindow(progress)) {
        const ProgressView view = Look(progress, window);
        // The viewer is enabled again just before the window goes, so a
        // look in that moment counts only if the window then stays up.
        if (view.viewerEnabled &&
            WaitFor([&] { return !::IsWindow(progress); }, milliseconds(2000))) {
          break;
        }
        if (::IsWindow(progress)) views.push_back(view);
        std::set<int> bars;
        for (const ProgressView& v : views) bars.insert(v.bar);
        if (!c.runsToItsEnd && bars.size() >= 4 && !cancelling) {
          cancelling = true;
          ::PostMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
        }
        ::Sleep(100);
      }
    });
    SplitInto(kPart);
    watcher.Finish();
    EXPECT_TRUE(::IsWindowEnabled(window));
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  g_taskbar = nullptr;

  ASSERT_GE(views.size(), 2u) << "the progress window was not seen twice";
  std::set<int> bars;
  uint64_t lastPosition = 0, lastPart = 0;
  for (const ProgressView& view : views) {
    SCOPED_TRACE(view.step + " | " + view.amounts + " | " + view.position);
    EXPECT_EQ(view.caption, "Splitting File");
    EXPECT_EQ(view.owner, window);
    EXPECT_FALSE(view.viewerEnabled);
    EXPECT_FALSE(view.hung);
    std::smatch step;
    ASSERT_TRUE(std::regex_match(view.step, step,
                                 std::regex("^Part ([0-9]+) of ([0-9]+): File_([0-9]+)\\.txt$")));
    EXPECT_EQ(step[2], std::to_string(partCount));
    EXPECT_EQ(step[1], step[3]);
    const uint64_t part = std::stoull(step[1]);
    EXPECT_GE(part, lastPart);
    lastPart = part;
    EXPECT_TRUE(IsAmountsLine(view.amounts, c.total));
    const uint64_t position = std::stoull(view.position);
    EXPECT_GE(position, lastPosition);
    EXPECT_LE(position, c.size);
    lastPosition = position;
    EXPECT_GE(view.bar, 0);
    EXPECT_LE(view.bar, 10000);
    if (!bars.empty()) {
      EXPECT_GE(view.bar, *bars.rbegin());
    }
    bars.insert(view.bar);
  }
  EXPECT_GE(bars.size(), 2u) << "the bar did not move";

  if (c.runsToItsEnd) {
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Parts().size(), partCount);
    EXPECT_EQ(FileSizeOf(dir.File("File_" + std::to_string(partCount) + ".txt")), kPart);
  } else {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
  }
  if (c.withTaskbarList) {
    const std::vector<RecordingTaskbar::Call> calls = taskbar.Calls();
    EXPECT_EQ(taskbar.window, window);
    ULONGLONG lastDone = 0;
    size_t values = 0;
    for (const RecordingTaskbar::Call& call : calls) {
      if (call.total == 0) continue;
      ++values;
      EXPECT_EQ(call.total, c.size);
      EXPECT_GE(call.done, lastDone);
      lastDone = call.done;
    }
    EXPECT_GE(values, 2u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().state, TBPF_NORMAL);
    EXPECT_EQ(taskbar.State(), TBPF_NOPROGRESS) << "progress left on the button";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LongSplitTest,
    // Long enough to be seen moving on a fast machine too.
    ::testing::Values(WatchCase{"ThreeGiBWithNoTaskbarList", 3 * kGiB, false, true, "3.00 GB"},
                      WatchCase{"FiveGiB", 5 * kGiB, true, false, "5.00 GB"}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

struct CancelCase {
  const char* name;
  uint64_t partBytes;
  uint64_t atPart;  // cancelled while this part is written
  const char* how;  // "button", "escape" or "close box"
  const char* message;
};

class SplitCancelJobTest : public LongJobTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancel deletes the part being written, keeps the ones before it byte for
// byte and says so; the viewer then shows the first block again.
TEST_P(SplitCancelJobTest, DeletesThePartBeingWrittenAndKeepsTheOnesBefore) {
  const CancelCase& c = GetParam();
  // Parts long enough for the press to land in the part it aims at; the first
  // one must outlast the moment before the window opens as well.
  MakeSource(5 * kGiB, c.partBytes);
  double latencyMs = -1;
  HWND progressAtBox = nullptr;
  boxes.AnswerNext([&](const CaughtBox& box) {
    progressAtBox = ProgressWindow();
    BoxCatcher::Press(box.hWnd, IDOK);
  });
  const std::string part = dir.File("File_" + std::to_string(c.atPart) + ".txt");
  std::string status;
  script.Then([&] {
    ShowSource();
    // A line left by an earlier split must not stand for this one.
    Type(IDC_STATUS, "3 parts written to somewhere");
    watcher.Start([&] {
      HWND progress = AwaitProgressWindow();
      if (progress == nullptr) return;
      WaitFor([&] { return FileExists(part); });
      const std::string how = c.how;
      const auto pressed = Clock::now();
      if (how == "button") {
        ::PostMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
      } else if (how == "escape") {
        PostKey(::GetDlgItem(progress, IDCANCEL), VK_ESCAPE);
      } else {
        ::PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      WaitFor([&] { return !FileExists(part); });
      latencyMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
    });
    SplitInto(c.partBytes);
    watcher.Finish();
    ExpectFirstBlock();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  viewer.Reader().Close();

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectMessage(boxes.Boxes()[0], c.message, window);
  EXPECT_EQ(status, "");
  EXPECT_EQ(progressAtBox, nullptr) << "the progress window was still up at the message";
  std::vector<std::string> expected;
  for (uint64_t number = 1; number < c.atPart; ++number) {
    expected.push_back("File_" + std::to_string(number) + ".txt");
    EXPECT_TRUE(
        SameBytes(dir.File(expected.back()), source, (number - 1) * c.partBytes, c.partBytes))
        << expected.back();
  }
  EXPECT_EQ(Parts(), expected);
  EXPECT_EQ(FileSizeOf(source), 5 * kGiB);
  // Measured from the press until the part is gone.
  std::cout << "cancel took " << latencyMs << " ms\n";
  EXPECT_GE(latencyMs, 0);
  EXPECT_LT(latencyMs, 1000) << "Cancel took " << latencyMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SplitCancelJobTest,
    ::testing::Values(
        CancelCase{"ButtonInTheFirstPart", 3 * kGiB, 1, "button",
                   "Split cancelled. The incomplete part File_1.txt was deleted."},
        CancelCase{"EscapeInTheThirdPart", kGiB, 3, "escape",
                   "Split cancelled. The incomplete part File_3.txt was deleted; the parts before "
                   "it are complete."},
        CancelCase{"CloseBoxInTheSecondPart", kGiB, 2, "close box",
                   "Split cancelled. The incomplete part File_2.txt was deleted; the parts before "
                   "it are complete."}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// A Find through 64 GiB of nothing shows its window, answers throughout
// (longer than the 5 s after which the system counts a window as hung), does
// not stand in the way of a log-off, and cancels back to the view.
TEST_F(LongJobTest, FindShowsItsWindowAnswersThroughoutAndCancelsBackToTheView) {
  source = dir.File("big.bin");
  MakeSizedFile(source, 64 * kGiB);
  WriteBytesAt(source, 0, Letters(kJump + 100));
  std::vector<ProgressView> views;
  LRESULT queryEndSession = 0;
  ViewerFields before, after;
  script.Then([&] {
    ShowSource();
    before = Fields();
    watcher.Start([&] {
      HWND progress = AwaitProgressWindow();
      if (progress == nullptr) return;
      const auto end = Clock::now() + milliseconds(6000);
      while (Clock::now() < end && ::IsWindow(progress)) {
        views.push_back(Look(progress, window));
        ::Sleep(250);
      }
      queryEndSession = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      PostKey(::GetDlgItem(progress, IDCANCEL), VK_ESCAPE);
    });
    FindText("needle");
    watcher.Finish();
    after = Fields();
    EXPECT_TRUE(::IsWindowEnabled(window));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));

  EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled Find says nothing";
  EXPECT_EQ(after, before);
  EXPECT_NE(queryEndSession, 0) << "a Find held up the end of the session";
  ASSERT_GE(views.size(), 20u) << "the window was not seen for 5 s";
  std::set<int> bars;
  for (const ProgressView& view : views) {
    SCOPED_TRACE(view.amounts);
    EXPECT_EQ(view.caption, "Finding Text");
    EXPECT_EQ(view.step, "Searching for \"needle\"");
    EXPECT_TRUE(IsAmountsLine(view.amounts, "64.0 GB"));
    EXPECT_FALSE(view.viewerEnabled);
    EXPECT_FALSE(view.hung) << "reported hung";
    bars.insert(view.bar);
  }
  EXPECT_GE(bars.size(), 2u) << "the bar did not move";
}

// A split or a Find that is over within the moment opens no window.
TEST_F(LongJobTest, ShortJobsOpenNoWindow) {
  source = dir.File("small.bin");
  WriteBytes(source, Letters(4 << 20));
  CreatedWindows created;
  script.Then([&] {
    ShowSource();
    SplitInto(1 << 20);
    FindText("needle");
    Close();
  });
  script.Run(viewer);
  for (const CreatedWindows::Created& window : created.All()) {
    EXPECT_NE(window.id, IDC_PROGRESS_BAR) << "a progress window was made";
  }
  EXPECT_EQ(Parts().size(), 4u);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Cannot find \"needle\".");
}

// Closing the viewer while a split runs (its close box from the taskbar)
// stops the split without a message, deletes the part being written and
// closes the window.
TEST_F(LongJobTest, ClosingTheViewerDuringASplitCancelsItQuietly) {
  MakeSource(5 * kGiB, kGiB);
  script.Then([&] {
    ShowSource();
    watcher.Start([&] {
      HWND progress = AwaitProgressWindow();
      if (progress == nullptr) return;
      WaitFor([&] { return FileExists(dir.File("File_2.txt")); });
      ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    SplitInto(kGiB);
  });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(240)), IDCANCEL);
  viewer.Reader().Close();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Parts(), std::vector<std::string>{"File_1.txt"});
  EXPECT_TRUE(SameBytes(dir.File("File_1.txt"), source, 0, kGiB));
}

// While a split runs the program asks Windows not to end the session,
// giving the reason, and answers no when asked; when the session ends anyway
// the split stops, its incomplete part deleted before the answer, and the
// program ends.
TEST_F(LongJobTest, TheSessionWaitsForASplitAndEndingItAnywayCancelsIt) {
  MakeSource(5 * kGiB, kGiB);
  g_reasons.clear();
  ImportPatch create("ShutdownBlockReasonCreate", reinterpret_cast<void*>(&ReasonCreateStandIn));
  ImportPatch destroy("ShutdownBlockReasonDestroy", reinterpret_cast<void*>(&ReasonDestroyStandIn));
  ASSERT_TRUE(create.Patched() && destroy.Patched());
  LRESULT query = 1;
  bool partGoneAtAnswer = false;
  std::vector<std::string> reasonsDuring;
  script.Then([&] {
    ShowSource();
    watcher.Start([&] {
      if (AwaitProgressWindow() == nullptr) return;
      WaitFor([&] { return FileExists(dir.File("File_2.txt")); });
      {
        std::lock_guard<std::mutex> lock(g_reasonsMutex);
        reasonsDuring = g_reasons;
      }
      query = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      partGoneAtAnswer = !FileExists(dir.File("File_2.txt"));
    });
    SplitInto(kGiB);
  });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(240)), IDCANCEL);
  EXPECT_EQ(query, 0) << "the session would have ended in the middle of a part";
  EXPECT_TRUE(partGoneAtAnswer);
  EXPECT_EQ(reasonsDuring, std::vector<std::string>{"create Splitting big.bin"});
  EXPECT_EQ(g_reasons, (std::vector<std::string>{"create Splitting big.bin", "destroy"}));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Parts(), std::vector<std::string>{"File_1.txt"});
}

// Commands sent from another program while a split runs are answered at once
// and carried out after it, one at a time, each box only after the one
// before has gone: here "Go" with nothing to go to (its range message), a
// "Next" that names the position box as its sender, "Go" again and a drop.
// None of them reaches into the split, whose parts stay exact.
TEST_F(LongJobTest, CommandsSentDuringASplitRunAfterItOneAtATime) {
  MakeSource(kGiB);
  const std::string other = dir.File("other.txt");
  WriteBytes(other, "another file");
  struct AtBox {
    std::string position;
    HWND owner;
    int boxesUp;
  };
  std::vector<AtBox> atBoxes;
  for (int i = 0; i < 2; ++i) {
    boxes.AnswerNext([&](const CaughtBox& box) {
      atBoxes.push_back({Text(IDC_POSITION), box.owner, OtherBoxesUp(window, box.hWnd)});
      BoxCatcher::Press(box.hWnd, IDOK);
    });
  }
  bool answeredDuringSplit = false;
  script.Then([&] {
    ShowSource();
    HWND positionBox = Item(IDC_POSITION);
    watcher.Start([&, positionBox] {
      HWND progress = AwaitProgressWindow();
      if (progress == nullptr) return;
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(positionBox));
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
      answeredDuringSplit = ::IsWindow(progress) != FALSE;
    });
    SplitInto(kPart);
    watcher.Finish();
  });
  std::string shownAtEnd;
  script.Until([&] { return Text(IDC_PATH) == other; });
  script.Then([&] {
    shownAtEnd = Text(IDC_DISPLAY);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  viewer.Reader().Close();

  EXPECT_TRUE(answeredDuringSplit) << "the commands were not answered while the split ran";
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  for (const CaughtBox& box : boxes.Boxes()) {
    ExpectMessage(box, "Please specify a range from 1 to 9999 when setting the jump.", window);
  }
  ASSERT_EQ(atBoxes.size(), 2u);
  // The first block after the split, then the block after it from "Next".
  EXPECT_EQ(atBoxes[0].position, std::to_string(kJump));
  EXPECT_EQ(atBoxes[1].position, std::to_string(2 * kJump));
  for (const AtBox& at : atBoxes) {
    EXPECT_EQ(at.owner, window);
    EXPECT_EQ(at.boxesUp, 0) << "boxes stacked";
  }
  EXPECT_EQ(shownAtEnd, "another file");
  ASSERT_EQ(Parts().size(), 4u);
  for (uint64_t part = 0; part < 4; ++part) {
    EXPECT_TRUE(SameBytes(dir.File("File_" + std::to_string(part + 1) + ".txt"), source,
                          part * kPart, kPart));
  }
}

// An output file that cannot be opened after a long part ends the split as it
// always has, its message shown once the progress window has gone, and the
// taskbar button in the error state while it is up.
TEST_F(LongJobTest, AnOutputOpenFailureAfterALongPartShowsItsMessageWithTheWindowGone) {
  MakeSource(2 * kGiB, kGiB);
  const std::string blocked = dir.File("File_2.txt");
  WriteBytes(blocked, "mine");
  ::SetFileAttributesW(Wide(blocked).c_str(), FILE_ATTRIBUTE_READONLY);
  const SoonerWindow sooner;
  RecordingTaskbar taskbar;
  g_taskbar = &taskbar;
  ImportPatch list("CoCreateInstance", reinterpret_cast<void*>(&TaskbarListStandIn), "ole32.dll");
  HWND progressAtBox = nullptr;
  TBPFLAG stateAtBox = TBPF_NOPROGRESS;
  bool windowSeen = false;
  // The file is there, so the split asks first; it may replace it.
  boxes.AnswerNext([&](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDYES); });
  boxes.AnswerNext([&](const CaughtBox& box) {
    progressAtBox = ProgressWindow();
    stateAtBox = taskbar.State();
    BoxCatcher::Press(box.hWnd, IDOK);
  });
  script.Then([&] {
    ShowSource();
    watcher.Start([&] { windowSeen = AwaitProgressWindow() != nullptr; });
    SplitInto(kGiB);
    watcher.Finish();
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  viewer.Reader().Close();
  g_taskbar = nullptr;
  ::SetFileAttributesW(Wide(blocked).c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_TRUE(windowSeen);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "File_2.txt already exists in " + FolderAsShown(dir.Path()) + ". Replace it?");
  ExpectMessage(boxes.Boxes()[1], "Error opening output file. Terminating split sequence.", window);
  EXPECT_EQ(progressAtBox, nullptr);
  EXPECT_EQ(stateAtBox, TBPF_ERROR);
  EXPECT_EQ(taskbar.State(), TBPF_NOPROGRESS);
  EXPECT_TRUE(SameBytes(dir.File("File_1.txt"), source, 0, kGiB));
  EXPECT_EQ(ReadBytes(blocked), "mine");
}

// A disk that fills up after a while ends the split as it always has, with
// the framework's box, once the progress window has gone; the taskbar button
// shows the error while the box is up, and nothing afterwards.
TEST_F(LongJobTest, AFullDiskAfterAWhileShowsItsBoxWithTheWindowGone) {
  const std::string fileSystem = LargerSmallFileSystemDir();
  if (fileSystem.empty()) {
    GTEST_SKIP() << "PLANKVIEW_FULL_LARGE_DIR names no small file system to fill";
  }
  MakeSource(2 * kGiB, kGiB);
  const SoonerWindow sooner;
  RecordingTaskbar taskbar;
  g_taskbar = &taskbar;
  ImportPatch list("CoCreateInstance", reinterpret_cast<void*>(&TaskbarListStandIn), "ole32.dll");
  HWND progressAtBox = nullptr;
  TBPFLAG stateAtBox = TBPF_NOPROGRESS;
  bool windowSeen = false;
  std::string part;
  boxes.AnswerNext([&](const CaughtBox& box) {
    progressAtBox = ProgressWindow();
    stateAtBox = taskbar.State();
    BoxCatcher::Press(box.hWnd, IDOK);
  });
  script.Then([&] {
    ShowSource();
    FullDiskFolder folder(fileSystem);
    part = folder.Path() + "\\File_1.txt";
    watcher.Start([&] { windowSeen = AwaitProgressWindow() != nullptr; });
    SplitInto(kGiB);
    watcher.Finish();
    EXPECT_LE(FileSizeOf(part), 768ull << 20);
    EXPECT_FALSE(FileExists(folder.Path() + "\\File_2.txt"));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  g_taskbar = nullptr;

  EXPECT_TRUE(windowSeen);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const CaughtBox& box = boxes.Boxes()[0];
  EXPECT_EQ(box.text, "Disk full while accessing " + part + ".");
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND));
  EXPECT_EQ(box.owner, window);
  EXPECT_EQ(progressAtBox, nullptr);
  EXPECT_EQ(stateAtBox, TBPF_ERROR);
  EXPECT_EQ(taskbar.State(), TBPF_NOPROGRESS);
}

// "Current Position" counts the bytes copied up, painted at once each time,
// at most four times a second, and shows the first block's end at the end.
TEST_F(LongJobTest, PositionBoxCountsUpAFewTimesASecondThenShowsTheFirstBlock) {
  // Long enough for a few counts on a fast machine too.
  const uint64_t size = 3 * kGiB;
  MakeSource(size);
  struct Event {
    std::string text;  // empty for a paint
    ULONGLONG at;
  };
  static std::vector<Event> events;
  static WNDPROC boxProc = nullptr;
  events.clear();
  script.Then([&] {
    ShowSource();
    boxProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        Item(IDC_POSITION), GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
          if (message == WM_SETTEXT) {
            events.push_back({Utf8(reinterpret_cast<const wchar_t*>(lParam)), ::GetTickCount64()});
          } else if (message == WM_PAINT) {
            events.push_back({"", ::GetTickCount64()});
          }
          return ::CallWindowProcW(boxProc, hWnd, message, wParam, lParam);
        })));
    SplitInto(4294967295u);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(240));
  EXPECT_TRUE(boxes.Boxes().empty());

  std::vector<Event> sets;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].text.empty()) continue;
    sets.push_back(events[i]);
    if (i + 1 < events.size()) {
      EXPECT_TRUE(events[i + 1].text.empty()) << "\"" << events[i].text << "\" not painted";
    }
  }
  ASSERT_GE(sets.size(), 3u) << "fewer than two counts";
  EXPECT_EQ(sets.back().text, std::to_string(kJump));
  sets.pop_back();
  // The fields the split leaves come in one push as it ends, whenever that is.
  if (sets.back().text == std::to_string(size)) sets.pop_back();
  ASSERT_GE(sets.size(), 2u) << "fewer than two counts during the split";
  uint64_t previous = 0;
  for (const Event& set : sets) {
    SCOPED_TRACE(set.text);
    const uint64_t position = std::strtoull(set.text.c_str(), nullptr, 10);
    EXPECT_EQ(set.text, std::to_string(position));
    EXPECT_GE(position, previous);
    EXPECT_LE(position, size);
    previous = position;
  }
  // About four a second, no more (the tick count moves in steps of up to 16 ms).
  const ULONGLONG span = sets.back().at - sets.front().at;
  EXPECT_GE(span, 234u * (sets.size() - 1)) << sets.size() << " counts in " << span << " ms";
}

// The window's texts, as Explorer writes sizes and as a user reads times.
TEST(ProgressTexts, SizesTimesAndAmountsAreWrittenOut) {
  const std::pair<uint64_t, const char*> sizes[] = {
      {0, "0 bytes"},    {700, "700 bytes"},    {1536, "1.50 KB"},      {100 << 20, "100 MB"},
      {kGiB, "1.00 GB"}, {5 * kGiB, "5.00 GB"}, {64 * kGiB, "64.0 GB"},
  };
  for (const auto& [bytes, text] : sizes) {
    EXPECT_EQ(CProgressDlg::SizeText(bytes), text) << bytes;
  }
  const std::pair<double, const char*> times[] = {
      {0.2, "1 second"}, {1, "1 second"},     {1.2, "2 seconds"}, {59, "59 seconds"},
      {60, "1 minute"},  {89, "1 minute"},    {90, "2 minutes"},  {7140, "119 minutes"},
      {7170, "2 hours"}, {36000, "10 hours"},
  };
  for (const auto& [seconds, text] : times) {
    EXPECT_EQ(CProgressDlg::TimeText(seconds), text) << seconds;
  }
  EXPECT_EQ(CProgressDlg::AmountsText(kGiB, 5 * kGiB, 100 << 20),
            "1.00 GB of 5.00 GB (100 MB/s), about 41 seconds left");
  EXPECT_EQ(CProgressDlg::AmountsText(kGiB, 5 * kGiB, 0), "1.00 GB of 5.00 GB");
  EXPECT_EQ(CProgressDlg::AmountsText(5 * kGiB, 5 * kGiB, 100 << 20), "5.00 GB of 5.00 GB");
}

}  // namespace
