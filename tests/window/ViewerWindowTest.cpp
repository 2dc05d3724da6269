// The viewer as a window to live in: resized and maximized with its controls
// anchored, reached by keyboard through a letter on every label and button,
// and its caption naming the open file.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

RECT PlaceOf(HWND control) {
  RECT place{};
  ::GetWindowRect(control, &place);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return {client.right, client.bottom};
}

SIZE WindowSize(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return {place.right - place.left, place.bottom - place.top};
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// How a control follows the window's right and bottom edges.
enum Follows { stays, right, down, rightAndDown, grows, growsRightMovesDown };

const std::map<int, Follows> kFollowing = {
    {IDC_PATH, stays},
    {IDC_BROWSE, stays},
    {IDC_JUMP, stays},
    {IDC_SET, stays},
    {IDC_JUMPTO, stays},
    {IDC_GO, stays},
    {IDC_DISPLAY, grows},
    {IDC_FILESIZE_LABEL, right},
    {IDC_FILESIZE, right},
    {IDC_POSITION_LABEL, right},
    {IDC_POSITION, right},
    {IDC_HEX, right},
    {IDC_WRAP, right},
    {IDC_ENCODING, right},
    {IDC_BEGINNING, down},
    {IDC_BACK, down},
    {IDOK, down},
    {IDC_END, down},
    {IDC_JOIN, down},
    {IDC_SPLIT, down},
    {IDCANCEL, rightAndDown},
    {IDC_STATUS, growsRightMovesDown},
};

RECT Expected(RECT r, Follows follows, LONG dx, LONG dy) {
  switch (follows) {
    case stays:
      break;
    case right:
      ::OffsetRect(&r, dx, 0);
      break;
    case down:
      ::OffsetRect(&r, 0, dy);
      break;
    case rightAndDown:
      ::OffsetRect(&r, dx, dy);
      break;
    case grows:
      r.right += dx;
      r.bottom += dy;
      break;
    case growsRightMovesDown:
      ::OffsetRect(&r, 0, dy);
      r.right += dx;
      break;
  }
  return r;
}

class ViewerWindowTest : public ViewerTest {
 protected:
  std::map<int, RECT> Places() const {
    std::map<int, RECT> places;
    for (const auto& [id, follows] : kFollowing) places[id] = PlaceOf(Item(id));
    return places;
  }

  // Every control is where its anchors put it for a client area grown by
  // (dx, dy) since the places were taken.
  void ExpectFollowed(const std::map<int, RECT>& before, LONG dx, LONG dy) const {
    for (const auto& [id, follows] : kFollowing) {
      const RECT wanted = Expected(before.at(id), follows, dx, dy);
      const RECT now = PlaceOf(Item(id));
      EXPECT_TRUE(::EqualRect(&wanted, &now))
          << "control " << id << " is at " << Describe(now) << ", not " << Describe(wanted);
    }
  }

  // Drops a file on the window: the way in that names it as "..." would.
  void Drop(const std::string& path) {
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})), 0);
  }
};

// A window made larger, and one maximized: the display box takes all that
// it grew by, and comes back with the rest when it is restored.
TEST_F(ViewerWindowTest, ResizedOrMaximizedTheDisplayBoxGrowsAndTheRestKeepTheirEdges) {
  script.Then([&] {
    HWND window = viewer.m_hWnd;
    const std::map<int, RECT> opened = Places();
    const SIZE openedClient = ClientSize(window);
    const SIZE openedWindow = WindowSize(window);
    RECT openedAt{};
    ::GetWindowRect(window, &openedAt);

    ::SetWindowPos(window, nullptr, 0, 0, openedWindow.cx + 200, openedWindow.cy + 150,
                   SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ClientSize(window).cx, openedClient.cx + 200);
    EXPECT_EQ(ClientSize(window).cy, openedClient.cy + 150);
    {
      SCOPED_TRACE("made larger");
      ExpectFollowed(opened, 200, 150);
    }

    ::ShowWindow(window, SW_MAXIMIZE);
    EXPECT_TRUE(::IsZoomed(window));
    const SIZE maximized = ClientSize(window);
    // The test screen is 1280 x 1024, well over the window's opening size.
    EXPECT_GT(maximized.cx, openedClient.cx + 200);
    EXPECT_GT(maximized.cy, openedClient.cy + 150);
    {
      SCOPED_TRACE("maximized");
      ExpectFollowed(opened, maximized.cx - openedClient.cx, maximized.cy - openedClient.cy);
    }
    // The display box reaches as far to the right and bottom edges as it did.
    const RECT box = PlaceOf(Item(IDC_DISPLAY));
    EXPECT_EQ(maximized.cx - box.right, openedClient.cx - opened.at(IDC_DISPLAY).right);
    EXPECT_EQ(maximized.cy - box.bottom, openedClient.cy - opened.at(IDC_DISPLAY).bottom);
    // "Wrap" makes the box again, in the place it has now.
    Click(IDC_WRAP);
    {
      SCOPED_TRACE("maximized and wrapped");
      ExpectFollowed(opened, maximized.cx - openedClient.cx, maximized.cy - openedClient.cy);
    }

    ::ShowWindow(window, SW_RESTORE);
    ::SetWindowPos(window, nullptr, openedAt.left, openedAt.top, openedWindow.cx, openedWindow.cy,
                   SWP_NOZORDER);
    {
      SCOPED_TRACE("restored, still wrapped");
      ExpectFollowed(opened, 0, 0);
    }
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerWindowTest, CannotBeMadeSmallerThanItOpens) {
  script.Then([&] {
    HWND window = viewer.m_hWnd;
    const SIZE opened = WindowSize(window);
    const std::map<int, RECT> places = Places();
    MINMAXINFO limits{};
    viewer.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, opened.cx);
    EXPECT_EQ(limits.ptMinTrackSize.y, opened.cy);

    ::SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(window).cx, opened.cx);
    EXPECT_EQ(WindowSize(window).cy, opened.cy);
    ExpectFollowed(places, 0, 0);
    Close();
  });
  script.Run(viewer);
}

// The letter a text gives Alt (upper case), or 0 when it has none.
char LetterOf(const std::string& text) {
  const size_t mark = text.find('&');
  if (mark == std::string::npos || mark + 1 >= text.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[mark + 1])));
}

// The letters of every label and button and of the menu bar's titles: each
// one once in the window, and only "..." and the readouts (which show what
// the program fills in) without.
TEST_F(ViewerWindowTest, EveryLabelButtonAndMenuTitleHasALetterOfItsOwn) {
  std::map<char, std::string> owners;
  std::vector<std::string> titles;
  script.Then([&] {
    for (HWND child = ::GetWindow(viewer.m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const std::string klass = ClassOf(child);
      const LONG style = ::GetWindowLongA(child, GWL_STYLE);
      const bool readout = klass == "Static" && (style & SS_NOPREFIX);
      if ((klass != "Button" && klass != "Static") || readout) continue;
      const std::string text = TextOf(child);
      if (text == "...") {
        EXPECT_EQ(text.find('&'), std::string::npos);
        continue;
      }
      const char letter = LetterOf(text);
      ASSERT_NE(letter, 0) << '"' << text << "\" has no letter";
      EXPECT_TRUE(owners.emplace(letter, text).second)
          << letter << " is both \"" << owners[letter] << "\" and \"" << text << '"';
    }
    HMENU bar = ::GetMenu(viewer.m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
      char title[64] = {};
      ::GetMenuStringA(bar, i, title, sizeof title, MF_BYPOSITION);
      titles.push_back(title);
      const char letter = LetterOf(title);
      EXPECT_TRUE(owners.emplace(letter, title).second)
          << letter << " is both \"" << owners[letter] << "\" and \"" << title << '"';
    }
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Search", "&Help"}));
  EXPECT_EQ(owners.size(), 22u);
}

// Alt with a label's letter moves to the box it names, from wherever the focus is.
struct LabelKey {
  char letter;
  int box;
};

const LabelKey kLabelKeys[] = {
    {'L', IDC_PATH},     {'J', IDC_JUMP},     {'U', IDC_JUMPTO},
    {'Z', IDC_FILESIZE}, {'C', IDC_POSITION}, {'R', IDC_LINE},
};

TEST_F(ViewerWindowTest, AltAndALabelsLetterMovesToItsBox) {
  for (const LabelKey& key : kLabelKeys) {
    script.Then([&, key] {
      ::SetFocus(Item(IDC_DISPLAY));
      PostAltKey(::GetFocus(), key.letter);
    });
    script.Then(
        [&, key] { EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), key.box) << "Alt+" << key.letter; });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Alt with a button's letter does what a click on the button does, here
// from the display box, where plain letters are typed. Each case starts from
// a 10000-byte file shown from its first block, then clicks a button first
// or types into a box, when it names one.
struct ButtonKey {
  char letter;
  int button;
  int clickFirst;
  int typeInto;
  const char* typed;
};

const ButtonKey kButtonKeys[] = {
    {'N', IDOK, 0, 0, nullptr},           {'B', IDC_BACK, IDOK, 0, nullptr},
    {'D', IDC_END, 0, 0, nullptr},        {'I', IDC_BEGINNING, IDC_END, 0, nullptr},
    {'G', IDC_GO, 0, IDC_JUMPTO, "5000"}, {'E', IDC_HEX, 0, 0, nullptr},
    {'W', IDC_WRAP, 0, 0, nullptr},
};

void PrintTo(const ButtonKey& key, std::ostream* out) { *out << "Alt+" << key.letter; }

class ViewerButtonKeyTest : public ViewerWindowTest,
                            public ::testing::WithParamInterface<ButtonKey> {
 protected:
  void SetUp() override {
    ViewerWindowTest::SetUp();
    WriteBytes(m_path, std::string(10000, 'x'));
  }
  void GetReady() {
    const ButtonKey& key = GetParam();
    Open(m_path);
    if (key.clickFirst != 0) Click(key.clickFirst);
    if (key.typeInto != 0) Type(key.typeInto, key.typed);
  }

 private:
  const std::string m_path = dir.File("ten-thousand.txt");
};

TEST_P(ViewerButtonKeyTest, DoesWhatAClickDoes) {
  const ButtonKey& key = GetParam();
  ViewerFields clicked, pressed, before;
  UINT checkedByClick = 0, checkedByKey = 0;
  script.Then([&] {
    GetReady();
    before = Fields();
    Click(key.button);
    clicked = Fields();
    checkedByClick = ::IsDlgButtonChecked(viewer.m_hWnd, key.button);
    if (checkedByClick == BST_CHECKED) Click(key.button);

    GetReady();
    ::SetFocus(Item(IDC_DISPLAY));
    PostAltKey(::GetFocus(), key.letter);
  });
  script.Then([&] {
    pressed = Fields();
    checkedByKey = ::IsDlgButtonChecked(viewer.m_hWnd, key.button);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(pressed, clicked);
  EXPECT_EQ(checkedByKey, checkedByClick);
  // The click changed something, so the comparison means something.
  EXPECT_TRUE(!(clicked == before) || checkedByClick == BST_CHECKED);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Letters, ViewerButtonKeyTest, ::testing::ValuesIn(kButtonKeys),
                         [](const auto& info) { return std::string(1, info.param.letter); });

// The buttons that open a box or a dialog, and Exit; and "..." by Ctrl+O.
TEST_F(ViewerWindowTest, AltTPOAndXSetSplitJoinAndExitAndCtrlOBrowses) {
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    boxes.AnswerNext([&](const CaughtBox& box) {
      seen.push_back(box.caption + ": " + box.text);
      BoxCatcher::Press(box.hWnd, IDOK);
    });
  }
  for (int i = 0; i < 2; ++i) {
    boxes.AnswerNext([&](const CaughtBox& box) {
      seen.push_back(box.caption);
      BoxCatcher::Press(box.hWnd, IDCANCEL);
    });
  }
  script.Then([&] {
    Type(IDC_JUMP, "0");
    ::SetFocus(Item(IDC_JUMP));
    PostAltKey(::GetFocus(), 'T');
  });
  script.Then([&] {
    ::SetFocus(Item(IDC_JUMP));
    PostAltKey(::GetFocus(), 'P');
  });
  script.Then([&] { PostAltKey(::GetFocus(), 'O'); });
  script.Then([&] {
    ::SetFocus(Item(IDC_JUMP));
    HoldKey(VK_CONTROL, VK_LCONTROL, true);
    PostKey(::GetFocus(), 'O');
  });
  script.Then([&] {
    HoldKey(VK_CONTROL, VK_LCONTROL, false);
    PostAltKey(::GetFocus(), 'X');
  });
  EXPECT_EQ(script.Run(viewer), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "viewer_tests: Please specify a range from 1 to 9999 when setting the jump.",
                      "viewer_tests: Please select a file to split before attempting to split it.",
                      "Join Files", "Open"}));
}

// The caption names the file shown, by its name alone, in any script.
TEST_F(ViewerWindowTest, TheCaptionNamesTheOpenFile) {
  const std::string plain = dir.File("notes.txt");
  const std::string cyrillic = dir.File(u8"\u043e\u0442\u0447\u0451\u0442.txt");
  WriteBytes(plain, "plain");
  WriteBytes(cyrillic, "cyrillic");
  std::vector<std::string> captions;
  script.Then([&] {
    captions.push_back(TextOf(viewer.m_hWnd));
    Drop(plain);
    captions.push_back(TextOf(viewer.m_hWnd));
    Drop(cyrillic);
    captions.push_back(TextOf(viewer.m_hWnd));
    // A name that cannot be opened leaves no file open.
    Drop(dir.File("missing.txt"));
    captions.push_back(TextOf(viewer.m_hWnd));
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Plankview V2.0", "notes.txt - Plankview V2.0",
                                      u8"\u043e\u0442\u0447\u0451\u0442.txt - Plankview V2.0",
                                      "Plankview V2.0"}));
}

TEST_F(ViewerWindowTest, TheCaptionNamesAFileOpenedAtStart) {
  const std::string path = dir.File("started.log");
  WriteBytes(path, "started");
  viewer.OpenAtStart(path);
  std::string caption;
  script.Then([] {});
  script.Then([&] {
    caption = TextOf(viewer.m_hWnd);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(caption, "started.log - Plankview V2.0");
}

}  // namespace
