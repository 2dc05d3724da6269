// Files dropped on the viewer window, carried by a real drop handle as the
// shell makes one, sent as the drop message.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <cstring>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

std::string CurrentDirectory() {
  std::wstring directory(32768, L'\0');
  directory.resize(::GetCurrentDirectoryW(32768, &directory[0]));
  return Utf8(directory);
}

class ViewerDropTest : public ViewerTest {
 protected:
  // Drops the paths on the viewer; the handle must be gone afterwards.
  void Drop(const std::vector<std::string>& paths) {
    HDROP drop = MakeDrop(paths);
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(::GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE))
        << "the drop was not finished";
  }
  void Run() { script.Run(viewer, std::chrono::seconds(15)); }

  TempDir other;  // where the dropped files are
};

TEST_F(ViewerDropTest, WindowAcceptsDroppedFiles) {
  script.Then([&] {
    EXPECT_TRUE(::GetWindowLongA(viewer.m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    Close();
  });
  Run();
}

// The first dropped file opens as if chosen with "...": the file shown before
// is closed, the path box shows the new path, its folder becomes the current
// one and the file shows from its first block. What was typed into the
// jump-to box stays.
TEST_F(ViewerDropTest, FirstDroppedFileOpensAsBrowseWouldOpenIt) {
  const std::string shown = dir.File("shown.txt");
  WriteBytes(shown, "shown file");
  const std::string first = other.File("first.dat");
  const std::string second = other.File("second.txt");
  WriteBytes(first, "aaaabbbbcc");
  WriteBytes(second, "second");
  ::SetCurrentDirectoryW(Wide(dir.Path()).c_str());
  const struct {
    const char* what;
    std::vector<std::string> paths;
  } drops[] = {
      {"one file", {first}},
      {"several files", {first, second, shown}},
  };
  script.Then([&] {
    SetJump(4);
    for (const auto& drop : drops) {
      SCOPED_TRACE(drop.what);
      Open(shown);
      Click(IDOK);
      Type(IDC_JUMPTO, "7");
      Drop(drop.paths);
      const ViewerFields expected{first, "aaaa", "4", "7", "10", "4"};
      EXPECT_EQ(Fields(), expected);
      EXPECT_TRUE(HeldFile(shown).IsHeld()) << "the file shown before is still open";
      EXPECT_FALSE(HeldFile(first).IsHeld()) << "the dropped file is not open";
      EXPECT_EQ(CurrentDirectory(), other.Path());
      Click(IDOK);
      ExpectBlock("bbbb", 8);
      ::SetCurrentDirectoryW(Wide(dir.Path()).c_str());
    }
    Close();
  });
  Run();
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A folder or a missing file is said so with its full path, as choosing it
// would be; the viewer then shows no file, only the path tried, the one
// shown before closed, and the navigation shows nothing.
TEST_F(ViewerDropTest, FolderOrMissingFileIsReportedAndTheViewerShowsNoFile) {
  const std::string shown = dir.File("shown.txt");
  WriteBytes(shown, "aaaabbbbcc");
  const std::string folder = other.File("folder");
  ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const std::string missing = other.File("missing.txt");
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    SetJump(4);
    for (const std::string& dropped : {folder, missing}) {
      SCOPED_TRACE(dropped);
      Open(shown);
      Click(IDOK);
      ::SetCurrentDirectoryW(Wide(dir.Path()).c_str());
      Drop({dropped});
      EXPECT_EQ(Fields(), (ViewerFields{dropped, "", "4", "", "0", "0"}));
      EXPECT_EQ(TextOf(viewer.m_hWnd), "Plankview V2.0");
      EXPECT_TRUE(HeldFile(shown).IsHeld()) << "the file shown before is still open";
      EXPECT_EQ(CurrentDirectory(), other.Path());
      for (int id : {IDOK, IDC_END, IDC_BEGINNING}) {
        Click(id);
        ExpectBlock("", 0);
      }
    }
    Close();
  });
  Run();
  std::vector<std::string> texts;
  for (const CaughtBox& box : boxes.Boxes()) {
    texts.push_back(box.text);
    EXPECT_EQ(box.caption, "viewer_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_EQ(box.owner, window);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Access to " + folder + " was denied.",
                                             missing + " was not found."}));
}

// A file with a long name in another script, deep in folders: past the 260
// characters of old, it opens from the drop and its parts land beside it.
TEST_F(ViewerDropTest, FileAtAPathOfAbout300CharactersOpensAndSplitsBesideItself) {
  std::string folder = other.Path();
  while (Wide(folder).size() < 280) {
    folder += PathSeparator() + std::string(u8"\u0434\u043b\u0438\u043d\u043d\u0430\u044f ") +
              std::string(20, 'f');
  }
  MakeFolders(folder);
  const std::string source = folder + PathSeparator() + u8"\u0444\u0430\u0439\u043b.txt";
  ASSERT_GE(Wide(source).size(), 290u);
  WriteBytes(source, "0123456789");
  script.Then([&] {
    Drop({source});
    EXPECT_EQ(Fields(), (ViewerFields{source, "0123456789", "2047", "", "10", "10"}));
    EXPECT_EQ(CurrentDirectory(), folder);
    RunSoon([] {
      HWND options = ::FindWindowW(L"#32770", L"Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      CWnd::SetTextOf(::GetDlgItem(options, IDC_MAXSIZE), "4");
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
    Close();
  });
  Run();
  EXPECT_TRUE(boxes.Boxes().empty());
  const auto part = [&](const char* name) { return folder + PathSeparator() + name; };
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"File_1.txt", "File_2.txt", "File_3.txt",
                                                       u8"\u0444\u0430\u0439\u043b.txt"}));
  EXPECT_EQ(
      ReadBytes(part("File_1.txt")) + ReadBytes(part("File_2.txt")) + ReadBytes(part("File_3.txt")),
      "0123456789");
}

// While a dialog is open over the viewer, the viewer takes no input: a drop
// that reaches it then changes nothing.
TEST_F(ViewerDropTest, DropWhileADialogIsOpenOverTheViewerIsIgnored) {
  const std::string shown = dir.File("shown.txt");
  const std::string dropped = other.File("dropped.txt");
  WriteBytes(shown, "aaaabbbbcc");
  WriteBytes(dropped, "dropped");
  script.Then([&] {
    SetJump(4);
    Open(shown);
    Click(IDOK);
    const ViewerFields before = Fields();
    RunSoon([&] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      Drop({dropped});
      EXPECT_FALSE(HeldFile(shown).IsHeld()) << "the file shown was closed under the dialog";
      BoxCatcher::Press(options, IDCANCEL);
    });
    Click(IDC_SPLIT);
    EXPECT_EQ(Fields(), before);
    Close();
  });
  Run();
}

}  // namespace
