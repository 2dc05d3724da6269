// What the viewer keeps between runs, seen in the window: the File menu's
// recent files, the View choices with their menu marks in a second window,
// the Find dialog's list of texts, and what the settings key holds.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CFindDlg.h"
#include "FindFixture.h"
#include "RecentList.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// The File menu as a user reads it: "-" for a separator.
std::vector<std::string> FileMenu(HWND window) {
  HMENU file = ::GetSubMenu(::GetMenu(window), 0);
  std::vector<std::string> items;
  for (int i = 0; i < ::GetMenuItemCount(file); ++i) {
    if (::GetMenuState(file, i, MF_BYPOSITION) & MF_SEPARATOR) {
      items.push_back("-");
      continue;
    }
    wchar_t text[600] = {};
    ::GetMenuStringW(file, i, text, 600, MF_BYPOSITION);
    items.push_back(Utf8(text));
  }
  return items;
}

std::vector<std::string> FileMenuWith(const std::vector<std::string>& recent) {
  std::vector<std::string> items = {"&Open...\tCtrl+O", "&Join Files...", "&Split File...", "-"};
  items.insert(items.end(), recent.begin(), recent.end());
  if (!recent.empty()) items.push_back("-");
  items.push_back("E&xit");
  return items;
}

class ViewerSettingsTest : public ViewerTest {
 protected:
  // Opens the file as a drop does: the way every open but "..." takes.
  void Drop(const std::string& path) {
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})), 0);
  }
  bool Checked(int box) const { return ::IsDlgButtonChecked(viewer.m_hWnd, box) == BST_CHECKED; }
  bool MenuChecked(UINT id) const {
    return (::GetMenuState(::GetMenu(viewer.m_hWnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  // The sections and entries under the tests' key, as "section\entry".
  std::vector<std::string> KeptEntries() const {
    std::vector<std::string> entries;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(app.ProfileKeyPath()).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return entries;
    }
    wchar_t section[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = 256;
      if (::RegEnumKeyExW(key, i, section, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      HKEY sub = nullptr;
      if (::RegOpenKeyExW(key, section, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
      wchar_t value[256];
      for (DWORD j = 0;; ++j) {
        DWORD valueSize = 256;
        if (::RegEnumValueW(sub, j, value, &valueSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
          break;
        }
        entries.push_back(Utf8(section) + "\\" + Utf8(value));
      }
      ::RegCloseKey(sub);
    }
    ::RegCloseKey(key);
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

// The last 8 files opened, most recent first, none twice however it is
// spelled; an & shown as one; choosing one opens it, and one that no longer
// opens says so and leaves the list. A second window lists them again.
TEST_F(ViewerSettingsTest, TheFileMenuListsTheLastEightFilesOpenedMostRecentFirst) {
  std::vector<std::string> files;
  for (int i = 0; i < 10; ++i) {
    files.push_back(dir.File(i == 3 ? "a & b.txt" : "f" + std::to_string(i) + ".txt"));
    WriteBytes(files.back(), "file " + std::to_string(i));
  }
  const std::string upper = dir.File("F5.TXT");  // f5.txt as another spelling
  auto item = [](int number, const std::string& path) {
    std::string shown;
    for (char c : path) shown += c == '&' ? std::string("&&") : std::string(1, c);
    return "&" + std::to_string(number) + " " + shown;
  };
  std::vector<std::string> menus[4];
  script.Then([&] {
    menus[0] = FileMenu(viewer.m_hWnd);
    for (const std::string& file : files) Drop(file);
    Drop(upper);
    menus[1] = FileMenu(viewer.m_hWnd);
    ChooseMenuItem("&File", item(8, files[2]));
  });
  script.Then([&] {
    EXPECT_EQ(Text(IDC_PATH), files[2]);
    EXPECT_EQ(Text(IDC_DISPLAY), "file 2");
    ASSERT_TRUE(::DeleteFileW(Wide(files[9]).c_str()));
    ChooseMenuItem("&File", item(3, files[9]));
  });
  script.Then([&] {
    menus[2] = FileMenu(viewer.m_hWnd);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(menus[0], FileMenuWith({}));
  EXPECT_EQ(menus[1], FileMenuWith({item(1, upper), item(2, files[9]), item(3, files[8]),
                                    item(4, files[7]), item(5, files[6]), item(6, files[4]),
                                    item(7, files[3]), item(8, files[2])}));
  const std::vector<std::string> after = {item(1, files[2]), item(2, upper),    item(3, files[8]),
                                          item(4, files[7]), item(5, files[6]), item(6, files[4]),
                                          item(7, files[3])};
  EXPECT_EQ(menus[2], FileMenuWith(after));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, files[9] + " was not found.");
  EXPECT_EQ(boxes.Boxes()[0].icon, ::LoadIconW(nullptr, IDI_HAND));

  CViewerDlg second;
  ModalScript again;
  again.Then([&] {
    menus[3] = FileMenu(second.m_hWnd);
    ::PostMessageA(second.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  });
  again.Run(second);
  EXPECT_EQ(menus[3], FileMenuWith(after));
}

// Hex, Wrap, Follow Tail and Fixed-Width Font come back in the next window,
// boxes and menu marks, and the key holds the program's own values only.
TEST_F(ViewerSettingsTest, ViewChoicesComeBackInTheNextWindowWithTheirMenuMarks) {
  const std::string path = dir.File("view.txt");
  WriteBytes(path, "0123456789");
  script.Then([&] {
    Drop(path);
    Click(IDC_HEX);
    ChooseMenuItem("&View", "&Wrap");
  });
  script.Then([&] { ChooseMenuItem("&View", "&Fixed-Width Font"); });
  script.Then([&] { ChooseMenuItem("&View", "Follow &Tail\tCtrl+T"); });
  script.Then([&] {
    // Back unchecks Follow Tail for this file; the choice kept stays the user's.
    Click(IDC_BACK);
    Close();
  });
  script.Run(viewer);
  EXPECT_EQ(KeptEntries(),
            (std::vector<std::string>{"Open\\Folder", "Recent Files\\File1",
                                      "Viewer\\FixedWidthFont", "Viewer\\FollowTail", "Viewer\\Hex",
                                      "Viewer\\Placement", "Viewer\\Wrap"}));

  CViewerDlg second;
  std::vector<bool> seen;
  ModalScript again;
  again.Then([&] {
    HWND w = second.m_hWnd;
    for (int box : {IDC_HEX, IDC_WRAP, IDC_FOLLOW}) {
      seen.push_back(::IsDlgButtonChecked(w, box) == BST_CHECKED);
    }
    for (UINT id : {ID_VIEW_HEX, ID_VIEW_WRAP, ID_VIEW_FOLLOW, ID_VIEW_FIXED_FONT}) {
      seen.push_back((::GetMenuState(::GetMenu(w), id, MF_BYCOMMAND) & MF_CHECKED) != 0);
    }
    // The display box wraps: it has no horizontal scrolling.
    const LONG scrolls = ES_AUTOHSCROLL | WS_HSCROLL;
    seen.push_back((::GetWindowLongA(::GetDlgItem(w, IDC_DISPLAY), GWL_STYLE) & scrolls) == 0);
    // Unchecked by the user, each is kept so.
    ::SendMessageA(w, WM_COMMAND, ID_VIEW_HEX, 0);
    ::SendMessageA(w, WM_COMMAND, ID_VIEW_FIXED_FONT, 0);
    ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  });
  again.Run(second);
  EXPECT_EQ(seen, std::vector<bool>(8, true));

  CViewerDlg third;
  ModalScript last;
  last.Then([&] {
    HWND w = third.m_hWnd;
    seen = {::IsDlgButtonChecked(w, IDC_HEX) == BST_CHECKED,
            (::GetMenuState(::GetMenu(w), ID_VIEW_FIXED_FONT, MF_BYCOMMAND) & MF_CHECKED) != 0,
            ::IsDlgButtonChecked(w, IDC_WRAP) == BST_CHECKED};
    // Wrap off makes the box anew with its horizontal scrolling.
    ::SendMessageA(w, WM_COMMAND, ID_VIEW_WRAP, 0);
    const LONG scrolls = ES_AUTOHSCROLL | WS_HSCROLL;
    seen.push_back((::GetWindowLongA(::GetDlgItem(w, IDC_DISPLAY), GWL_STYLE) & scrolls) ==
                   scrolls);
    ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  });
  last.Run(third);
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
}

// The list's rules on their own: most recent first, none twice, the oldest
// dropped past the capacity; paths without case in any script, texts exactly;
// read back as kept, repeats and damage left out.
TEST_F(ViewerSettingsTest, RecentListsKeepTheLastFewNoneTwice) {
  RecentList texts("Test Lists", "Text", 3, RecentList::Compare::exact);
  for (const char* text : {"a", "b", "A", "c", "b"}) texts.Add(text);
  EXPECT_EQ(texts.Items(), (std::vector<CString>{"b", "c", "A"}));
  RecentList paths("Test Lists", "Path", 3, RecentList::Compare::ignoringCase);
  for (const char* path : {"C:\\Отчёт.txt", "C:\\x.log", "c:\\ОТЧЁТ.TXT"}) paths.Add(path);
  EXPECT_EQ(paths.Items(), (std::vector<CString>{"c:\\ОТЧЁТ.TXT", "C:\\x.log"}));
  EXPECT_TRUE(paths.Remove("C:\\X.LOG"));
  EXPECT_FALSE(paths.Remove("C:\\y.log"));

  RecentList read("Test Lists", "Text", 3, RecentList::Compare::exact);
  read.Load();
  EXPECT_EQ(read.Items(), texts.Items());
  RecentList readPaths("Test Lists", "Path", 3, RecentList::Compare::ignoringCase);
  readPaths.Load();
  EXPECT_EQ(readPaths.Items(), std::vector<CString>{"c:\\ОТЧЁТ.TXT"});

  // Written by hand: a repeat, then a number where a text belongs, which ends the list.
  app.WriteProfileString("Test Lists", "Text1", "x");
  app.WriteProfileString("Test Lists", "Text2", "x");
  app.WriteProfileInt("Test Lists", "Text3", 5);
  read.Load();
  EXPECT_EQ(read.Items(), std::vector<CString>{"x"});
}

// Each file opened goes to the shell's recent documents too (the taskbar's
// jump list), which keeps a shortcut to it in the user's Recent folder.
TEST_F(ViewerSettingsTest, AFileOpenedIsHandedToTheShellsRecentDocuments) {
  wchar_t recent[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_RECENT, nullptr, 0, recent), S_OK);
  // A name no earlier run has used.
  const std::string name = "shell recent " + std::to_string(::GetTickCount64()) + ".txt";
  const std::string path = dir.File(name);
  WriteBytes(path, "recent");
  script.Then([&] {
    Drop(path);
    Close();
  });
  script.Run(viewer);
  // The shell is handed the file on a thread of its own: give it a while.
  const std::wstring pattern = std::wstring(recent) + L"\\" + Wide(name) + L"*.lnk";
  bool linked = false;
  for (int wait = 0; wait < 250 && !linked; ++wait) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    linked = search != INVALID_HANDLE_VALUE;
    if (linked) {
      ::FindClose(search);
    } else {
      ::Sleep(20);
    }
  }
  EXPECT_TRUE(linked) << "no shortcut to " << name << " in 5 s";
}

}  // namespace
