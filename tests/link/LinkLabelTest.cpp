// The link label in a real dialog: its set-up (address, caption, size, font,
// tooltip), its colours through the parent's colour message, hover with the
// capture, the cursor, clicks that open or fail, and the keyboard: a label
// that is a tab stop, its focus rectangle, and Enter or Space opening it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CDataExchange.h"
#include "CDialog.h"
#include "CLinkLabel.h"
#include "LinkRigs.h"
#include "LinkTestIds.h"
#include "WindowHarness.h"

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 238);
constexpr COLORREF kVisitedColour = RGB(85, 26, 139);

class LinkTestDlg : public CDialog {
 public:
  LinkTestDlg() : CDialog(IDD_LINK_TEST) {
    // Before set-up: only kept, then used by it.
    empty.SetURL("plankview-test:from-url");
    middle.SetUnderline(FALSE);
  }

  CLinkLabel caption, empty, left, centre, right, wide, middle, keys;
  int m_parentClicks = 0;  // clicks of the caption label that reached this map

 protected:
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        Map::Command<&LinkTestDlg::OnCaptionClicked>(IDC_LT_CAPTION, STN_CLICKED),
    };
    static const MessageMap map(CDialog::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_LT_CAPTION, caption);
    DDX_Control(pDX, IDC_LT_EMPTY, empty);
    DDX_Control(pDX, IDC_LT_LEFT, left);
    DDX_Control(pDX, IDC_LT_CENTRE, centre);
    DDX_Control(pDX, IDC_LT_RIGHT, right);
    DDX_Control(pDX, IDC_LT_WIDE, wide);
    DDX_Control(pDX, IDC_LT_MIDDLE, middle);
    DDX_Control(pDX, IDC_LT_KEYS, keys);
  }

 private:
  void OnCaptionClicked() { ++m_parentClicks; }
};

class LinkLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // A real mouse over a label would move it into its hover state.
    ::SetCursorPos(0, 0);
  }

  // The label's place in the dialog's client area.
  RECT Place(const CLinkLabel& label) const {
    RECT rect{};
    ::GetWindowRect(label.m_hWnd, &rect);
    ::MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // A template rectangle (x, y, width, height in dialog units) in pixels.
  RECT TemplatePlace(int x, int y, int width, int height) const {
    RECT rect{x, y, x + width, y + height};
    ::MapDialogRect(dialog.m_hWnd, &rect);
    return rect;
  }
  // The caption's size in the label's own font.
  SIZE TextSize(const CLinkLabel& label) const {
    HDC dc = ::GetDC(label.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(label.SendMessage(WM_GETFONT)));
    const std::string text = TextOf(label.m_hWnd);
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(label.m_hWnd, dc);
    return size;
  }
  LOGFONTA FontOf(const CLinkLabel& label) const {
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(label.SendMessage(WM_GETFONT)), sizeof font, &font);
    return font;
  }

  // What the dialog answers the label's colour message with.
  struct Colours {
    COLORREF text;
    int background;
    HBRUSH brush;
  };
  Colours ColoursOf(const CLinkLabel& label) const {
    HDC dc = ::CreateCompatibleDC(nullptr);
    const LRESULT brush = dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(label.m_hWnd));
    Colours colours{::GetTextColor(dc), ::GetBkMode(dc), reinterpret_cast<HBRUSH>(brush)};
    ::DeleteDC(dc);
    return colours;
  }

  std::string ToolText(const CLinkLabel& label) const { return ToolTipTextOf(label.m_hWnd, 1); }

  // How many pixels of the label, as drawn now, are of this colour.
  int PixelsOf(const CLinkLabel& label, COLORREF colour) const {
    const RECT client = label.GetClientRect();
    HDC dc = ::GetDC(label.m_hWnd);
    int count = 0;
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) count += ::GetPixel(dc, x, y) == colour;
    }
    ::ReleaseDC(label.m_hWnd, dc);
    return count;
  }

  // The label's pixels as they are on screen once it has painted.
  struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // row by row

    bool OnBorder(int i) const {
      const int x = i % width, y = i / width;
      return x == 0 || y == 0 || x == width - 1 || y == height - 1;
    }
  };
  Picture PictureOf(const CLinkLabel& label) const {
    ::UpdateWindow(label.m_hWnd);
    Picture picture;
    const RECT client = label.GetClientRect();
    picture.width = client.right;
    picture.height = client.bottom;
    HDC window = ::GetDC(label.m_hWnd);
    HDC memory = ::CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* first = static_cast<const COLORREF*>(bits);
    picture.pixels.assign(first, first + picture.width * picture.height);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(label.m_hWnd, window);
    return picture;
  }
  // How many pixels differ between two pictures of the label, on its border or inside it.
  struct Changes {
    int border = 0, inside = 0;
  };
  static Changes ChangesBetween(const Picture& a, const Picture& b) {
    Changes changes;
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
      if (a.pixels[i] == b.pixels[i]) continue;
      ++(a.OnBorder(static_cast<int>(i)) ? changes.border : changes.inside);
    }
    return changes;
  }
  // The dialog's OK button, focused, and Tab pressed on it.
  void TabFromOK() const {
    HWND ok = dialog.GetDlgItem(IDOK);
    dialog.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
    PostKey(ok, VK_TAB);
  }

  void MouseMove(const CLinkLabel& label, int x, int y) const {
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }
  // A click as the mouse gives it, through the dialog's loop.
  void Click(const CLinkLabel& label) const {
    ::PostMessageA(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::PostMessageA(label.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }

  LinkTestDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(LinkLabelTest, TakesItsAddressFromItsCaptionOrShowsTheAddressItWasGiven) {
  script.Then([&] {
    EXPECT_EQ(dialog.caption.GetURL(), "plankview-test:caption");
    EXPECT_EQ(TextOf(dialog.caption.m_hWnd), "plankview-test:caption");
    EXPECT_EQ(ToolText(dialog.caption), "plankview-test:caption");
    EXPECT_EQ(TextOf(dialog.empty.m_hWnd), "plankview-test:from-url");
    EXPECT_EQ(ToolText(dialog.empty), "plankview-test:from-url");
    // Clicks are reported, and the font is the dialog's, underlined unless told otherwise.
    const LONG style = ::GetWindowLongA(dialog.caption.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & SS_NOTIFY);
    LOGFONTA dialogFont{};
    ::GetObjectA(reinterpret_cast<HFONT>(dialog.SendMessage(WM_GETFONT)), sizeof dialogFont,
                 &dialogFont);
    const LOGFONTA font = FontOf(dialog.caption);
    EXPECT_STREQ(font.lfFaceName, dialogFont.lfFaceName);
    EXPECT_EQ(font.lfHeight, dialogFont.lfHeight);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_FALSE(FontOf(dialog.middle).lfUnderline);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, SizesItselfToItsCaptionKeepingTheEdgeOrCentreOfItsAlignment) {
  script.Then([&] {
    struct Case {
      const char* name;
      const CLinkLabel& label;
      RECT before;
    };
    const Case cases[] = {
        {"left", dialog.left, TemplatePlace(10, 34, 100, 10)},
        {"centre", dialog.centre, TemplatePlace(10, 48, 101, 10)},
        {"right", dialog.right, TemplatePlace(10, 62, 100, 10)},
        {"wider than its control", dialog.wide, TemplatePlace(10, 76, 20, 6)},
        {"vertically centred", dialog.middle, TemplatePlace(10, 90, 100, 30)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const SIZE text = TextSize(c.label);
      const RECT now = Place(c.label);
      const RECT& was = c.before;
      const DWORD style = c.label.GetStyle();
      // A centred label loses half the spare room on each side, each half cut
      // toward zero, so an odd spare pixel stays.
      if (style & SS_CENTER) {
        const LONG d = (was.right - was.left - text.cx) / 2;
        EXPECT_EQ(now.left, was.left + d);
        EXPECT_EQ(now.right, was.right - d);
      } else if (style & SS_RIGHT) {
        EXPECT_EQ(now.right, was.right);
        EXPECT_EQ(now.left, was.right - text.cx);
      } else {
        EXPECT_EQ(now.left, was.left);
        EXPECT_EQ(now.right, was.left + text.cx);
      }
      if (style & SS_CENTERIMAGE) {
        const LONG d = (was.bottom - was.top - text.cy) / 2;
        EXPECT_EQ(now.top, was.top + d);
        EXPECT_EQ(now.bottom, was.bottom - d);
      } else {
        EXPECT_EQ(now.top, was.top);
        EXPECT_EQ(now.bottom, was.top + text.cy);
      }
    }
    // The wide one grew past its control's width.
    EXPECT_GT(Place(dialog.wide).right, TemplatePlace(10, 76, 20, 6).right);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, SetURLChangesTheTooltipAndKeepsTheCaption) {
  script.Then([&] {
    dialog.left.SetURL("plankview-test:somewhere-else");
    EXPECT_EQ(TextOf(dialog.left.m_hWnd), "Left");
    EXPECT_EQ(ToolText(dialog.left), "plankview-test:somewhere-else");
    EXPECT_EQ(Place(dialog.left).right - Place(dialog.left).left, TextSize(dialog.left).cx);
    dialog.left.SetUnderline(FALSE);
    EXPECT_FALSE(FontOf(dialog.left).lfUnderline);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, TextColourFollowsLinkHoverAndVisitedOverATransparentBackground) {
  script.Then([&] {
    const CLinkLabel& label = dialog.caption;
    const RECT client = label.GetClientRect();
    const auto expectColour = [&](COLORREF colour) {
      const Colours got = ColoursOf(label);
      EXPECT_EQ(got.text, colour);
      EXPECT_EQ(got.background, TRANSPARENT);
      EXPECT_EQ(got.brush, ::GetStockObject(NULL_BRUSH));
    };
    {
      SCOPED_TRACE("link");
      expectColour(kLinkColour);
    }
    {
      SCOPED_TRACE("hover, visited or not");
      MouseMove(label, 1, 1);
      EXPECT_EQ(::GetCapture(), label.m_hWnd);
      expectColour(::GetSysColor(COLOR_HIGHLIGHT));
      dialog.caption.SetVisited(TRUE);
      expectColour(::GetSysColor(COLOR_HIGHLIGHT));
      MouseMove(label, client.right - 1, client.bottom - 1);  // still inside
      EXPECT_EQ(::GetCapture(), label.m_hWnd);
    }
    {
      SCOPED_TRACE("visited, after the mouse left over the right edge");
      MouseMove(label, client.right, 1);
      EXPECT_EQ(::GetCapture(), nullptr);
      expectColour(kVisitedColour);
    }
    {
      SCOPED_TRACE("left over the bottom edge");
      MouseMove(label, 1, 1);
      MouseMove(label, 1, client.bottom);
      EXPECT_EQ(::GetCapture(), nullptr);
      expectColour(kVisitedColour);
    }
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, TheTooltipLearnsOfTheMouseThroughTheDialogsLoop) {
  // The tool does not watch the label itself: only the relay from the loop's
  // walk to the label's PreTranslateMessage can bring it up.
  HWND tip = nullptr;
  script.Then([&] {
    tip = ToolTipOf(dialog.caption.m_hWnd, 1);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(::IsWindowVisible(tip));
    RECT place{};
    ::GetWindowRect(dialog.caption.m_hWnd, &place);
    ::SetCursorPos(place.left + 3, place.top + 3);
  });
  script.Until([&] { return tip != nullptr && ::IsWindowVisible(tip); });
  script.Then([&] {
    ::SetCursorPos(0, 0);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog, std::chrono::seconds(10));
}

TEST_F(LinkLabelTest, WithoutAHandCursorLeavesTheCursorAsItWas) {
  // The help viewer in this Windows folder, if any, and its hand.
  char folder[MAX_PATH] = {};
  ::GetWindowsDirectoryA(folder, MAX_PATH);
  HMODULE viewer = ::LoadLibraryExA((std::string(folder) + "\\winhlp32.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
  const bool hasHand = viewer != nullptr && ::LoadCursorA(viewer, MAKEINTRESOURCEA(106));
  if (viewer != nullptr) ::FreeLibrary(viewer);

  script.Then([&] {
    HCURSOR before = ::LoadCursorW(nullptr, IDC_CROSS);
    ::SetCursor(before);
    const LRESULT taken =
        dialog.caption.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.caption.m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(taken != 0, hasHand);
    if (hasHand) {
      EXPECT_NE(::GetCursor(), before);
    } else {
      EXPECT_EQ(::GetCursor(), before);
    }
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, AClickOpensTheAddressAndMakesTheLabelVisited) {
  Beeps beeps;
  Recorder recorder;
  BrowserClass browser((recorder.Start() + " \"%1\"").c_str());
  script.Then([&] { Click(dialog.caption); });
  script.Then([&] {
    EXPECT_EQ(recorder.Recorded(), recorder.Start() + "  plankview-test:caption");
    EXPECT_TRUE(dialog.caption.GetVisited());
    EXPECT_EQ(ColoursOf(dialog.caption).text, kVisitedColour);
    // The label took its click: the dialog's own map never saw it.
    EXPECT_EQ(dialog.m_parentClicks, 0);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(beeps.Types().empty());
}

TEST_F(LinkLabelTest, AFailedOpenBeepsShowsTheErrorAndClearsVisited) {
  BrowserClass browser("C:\\no\\such\\browser.exe %1");
  Beeps beeps;
  ASSERT_TRUE(beeps.Hooked());
  script.Then([&] {
    dialog.caption.SetVisited(TRUE);
    Click(dialog.caption);
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(beeps.Types(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(boxes.Boxes()[0].owner, dialog.m_hWnd);
    EXPECT_FALSE(dialog.caption.GetVisited());
    EXPECT_EQ(ColoursOf(dialog.caption).text, kLinkColour);
    // Still a link: a second click fails the same way.
    Click(dialog.caption);
  });
  script.Then([&] {
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, LosingTheCaptureEndsTheHoverAtOnce) {
  BrowserClass browser("C:\\no\\such\\browser.exe %1");
  const COLORREF hover = ::GetSysColor(COLOR_HIGHLIGHT);
  const CLinkLabel& label = dialog.caption;
  script.Then([&] {
    // Another window takes the capture: no move will tell the label that the
    // mouse left, so it goes back to its visited colour now, and draws it.
    dialog.caption.SetVisited(TRUE);
    MouseMove(label, 1, 1);
    ASSERT_EQ(ColoursOf(label).text, hover);
    ASSERT_GT(PixelsOf(label, hover), 0);
    ::SetCapture(dialog.m_hWnd);
    EXPECT_EQ(ColoursOf(label).text, kVisitedColour);
    EXPECT_EQ(PixelsOf(label, hover), 0);
    EXPECT_GT(PixelsOf(label, kVisitedColour), 0);
    ::ReleaseCapture();

    // Back over it, it hovers and holds the capture again; then a click fails.
    MouseMove(label, 1, 1);
    EXPECT_EQ(::GetCapture(), label.m_hWnd);
    EXPECT_EQ(ColoursOf(label).text, hover);
    Click(label);
  });
  script.Then([&] {
    // The error box took the capture: once it is gone the label shows the
    // link colour, the failed click having cleared visited.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(::GetCapture(), label.m_hWnd);
    EXPECT_EQ(ColoursOf(label).text, kLinkColour);
    EXPECT_EQ(PixelsOf(label, hover), 0);
    EXPECT_GT(PixelsOf(label, kLinkColour), 0);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, TabReachesALabelThatIsATabStopWhichShowsAFocusRectangleOnlyWhileFocused) {
  Picture before, focused;
  script.Then([&] {
    ASSERT_EQ(::GetFocus(), dialog.GetDlgItem(IDOK));
    before = PictureOf(dialog.keys);
    TabFromOK();
  });
  script.Then([&] {
    ASSERT_EQ(::GetFocus(), dialog.keys.m_hWnd);
    focused = PictureOf(dialog.keys);
    // A dotted rectangle: about every other pixel of the border, nothing inside.
    const Changes changes = ChangesBetween(before, focused);
    const int border = 2 * (focused.width + focused.height) - 4;
    EXPECT_GE(changes.border, border / 3);
    EXPECT_EQ(changes.inside, 0);
    // Painted again while focused, as when a window over it goes, it has the rectangle still.
    ::InvalidateRect(dialog.keys.m_hWnd, nullptr, TRUE);
    const Changes repainted = ChangesBetween(focused, PictureOf(dialog.keys));
    EXPECT_EQ(repainted.border + repainted.inside, 0);
    PostKey(dialog.keys.m_hWnd, VK_TAB);
  });
  script.Then([&] {
    // Round to OK again, the label as it was before, without a trace of the rectangle.
    EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(IDOK));
    const Changes after = ChangesBetween(before, PictureOf(dialog.keys));
    EXPECT_EQ(after.border + after.inside, 0);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

TEST_F(LinkLabelTest, EnterOrSpaceOnTheFocusedLabelOpensItAsAClickDoesAndEscStillCloses) {
  Beeps beeps;
  Recorder recorder;
  BrowserClass browser((recorder.Start() + " \"%1\"").c_str());
  for (UINT key : {VK_RETURN, VK_SPACE}) {
    script.Then([&] {
      recorder.Clear();
      dialog.keys.SetVisited(FALSE);
      TabFromOK();
    });
    script.Then([&, key] {
      ASSERT_EQ(::GetFocus(), dialog.keys.m_hWnd);
      PostKey(dialog.keys.m_hWnd, key);
    });
    script.Then([&, key] {
      SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
      EXPECT_EQ(recorder.Recorded(), recorder.Start() + "  plankview-test:keys");
      EXPECT_TRUE(dialog.keys.GetVisited());
      EXPECT_EQ(ColoursOf(dialog.keys).text, kVisitedColour);
      EXPECT_EQ(::GetFocus(), dialog.keys.m_hWnd);
    });
  }
  // Enter went to the label, not to the default button: the dialog is still
  // open, and Esc closes it from the label.
  script.Then([&] { PostKey(dialog.keys.m_hWnd, VK_ESCAPE); });
  EXPECT_EQ(script.Run(dialog), IDCANCEL);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(beeps.Types().empty());
}

TEST_F(LinkLabelTest, AFailedOpenByTheKeyboardBeepsShowsTheErrorAndClearsVisited) {
  BrowserClass browser("C:\\no\\such\\browser.exe %1");
  Beeps beeps;
  ASSERT_TRUE(beeps.Hooked());
  script.Then([&] {
    dialog.keys.SetVisited(TRUE);
    TabFromOK();
  });
  script.Then([&] {
    ASSERT_EQ(::GetFocus(), dialog.keys.m_hWnd);
    PostKey(dialog.keys.m_hWnd, VK_RETURN);
  });
  script.Then([&] {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(beeps.Types(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_FALSE(dialog.keys.GetVisited());
    EXPECT_EQ(ColoursOf(dialog.keys).text, kLinkColour);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
}

}  // namespace
