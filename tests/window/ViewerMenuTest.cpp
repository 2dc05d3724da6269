// The viewer's menu bar: every command with its shortcut, each item doing
// what its button or key does, and Hex and Wrap checked as their boxes are.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

const std::string kHaystack = "..Needle..needle...NEEDLE.";

// What a user sees after a command: the boxes it opened, the fields, the two
// check boxes with their menu items, and the display box's selection.
struct Seen {
  std::vector<std::string> boxes;
  ViewerFields fields;
  bool hex, wrap, hexItem, wrapItem;
  DWORD selectionStart, selectionEnd;
  bool operator==(const Seen& o) const {
    return boxes == o.boxes && fields == o.fields && hex == o.hex && wrap == o.wrap &&
           hexItem == o.hexItem && wrapItem == o.wrapItem && selectionStart == o.selectionStart &&
           selectionEnd == o.selectionEnd;
  }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << "{boxes";
  for (const std::string& box : s.boxes) out << " [" << box << "]";
  return out << ", " << s.fields << ", hex " << s.hex << "/" << s.hexItem << ", wrap " << s.wrap
             << "/" << s.wrapItem << ", selection " << s.selectionStart << "-" << s.selectionEnd
             << "}";
}

class ViewerMenuTest : public ViewerTest {
 protected:
  bool Checked(int box) const { return ::IsDlgButtonChecked(viewer.m_hWnd, box) == BST_CHECKED; }
  bool ItemChecked(const char* title, const char* item) const {
    return (::GetMenuState(::GetMenu(viewer.m_hWnd), MenuItem(title, item), MF_BYCOMMAND) &
            MF_CHECKED) != 0;
  }
  Seen Look(size_t boxesFrom) const {
    Seen seen{};
    for (size_t i = boxesFrom; i < boxes.Boxes().size(); ++i) {
      seen.boxes.push_back(boxes.Boxes()[i].caption + ": " + boxes.Boxes()[i].text);
    }
    seen.boxes.insert(seen.boxes.end(), opened.begin(), opened.end());
    seen.fields = Fields();
    seen.hex = Checked(IDC_HEX);
    seen.wrap = Checked(IDC_WRAP);
    seen.hexItem = ItemChecked("&View", "&Hex");
    seen.wrapItem = ItemChecked("&View", "&Wrap");
    ::SendMessageA(Item(IDC_DISPLAY), EM_GETSEL, reinterpret_cast<WPARAM>(&seen.selectionStart),
                   reinterpret_cast<LPARAM>(&seen.selectionEnd));
    return seen;
  }

  // The program's own dialog open over the viewer, or null.
  HWND OwnDialog() const {
    return FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ClassOf(window) == "#32770" &&
             ::GetWindow(window, GW_OWNER) == viewer.m_hWnd &&
             CWnd::FromHandlePermanent(window) != nullptr;
    });
  }

  // Looks for the haystack's needle, down, through the Find dialog.
  void FindDown() {
    RunSoon([this] {
      HWND dialog = OwnDialog();
      ASSERT_NE(dialog, nullptr) << "no Find dialog";
      CWnd::SetTextOf(::GetDlgItem(dialog, IDC_FIND_TEXT), "needle");
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    viewer.SendMessage(WM_COMMAND, ID_FIND);
  }

  // The program's own dialog that the next command opens is closed with
  // Cancel, its caption noted (the box catcher leaves those alone).
  void CancelOwnDialog() {
    RunSoon([this] {
      HWND dialog = OwnDialog();
      opened.push_back(dialog != nullptr ? TextOf(dialog) : "(none)");
      if (dialog != nullptr) ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }

  std::vector<std::string> opened;
  const std::string path = dir.File("haystack.txt");
};

// Each item against its button, key or system-menu entry, from the same
// start: the haystack shown with a jump of 4, and for the repeated Find the
// dialog's search done as often as given. A box or dialog it opens is
// answered with Cancel.
enum class Opens { nothing, platformDialog, ownDialog };

struct MenuCase {
  const char* name;
  const char* title;
  const char* item;
  void (*likeIt)(HWND viewer);
  int findsFirst;
  Opens opens;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

void HoldCtrl(bool down) { HoldKey(VK_CONTROL, VK_LCONTROL, down); }
void HoldShift(bool down) { HoldKey(VK_SHIFT, VK_LSHIFT, down); }

const MenuCase kItems[] = {
    {"Open", "&File", "&Open...\tCtrl+O",
     [](HWND) {
       HoldCtrl(true);
       PostKey(::GetFocus(), 'O');
     },
     0, Opens::platformDialog},
    {"JoinFiles", "&File", "&Join Files...",
     [](HWND v) { ::SendMessageA(::GetDlgItem(v, IDC_JOIN), BM_CLICK, 0, 0); }, 0,
     Opens::platformDialog},
    {"SplitFile", "&File", "&Split File...",
     [](HWND v) { ::SendMessageA(::GetDlgItem(v, IDC_SPLIT), BM_CLICK, 0, 0); }, 0,
     Opens::ownDialog},
    {"Hex", "&View", "&Hex",
     [](HWND v) { ::SendMessageA(::GetDlgItem(v, IDC_HEX), BM_CLICK, 0, 0); }, 0, Opens::nothing},
    {"Wrap", "&View", "&Wrap",
     [](HWND v) { ::SendMessageA(::GetDlgItem(v, IDC_WRAP), BM_CLICK, 0, 0); }, 0, Opens::nothing},
    {"Find", "&Search", "&Find...\tCtrl+F",
     [](HWND) {
       HoldCtrl(true);
       PostKey(::GetFocus(), 'F');
     },
     0, Opens::ownDialog},
    {"FindNext", "&Search", "Find &Next\tF3", [](HWND) { PostKey(::GetFocus(), VK_F3); }, 1,
     Opens::nothing},
    {"FindPrevious", "&Search", "Find &Previous\tShift+F3",
     [](HWND) {
       HoldShift(true);
       PostKey(::GetFocus(), VK_F3);
     },
     2, Opens::nothing},
    {"About", "&Help", "&About Plankview...",
     [](HWND v) { ::PostMessageA(v, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }, 0, Opens::ownDialog},
};

class ViewerMenuItemTest : public ViewerMenuTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void GetReady() {
    const MenuCase& c = GetParam();
    SetJump(4);
    Open(path);
    ::SendMessageA(Item(IDC_DISPLAY), EM_SETSEL, 0, 0);
    for (int i = 0; i < c.findsFirst; ++i) FindDown();
    if (c.opens == Opens::platformDialog) {
      boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDCANCEL); });
    } else if (c.opens == Opens::ownDialog) {
      CancelOwnDialog();
    }
    ::SetFocus(Item(IDOK));
    start = boxes.Boxes().size();
    opened.clear();
  }

  // The box or dialog the command opened has been answered and is gone.
  bool Answered() const {
    switch (GetParam().opens) {
      case Opens::nothing:
        break;
      case Opens::platformDialog:
        return boxes.Boxes().size() > start && !::IsWindow(boxes.Boxes().back().hWnd);
      case Opens::ownDialog:
        return !opened.empty() && OwnDialog() == nullptr;
    }
    return true;
  }

  size_t start = 0;
};

TEST_P(ViewerMenuItemTest, DoesWhatItsButtonOrKeyDoes) {
  const MenuCase& c = GetParam();
  WriteBytes(path, kHaystack);
  Seen before, byTheOther, byTheMenu;
  script.Then([&] {
    GetReady();
    before = Look(start);
    c.likeIt(viewer.m_hWnd);
  });
  script.Until([&] { return Answered(); });
  script.Then([&] {
    HoldCtrl(false);
    HoldShift(false);
    byTheOther = Look(start);
    // Back to the start: the boxes as they opened.
    if (Checked(IDC_HEX)) Click(IDC_HEX);
    if (Checked(IDC_WRAP)) Click(IDC_WRAP);
    GetReady();
    ChooseMenuItem(c.title, c.item);
  });
  script.Until([&] { return Answered(); });
  script.Then([&] {
    byTheMenu = Look(start);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(byTheMenu, byTheOther);
  // The command did something, so the comparison means something.
  EXPECT_FALSE(byTheOther == before);
}

INSTANTIATE_TEST_SUITE_P(Items, ViewerMenuItemTest, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar as a user reads it: each title's items, with their letters and shortcuts.
TEST_F(ViewerMenuTest, ListsEveryCommandWithItsShortcut) {
  std::vector<std::pair<std::string, std::vector<std::string>>> bar;
  script.Then([&] {
    HMENU menu = ::GetMenu(viewer.m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      char text[128] = {};
      ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      bar.push_back({text, {}});
      HMENU popup = ::GetSubMenu(menu, i);
      for (int j = 0; j < ::GetMenuItemCount(popup); ++j) {
        char item[128] = {};
        const bool separator = (::GetMenuState(popup, j, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        ::GetMenuStringA(popup, j, item, sizeof item, MF_BYPOSITION);
        bar.back().second.push_back(separator ? "-" : item);
      }
    }
    Close();
  });
  script.Run(viewer);
  using Title = std::pair<std::string, std::vector<std::string>>;
  EXPECT_EQ(bar,
            (std::vector<Title>{
                {"&File", {"&Open...\tCtrl+O", "&Join Files...", "&Split File...", "-", "E&xit"}},
                {"&View",
                 {"&Hex", "&Wrap", "&Fixed-Width Font", "-", "Follow &Tail\tCtrl+T", "&Reload\tF5",
                  "-", "&Go to Line...\tCtrl+G"}},
                {"&Search", {"&Find...\tCtrl+F", "Find &Next\tF3", "Find &Previous\tShift+F3"}},
                {"&Help", {"&About Plankview..."}},
            }));
}

// The check marks of Hex and Wrap follow their boxes, whichever is used.
TEST_F(ViewerMenuTest, HexAndWrapAreCheckedAsTheirBoxesAre) {
  WriteBytes(path, kHaystack);
  struct Toggle {
    int box;
    const char* item;
  };
  std::vector<std::string> seen;
  for (const Toggle& t : {Toggle{IDC_HEX, "&Hex"}, Toggle{IDC_WRAP, "&Wrap"}}) {
    auto note = [&, t](const char* how) {
      seen.push_back(std::string(how) + " " + t.item + ": box " + (Checked(t.box) ? "on" : "off") +
                     ", item " + (ItemChecked("&View", t.item) ? "on" : "off"));
    };
    script.Then([&, t, note] {
      Open(path);
      note("opened");
      Click(t.box);
      note("box");
      ChooseMenuItem("&View", t.item);
    });
    script.Then([&, t, note] {
      note("menu");
      ChooseMenuItem("&View", t.item);
    });
    script.Then([&, t, note] {
      note("menu");
      Click(t.box);
      note("box");
    });
  }
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "opened &Hex: box off, item off", "box &Hex: box on, item on",
                      "menu &Hex: box off, item off", "menu &Hex: box on, item on",
                      "box &Hex: box off, item off", "opened &Wrap: box off, item off",
                      "box &Wrap: box on, item on", "menu &Wrap: box off, item off",
                      "menu &Wrap: box on, item on", "box &Wrap: box off, item off"}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
