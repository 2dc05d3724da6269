// Long jobs through the real viewer window: a split or a Find that runs for a
// while shows its progress window, with the bar, the amounts and Cancel, and
// the progress on the taskbar button; the window answers throughout; what is
// sent to it meanwhile waits for the job's end and then runs one at a time.
// A thread of the test's own looks on and acts, as a user or another program
// would. The job's reads of its source are held where the test looks or acts
// (ReadHold), so that no job can end before the test has done so, however
// fast the machine.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CLongJob.h"
#include "CProgressDlg.h"
#include "FindFixture.h"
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

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kPart = 16 * kMiB;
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

// Whether the bar, whose range is 0 to 10000, shows done of total (give or
// take its rounding).
bool BarShows(int bar, uint64_t done, uint64_t total) {
  const auto share = static_cast<int64_t>(done * 10000.0 / static_cast<double>(total));
  return bar >= share - 1 && bar <= share + 1;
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

// While it lives the progress window waits this long before it opens.
class WindowDelay {
 public:
  explicit WindowDelay(DWORD milliseconds) { CLongJob::SetWindowDelay(milliseconds); }
  ~WindowDelay() { CLongJob::SetWindowDelay(300); }
  WindowDelay(const WindowDelay&) = delete;
  WindowDelay& operator=(const WindowDelay&) = delete;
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
    viewer.CloseFile();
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
      TypeFindText(dialog, text);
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

  // Holds the job's reads of the source from the byte at on (see ReadHold).
  ReadHold& HoldSourceAt(uint64_t at) {
    hold.emplace(source);
    EXPECT_TRUE(hold->Patched()) << "the reads of the source cannot be held";
    hold->HoldAt(at);
    return *hold;
  }
  // Waits for the job to be held and its window to be up; null when either
  // did not come.
  HWND AwaitHeldWindow() {
    if (!hold->AwaitHeld()) {
      ADD_FAILURE() << "the job never reached the held read";
      return nullptr;
    }
    HWND progress = AwaitProgressWindow();
    if (progress == nullptr) ADD_FAILURE() << "no progress window while the job was held";
    return progress;
  }
  // The middle of part number (from 1) of the given size.
  static uint64_t InPart(uint64_t number, uint64_t partBytes) {
    return (number - 1) * partBytes + partBytes / 2;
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
  std::optional<ReadHold> hold;  // before the watcher, which uses it
  Watcher watcher;
};

struct WatchCase {
  const char* name;
  uint64_t size;
  bool withTaskbarList;
  bool runsToItsEnd;    // else cancelled once seen moving
  const char* total;    // as the amounts line writes the size
  const char* message;  // the cancel's, when it is cancelled
};

class LongSplitTest : public LongJobTest, public ::testing::WithParamInterface<WatchCase> {};

// The window opens owned by the disabled viewer; its bar, its amounts, its
// step and the viewer's "Current Position" move, and so does the taskbar
// button; the viewer is never counted as hung. The job is held in four
// parts in turn and looked at there; then the smaller split runs to its end
// and the one of 5 GiB (past what 32 bits count) is cancelled.
TEST_P(LongSplitTest, ShowsItsWindowWithTheBarAndTheAmountsMoving) {
  const WatchCase& c = GetParam();
  MakeSource(c.size);
  const uint64_t partCount = c.size / kPart;
  RecordingTaskbar taskbar;
  g_taskbar = c.withTaskbarList ? &taskbar : nullptr;
  ImportPatch list("CoCreateInstance", reinterpret_cast<void*>(&TaskbarListStandIn), "ole32.dll");
  ASSERT_TRUE(list.Patched());
  const uint64_t points[] = {InPart(1, kPart), InPart(2, kPart), InPart(5, kPart),
                             InPart(9, kPart)};
  ReadHold& reads = HoldSourceAt(points[0]);

  struct HeldView {
    uint64_t at;  // where the job was held
    ProgressView view;
  };
  std::vector<HeldView> views;
  script.Then([&] {
    ShowSource();
    watcher.Start([&] {
      HWND progress = AwaitHeldWindow();
      if (progress == nullptr) return;
      for (const uint64_t point : points) {
        if (point != points[0] && !reads.MoveTo(point)) {
          ADD_FAILURE() << "the job was not held again at " << point;
          return;
        }
        const uint64_t at = reads.HeldAt();
        // Shown once the window next refreshes; from then on it stays, so
        // a second look sees all of it at one point.
        if (!WaitFor([&] { return Look(progress, window).position == std::to_string(at); })) {
          ADD_FAILURE() << "Current Position never showed " << at;
        }
        views.push_back({at, Look(progress, window)});
      }
      if (!c.runsToItsEnd) {
        ::SendMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
      }
      reads.Release();
    });
    SplitInto(kPart);
    watcher.Finish();
    EXPECT_TRUE(::IsWindowEnabled(window));
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  g_taskbar = nullptr;

  ASSERT_EQ(views.size(), std::size(points));
  uint64_t lastAt = 0;
  int lastBar = -1;
  for (const HeldView& held : views) {
    const ProgressView& view = held.view;
    SCOPED_TRACE(view.step + " | " + view.amounts + " | " + view.position);
    EXPECT_EQ(view.caption, "Splitting File");
    EXPECT_EQ(view.owner, window);
    EXPECT_FALSE(view.viewerEnabled);
    EXPECT_FALSE(view.hung);
    const std::string part = std::to_string(held.at / kPart + 1);
    EXPECT_EQ(view.step,
              "Part " + part + " of " + std::to_string(partCount) + ": File_" + part + ".txt");
    EXPECT_TRUE(IsAmountsLine(view.amounts, c.total));
    EXPECT_EQ(view.position, std::to_string(held.at));
    EXPECT_TRUE(BarShows(view.bar, held.at, c.size)) << view.bar;
    EXPECT_GT(held.at, lastAt);
    lastAt = held.at;
    EXPECT_GT(view.bar, lastBar) << "the bar did not move";
    EXPECT_LE(view.bar, 10000);
    lastBar = view.bar;
  }

  if (c.runsToItsEnd) {
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Parts().size(), partCount);
    EXPECT_EQ(FileSizeOf(dir.File("File_" + std::to_string(partCount) + ".txt")), kPart);
  } else {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    ExpectMessage(boxes.Boxes()[0], c.message, window);
  }
  if (c.withTaskbarList) {
    const std::vector<RecordingTaskbar::Call> calls = taskbar.Calls();
    EXPECT_EQ(taskbar.window, window);
    ULONGLONG lastDone = 0;
    std::set<ULONGLONG> shown;
    for (const RecordingTaskbar::Call& call : calls) {
      if (call.total == 0) continue;
      EXPECT_EQ(call.total, c.size);
      EXPECT_GE(call.done, lastDone);
      lastDone = call.done;
      shown.insert(call.done);
    }
    for (const HeldView& held : views) {
      EXPECT_EQ(shown.count(held.at), 1u) << "the button never showed " << held.at;
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().state, TBPF_NORMAL);
    EXPECT_EQ(taskbar.State(), TBPF_NOPROGRESS) << "progress left on the button";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LongSplitTest,
    ::testing::Values(WatchCase{"TwelveParts", 12 * kPart, false, true, "192 MB", nullptr},
                      WatchCase{"FiveGiBWithTheTaskbarList", 5 * kGiB, true, false, "5.00 GB",
                                "Split cancelled. The incomplete part File_9.txt was deleted; the "
                                "parts before it are complete."}),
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
// byte and says so; the viewer then shows the first block again. The split
// stops at once: once the press has been handled it reads nothing more.
TEST_P(SplitCancelJobTest, DeletesThePartBeingWrittenAndKeepsTheOnesBefore) {
  const CancelCase& c = GetParam();
  const uint64_t size = 5 * kPart;
  MakeSource(size, c.partBytes);
  ReadHold& reads = HoldSourceAt(InPart(c.atPart, c.partBytes));
  HWND progressAtBox = nullptr;
  boxes.AnswerNext([&](const CaughtBox& box) {
    progressAtBox = ProgressWindow();
    BoxCatcher::Press(box.hWnd, IDOK);
  });
  bool handled = false;
  uint64_t readsAtCancel = 0, readsAtEnd = 0;
  std::string status;
  script.Then([&] {
    ShowSource();
    // A line left by an earlier split must not stand for this one.
    Type(IDC_STATUS, "3 parts written to somewhere");
    watcher.Start([&] {
      HWND progress = AwaitHeldWindow();
      if (progress == nullptr) return;
      const MessageHandled cancel(progress, WM_COMMAND, IDCANCEL, 0xFFFF);
      const std::string how = c.how;
      if (how == "button") {
        ::PostMessageW(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
      } else if (how == "escape") {
        PostKey(::GetDlgItem(progress, IDCANCEL), VK_ESCAPE);
      } else {
        ::PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      handled = cancel.Await();
      readsAtCancel = reads.Reads();
      reads.Release();
    });
    SplitInto(c.partBytes);
    watcher.Finish();
    readsAtEnd = reads.Reads();
    ExpectFirstBlock();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  viewer.CloseFile();

  EXPECT_TRUE(handled) << "the press never reached the progress window";
  EXPECT_EQ(readsAtEnd, readsAtCancel) << "the split read on after Cancel";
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
  EXPECT_EQ(FileSizeOf(source), size);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SplitCancelJobTest,
    ::testing::Values(
        CancelCase{"ButtonInTheFirstPart", 3 * kPart, 1, "button",
                   "Split cancelled. The incomplete part File_1.txt was deleted."},
        CancelCase{"EscapeInTheThirdPart", kPart, 3, "escape",
                   "Split cancelled. The incomplete part File_3.txt was deleted; the parts before "
                   "it are complete."},
        CancelCase{"CloseBoxInTheSecondPart", kPart, 2, "close box",
                   "Split cancelled. The incomplete part File_2.txt was deleted; the parts before "
                   "it are complete."}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// A Find through 64 GiB of nothing shows its window, answers throughout
// (longer than the 5 s after which the system counts a window as hung), does
// not stand in the way of a log-off, and cancels back to the view. It is
// held at 256 MiB and then at 512 MiB, 3 s each, and looked at four times a
// second.
TEST_F(LongJobTest, FindShowsItsWindowAnswersThroughoutAndCancelsBackToTheView) {
  source = dir.File("big.bin");
  MakeSizedFile(source, 64 * kGiB);
  WriteBytesAt(source, 0, Letters(kJump + 100));
  ReadHold& reads = HoldSourceAt(16 * kPart);
  std::vector<ProgressView> views;
  LRESULT queryEndSession = 0;
  bool handled = false;
  uint64_t readsAtCancel = 0, readsAtEnd = 0;
  ViewerFields before, after;
  script.Then([&] {
    ShowSource();
    before = Fields();
    watcher.Start([&] {
      HWND progress = AwaitHeldWindow();
      if (progress == nullptr) return;
      for (const uint64_t point : {16 * kPart, 32 * kPart}) {
        if (point != 16 * kPart && !reads.MoveTo(point)) {
          ADD_FAILURE() << "the Find was not held again at " << point;
          return;
        }
        const uint64_t at = reads.HeldAt();
        if (!WaitFor([&] { return BarShows(Look(progress, window).bar, at, 64 * kGiB); })) {
          ADD_FAILURE() << "the bar never showed " << at;
        }
        const auto end = Clock::now() + milliseconds(3000);
        while (Clock::now() < end) {
          views.push_back(Look(progress, window));
          ::Sleep(250);
        }
      }
      queryEndSession = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      const MessageHandled cancel(progress, WM_COMMAND, IDCANCEL, 0xFFFF);
      PostKey(::GetDlgItem(progress, IDCANCEL), VK_ESCAPE);
      handled = cancel.Await();
      readsAtCancel = reads.Reads();
      reads.Release();
    });
    FindText("needle");
    watcher.Finish();
    readsAtEnd = reads.Reads();
    after = Fields();
    EXPECT_TRUE(::IsWindowEnabled(window));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));

  EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled Find says nothing";
  EXPECT_EQ(after, before);
  EXPECT_NE(queryEndSession, 0) << "a Find held up the end of the session";
  EXPECT_TRUE(handled) << "Escape never reached the progress window";
  EXPECT_EQ(readsAtEnd, readsAtCancel) << "the Find read on after Cancel";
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

// A split or a Find that is over within the moment opens no window. The
// moment is made long here, so that a slow machine ends these jobs in it too.
TEST_F(LongJobTest, ShortJobsOpenNoWindow) {
  source = dir.File("small.bin");
  WriteBytes(source, Letters(4 << 20));
  const WindowDelay longMoment(30000);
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
  MakeSource(5 * kPart);
  ReadHold& reads = HoldSourceAt(InPart(2, kPart));
  bool handled = false;
  script.Then([&] {
    ShowSource();
    watcher.Start([&] {
      if (AwaitHeldWindow() == nullptr) return;
      const MessageHandled close(window, WM_SYSCOMMAND, SC_CLOSE, 0xFFF0);
      ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      handled = close.Await();
      reads.Release();
    });
    SplitInto(kPart);
  });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(120)), IDCANCEL);
  watcher.Finish();
  viewer.CloseFile();
  EXPECT_TRUE(handled) << "the close never reached the viewer";
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Parts(), std::vector<std::string>{"File_1.txt"});
  EXPECT_TRUE(SameBytes(dir.File("File_1.txt"), source, 0, kPart));
}

// While a split runs the program asks Windows not to end the session,
// giving the reason, and answers no when asked; when the session ends anyway
// the split stops, its incomplete part deleted before the answer, and the
// program ends.
TEST_F(LongJobTest, TheSessionWaitsForASplitAndEndingItAnywayCancelsIt) {
  MakeSource(5 * kPart);
  // The end of the session comes while the second part is held; the
  // viewer's thread then waits for the split, and the hold gives way.
  HoldSourceAt(InPart(2, kPart));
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
      if (AwaitHeldWindow() == nullptr) return;
      {
        std::lock_guard<std::mutex> lock(g_reasonsMutex);
        reasonsDuring = g_reasons;
      }
      query = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      partGoneAtAnswer = !FileExists(dir.File("File_2.txt"));
    });
    SplitInto(kPart);
  });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(120)), IDCANCEL);
  watcher.Finish();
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
  MakeSource(4 * kPart);
  ReadHold& reads = HoldSourceAt(InPart(2, kPart));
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
      HWND progress = AwaitHeldWindow();
      if (progress == nullptr) return;
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(positionBox));
      ::SendMessageW(window, WM_COMMAND, IDC_GO, 0);
      ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
      answeredDuringSplit = ::IsWindow(progress) != FALSE;
      reads.Release();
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
  script.Run(viewer, std::chrono::seconds(120));
  viewer.CloseFile();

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
  MakeSource(2 * kPart);
  const std::string blocked = dir.File("File_2.txt");
  WriteBytes(blocked, "mine");
  ::SetFileAttributesW(Wide(blocked).c_str(), FILE_ATTRIBUTE_READONLY);
  // The first part is held until its window has been seen.
  ReadHold& reads = HoldSourceAt(InPart(1, kPart));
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
    watcher.Start([&] {
      windowSeen = AwaitHeldWindow() != nullptr;
      reads.Release();
    });
    SplitInto(kPart);
    watcher.Finish();
    ExpectFirstBlock();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  viewer.CloseFile();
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
  EXPECT_TRUE(SameBytes(dir.File("File_1.txt"), source, 0, kPart));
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
  // Held early in the first part until its window has been seen.
  ReadHold& reads = HoldSourceAt(kPart);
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
    watcher.Start([&] {
      windowSeen = AwaitHeldWindow() != nullptr;
      reads.Release();
    });
    SplitInto(kGiB);
    watcher.Finish();
    EXPECT_LE(FileSizeOf(part), 768ull << 20);
    EXPECT_FALSE(FileExists(folder.Path() + "\\File_2.txt"));
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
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
  const uint64_t size = 12 * kPart;
  MakeSource(size);
  // Held at each of these until the box has shown it: a few counts on a fast
  // machine too.
  const uint64_t points[] = {2 * kPart, 6 * kPart, 10 * kPart};
  ReadHold& reads = HoldSourceAt(points[0]);
  bool countsShown = true;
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
    HWND positionBox = Item(IDC_POSITION);
    watcher.Start([&, positionBox] {
      for (const uint64_t point : points) {
        const bool held = point == points[0] ? reads.AwaitHeld() : reads.MoveTo(point);
        const std::string at = std::to_string(reads.HeldAt());
        countsShown = countsShown && held && WaitFor([&] { return TextOf(positionBox) == at; });
      }
      reads.Release();
    });
    SplitInto(4294967295u);
    watcher.Finish();
    Close();
  });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_TRUE(countsShown) << "the box did not show where the split was held";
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
