// The display box's vertical scroll bar as the whole file: where its thumb
// sits, a drag of the thumb through the system's own tracking, and the wheel
// and the keys going on past the block's end and start, in every view.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

// Numbered lines of ten bytes each: "00000000\r\n", "00000001\r\n", ...
std::string NumberedLines(int count) {
  std::string text;
  char line[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%08d\r\n", i);
    text += line;
  }
  return text;
}

// The views in turn: each test turns on Wrap, then Hex as well.
enum class View { text, wrap, hex };
const char* NameOf(View view) {
  return view == View::text ? "text" : view == View::wrap ? "wrapped" : "hex, wrapped";
}

// What the viewer's procedure did with each thumb message, seen as it returned.
struct ThumbStep {
  int code;
  std::string position;
};
std::vector<ThumbStep>* g_steps = nullptr;
HWND g_viewer = nullptr;

LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && g_steps != nullptr && sent->hwnd == g_viewer &&
      sent->message == WM_VSCROLL &&
      (LOWORD(sent->wParam) == SB_THUMBTRACK || LOWORD(sent->wParam) == SB_THUMBPOSITION)) {
    g_steps->push_back({LOWORD(sent->wParam), TextOf(::GetDlgItem(g_viewer, IDC_POSITION))});
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class ViewerScrollTest : public ViewerTest {
 protected:
  HWND Box() const { return Item(IDC_DISPLAY); }
  SCROLLINFO Bar() const {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(Box(), SB_VERT, &info);
    return info;
  }
  // The thumb's top and bottom as shares of the bar's whole range.
  double ThumbTop() const {
    const SCROLLINFO bar = Bar();
    return static_cast<double>(bar.nPos - bar.nMin) / (bar.nMax - bar.nMin + 1.0);
  }
  double ThumbBottom() const {
    const SCROLLINFO bar = Bar();
    return (bar.nPos - bar.nMin + static_cast<double>(bar.nPage)) / (bar.nMax - bar.nMin + 1.0);
  }
  uint64_t Position() const { return std::stoull(Text(IDC_POSITION)); }
  LRESULT LineCount() const { return ::SendMessageW(Box(), EM_GETLINECOUNT, 0, 0); }
  LRESULT TopLine() const { return ::SendMessageW(Box(), EM_GETFIRSTVISIBLELINE, 0, 0); }
  LRESULT CaretLine() const { return ::SendMessageW(Box(), EM_LINEFROMCHAR, Selection(), 0); }
  DWORD Selection() const {
    DWORD begin = 0, end = 0;
    ::SendMessageW(Box(), EM_GETSEL, reinterpret_cast<WPARAM>(&begin),
                   reinterpret_cast<LPARAM>(&end));
    return end;
  }
  int LineTop(LRESULT line) const {
    const LRESULT at =
        ::SendMessageW(Box(), EM_POSFROMCHAR, ::SendMessageW(Box(), EM_LINEINDEX, line, 0), 0);
    return static_cast<short>(HIWORD(at));
  }
  // Whether the box shows its last line whole (at the end of the text it
  // has no character of its own to place).
  bool ShowsLastLine() const {
    RECT client{};
    ::GetClientRect(Box(), &client);
    const int rows = client.bottom / (LineTop(1) - LineTop(0));
    return TopLine() + rows >= LineCount();
  }

  void GoTo(uint64_t point) {
    Type(IDC_JUMPTO, std::to_string(point));
    Click(IDC_GO);
  }
  void Choose(View view) {
    if (view == View::wrap) Click(IDC_WRAP);
    if (view == View::hex) Click(IDC_HEX);
  }
  std::string OpenLines(int count) {
    const std::string path = dir.File("lines.txt");
    const std::string bytes = NumberedLines(count);
    WriteBytes(path, bytes);
    Open(path);
    return bytes;
  }
  // A file of size zero bytes holding the lines at offset.
  void OpenSparse(uint64_t size, uint64_t offset, const std::string& lines) {
    const std::string path = dir.File("sparse.bin");
    MakeSizedFile(path, size);
    WriteBytesAt(path, offset, lines);
    Open(path);
  }

  // Drags the thumb, as the mouse would, through the system's tracking: it
  // is taken at its middle and moved so that its top goes to each share of
  // its travel in turn, then let go. Returns once the button is up.
  void DragThumb(const std::vector<double>& shares) {
    HWND box = Box();
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(::GetScrollBarInfo(box, OBJID_VSCROLL, &bar));
    const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
    const int length = bar.rcScrollBar.bottom - bar.rcScrollBar.top;
    const int thumb = bar.xyThumbBottom - bar.xyThumbTop;
    ASSERT_GT(thumb, 0) << "no thumb to take";
    const int travel = length - 2 * arrow - thumb;
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    const int grab = bar.rcScrollBar.top + bar.xyThumbTop + thumb / 2;
    LPARAM at = 0;
    for (double share : shares) {
      POINT point{x, grab - (bar.xyThumbTop - arrow) + static_cast<int>(share * travel + 0.5)};
      ::ScreenToClient(box, &point);
      at = MAKELPARAM(point.x, point.y);
      ::PostMessageW(box, WM_MOUSEMOVE, MK_LBUTTON, at);
    }
    ::PostMessageW(box, WM_LBUTTONUP, 0, at);
    std::vector<ThumbStep> steps;
    g_steps = &steps;
    g_viewer = viewer.m_hWnd;
    HHOOK hook =
        ::SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterMessage, nullptr, ::GetCurrentThreadId());
    ::SendMessageW(box, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, grab));
    ::UnhookWindowsHookEx(hook);
    g_steps = nullptr;
    dragged = steps;
  }

  std::vector<ThumbStep> dragged;
};

TEST_F(ViewerScrollTest, TheThumbSitsAtTheShownTextsPlaceInTheFile) {
  script.Then([&] {
    // 100,000 bytes, a block of 1000: the file's start, middle and end.
    OpenLines(10000);
    SetJump(1000);
    Click(IDC_BEGINNING);
    EXPECT_EQ(Bar().nPos, Bar().nMin);
    EXPECT_GT(ThumbBottom(), 0.0);
    EXPECT_LT(ThumbBottom(), 0.01);  // the lines in view, of the block's 1%
    GoTo(51000);
    EXPECT_NEAR(ThumbTop(), 0.5, 0.0005);
    // The first visible line's share of the block: 50 of its 100 lines.
    ::SendMessageW(Box(), EM_LINESCROLL, 0, 50);
    EXPECT_NEAR(ThumbTop(), 0.505, 0.0005);
    Click(IDC_END);
    EXPECT_NEAR(ThumbTop(), 0.99, 0.0005);
    ::SendMessageW(Box(), EM_LINESCROLL, 0, 100);  // down to the block's last line
    EXPECT_EQ(Bar().nPos + static_cast<int>(Bar().nPage) - 1, Bar().nMax);

    // 6 GiB, the block shown 5 GiB in: the bar's 32 bits stand for 64.
    const uint64_t size = 6 * kGiB;
    OpenSparse(size, 5 * kGiB, NumberedLines(200));
    GoTo(5 * kGiB + 1000);
    EXPECT_EQ(Text(IDC_DISPLAY), NumberedLines(100));
    EXPECT_NEAR(ThumbTop(), 5.0 / 6, 1e-6);
    EXPECT_GT(Bar().nMax, 0x10000);  // more than the 16 bits of a thumb message
    ::SendMessageW(Box(), EM_LINESCROLL, 0, 50);
    EXPECT_NEAR(ThumbTop(), (5 * kGiB + 500.0) / size, 1e-7);
    Click(IDC_BEGINNING);
    EXPECT_EQ(Bar().nPos, Bar().nMin);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerScrollTest, TheBarIsDisabledOnlyWhileTheWholeFileIsInView) {
  script.Then([&] {
    const auto disabled = [&] {
      SCROLLBARINFO bar{};
      bar.cbSize = sizeof bar;
      ::GetScrollBarInfo(Box(), OBJID_VSCROLL, &bar);
      return (bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    };
    EXPECT_TRUE(disabled()) << "no file";
    // A hole shows as an empty box, as the box was without a file; the bar
    // now stands for the file.
    OpenSparse(6 * kGiB, 0, "");
    EXPECT_EQ(Text(IDC_DISPLAY), "");
    EXPECT_FALSE(disabled()) << "6 GiB";
    OpenLines(5);  // 50 bytes, all in view
    EXPECT_TRUE(disabled()) << "a file in view";
    Close();
  });
  script.Run(viewer);
}

// The drag goes through the system's own tracking of the thumb: its
// SB_THUMBTRACK on each move and SB_THUMBPOSITION when let go, their 32-bit
// place read from the bar; a 16-bit place would land in the file's first
// 64 KiB units.
TEST_F(ViewerScrollTest, DraggingTheThumbShowsTheBlockAtItsPlaceAsItMoves) {
  const uint64_t size = 6 * kGiB;
  const std::vector<double> shares = {0.2, 0.5, 0.8, 0.9};
  for (View view : {View::text, View::wrap, View::hex}) {
    script.Then([&, view] {
      SCOPED_TRACE(NameOf(view));
      if (view == View::text) OpenSparse(size, 0, NumberedLines(300));
      Choose(view);
      SetJump(1000);
      Click(IDC_BEGINNING);
      DragThumb(shares);
      // The press reports the thumb where it was, each move where it went,
      // and letting go where it stays.
      std::vector<double> seen = {0.0};
      seen.insert(seen.end(), shares.begin(), shares.end());
      seen.push_back(shares.back());
      ASSERT_EQ(dragged.size(), seen.size());
      for (size_t k = 0; k < dragged.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_EQ(dragged[k].code, k + 1 == seen.size() ? SB_THUMBPOSITION : SB_THUMBTRACK);
        // Each step showed the block at the thumb's share of the file.
        const uint64_t start = std::stoull(dragged[k].position) - 1000;
        EXPECT_NEAR(static_cast<double>(start) / size, seen[k], 0.01);
      }
      EXPECT_GT(Position(), 5 * kGiB);
      // Let go, the thumb stays with the block shown from its top.
      EXPECT_EQ(TopLine(), 0);
      EXPECT_NEAR(ThumbTop(), (Position() - 1000.0) / size, 1e-6);
    });
  }
  script.Then([&] {
    // At the bottom the last whole block, as End shows it.
    DragThumb({1.0});
    EXPECT_EQ(Position(), size);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerScrollTest, DraggingTheTextShowsTheBytesAtTheThumb) {
  script.Then([&] {
    const std::string bytes = OpenLines(10000);
    SetJump(1000);
    Click(IDC_BEGINNING);
    DragThumb({0.5});
    const uint64_t start = Position() - 1000;
    EXPECT_NEAR(start / 100000.0, 0.5, 0.01);
    EXPECT_EQ(Text(IDC_DISPLAY), bytes.substr(start, 1000));
    Close();
  });
  script.Run(viewer);
}

// How a key or the wheel goes past the box's text.
struct PastTheEdge {
  const char* name;
  bool fromBottom;  // the caret and the view at the block's end, else at its start
  std::function<void(HWND box)> act;
  int blocks;  // the block shown after it, relative to the one before
};

void Wheel(HWND box, int delta) {
  ::SendMessageW(box, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(100, 100));
}

TEST_F(ViewerScrollTest, TheWheelAndTheKeysGoOnPastTheBlocksEndAndStart) {
  const std::vector<PastTheEdge> cases = {
      {"Down on the last line", true, [](HWND box) { PostKey(box, VK_DOWN); }, 1},
      {"Page Down on the last line", true, [](HWND box) { PostKey(box, VK_NEXT); }, 1},
      {"the wheel down at the bottom", true, [](HWND box) { Wheel(box, -WHEEL_DELTA); }, 1},
      {"Up on the first line", false, [](HWND box) { PostKey(box, VK_UP); }, -1},
      {"Page Up on the first line", false, [](HWND box) { PostKey(box, VK_PRIOR); }, -1},
      {"the wheel up at the top", false, [](HWND box) { Wheel(box, WHEEL_DELTA); }, -1},
      // Within the block they scroll the box as ever.
      {"Down at the top", false, [](HWND box) { PostKey(box, VK_DOWN); }, 0},
      {"Page Down at the top", false, [](HWND box) { PostKey(box, VK_NEXT); }, 0},
      {"the wheel down at the top", false, [](HWND box) { Wheel(box, -WHEEL_DELTA); }, 0},
      {"Up on the last line", true, [](HWND box) { PostKey(box, VK_UP); }, 0},
      {"the wheel up at the bottom", true, [](HWND box) { Wheel(box, WHEEL_DELTA); }, 0},
  };
  // 100,000 bytes in blocks of 1000, each of 100 lines: more than the box shows.
  std::string bytes;
  script.Then([&] {
    bytes = OpenLines(10000);
    SetJump(1000);
  });
  for (View view : {View::text, View::wrap, View::hex}) {
    if (view != View::text) script.Then([&, view] { Choose(view); });
    for (const PastTheEdge& c : cases) {
      script.Then([&, view] {
        GoTo(51000);  // the block [50000, 51000)
        ::SetFocus(Box());
        if (c.fromBottom) {
          const LRESULT last = ::SendMessageW(Box(), EM_LINEINDEX, LineCount() - 1, 0);
          ::SendMessageW(Box(), EM_SETSEL, last, last);
          ::SendMessageW(Box(), EM_SCROLLCARET, 0, 0);
        }
        c.act(Box());
      });
      script.Then([&, view] {
        SCOPED_TRACE(std::string(c.name) + ", " + NameOf(view));
        EXPECT_EQ(Position(), 51000 + 1000 * c.blocks);
        if (c.blocks == 1) {
          // The next block from its top.
          EXPECT_EQ(TopLine(), 0);
          EXPECT_EQ(Selection(), 0u);
        } else if (c.blocks == -1) {
          // The previous one at its bottom, the caret on its last line.
          EXPECT_TRUE(ShowsLastLine());
          EXPECT_EQ(CaretLine(), LineCount() - 1);
        }
        if (view == View::text && c.blocks != 0) {
          EXPECT_EQ(Text(IDC_DISPLAY), bytes.substr(50000 + 1000 * c.blocks, 1000));
        }
      });
    }
  }
  script.Then([&] { Close(); });
  script.Run(viewer, std::chrono::seconds(120));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerScrollTest, PastTheFilesStartAndEndNothingChanges) {
  script.Then([&] {
    OpenLines(100);  // 1000 bytes
    SetJump(300);
    Click(IDC_BEGINNING);
    ::SetFocus(Box());
    Wheel(Box(), WHEEL_DELTA);
    PostKey(Box(), VK_UP);
    PostKey(Box(), VK_PRIOR);
  });
  script.Then([&] {
    ExpectBlock(NumberedLines(30), 300);
    // The file's last block, down to its end and on.
    GoTo(1000);
    ::SetFocus(Box());
    for (int k = 0; k < 4; ++k) Wheel(Box(), -WHEEL_DELTA);
    const LRESULT last = ::SendMessageW(Box(), EM_LINEINDEX, LineCount() - 1, 0);
    ::SendMessageW(Box(), EM_SETSEL, last, last);
    PostKey(Box(), VK_NEXT);
    PostKey(Box(), VK_DOWN);
  });
  script.Then([&] {
    ExpectBlock(NumberedLines(100).substr(700), 1000);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerScrollTest, CtrlHomeAndCtrlEndGoToTheFilesBeginningAndEnd) {
  std::string bytes;
  script.Then([&] {
    bytes = OpenLines(10000);
    SetJump(1000);
  });
  for (View view : {View::text, View::wrap, View::hex}) {
    script.Then([&, view] {
      Choose(view);
      GoTo(51000);
      ::SetFocus(Box());
      HoldKey(VK_CONTROL, VK_LCONTROL, true);
      PostKey(Box(), VK_END);
    });
    script.Then([&, view] {
      SCOPED_TRACE(NameOf(view));
      EXPECT_EQ(Position(), 100000u);
      if (view == View::text) {
        EXPECT_EQ(Text(IDC_DISPLAY), bytes.substr(99000));
      }
      // The caret at the block's end, in view.
      EXPECT_EQ(Selection(), static_cast<DWORD>(::GetWindowTextLengthW(Box())));
      EXPECT_TRUE(ShowsLastLine());
      EXPECT_EQ(Bar().nPos + static_cast<int>(Bar().nPage) - 1, Bar().nMax);
      PostKey(Box(), VK_HOME);
    });
    script.Then([&, view] {
      SCOPED_TRACE(NameOf(view));
      HoldKey(VK_CONTROL, VK_LCONTROL, false);
      EXPECT_EQ(Position(), 1000u);
      if (view == View::text) {
        EXPECT_EQ(Text(IDC_DISPLAY), bytes.substr(0, 1000));
      }
      EXPECT_EQ(Selection(), 0u);
      EXPECT_EQ(TopLine(), 0);
      EXPECT_EQ(Bar().nPos, 0);
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
