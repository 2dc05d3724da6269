// The viewer window, driven through its real controls as a user's input arrives.
#include <gtest/gtest.h>

#include "CViewerDlg.h"
#include "CWinApp.h"
#include "TestFiles.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { app.m_pMainWnd = &viewer; }
  void TearDown() override { app.m_pMainWnd = nullptr; }

  HWND Item(int id) const { return ::GetDlgItem(viewer.m_hWnd, id); }
  std::string Text(int id) const { return TextOf(Item(id)); }
  void Click(int id) const { ::SendMessageA(Item(id), BM_CLICK, 0, 0); }
  void Type(int id, const std::string& text) const { ::SetWindowTextA(Item(id), text.c_str()); }
  void Open(const std::string& path) {
    viewer.Reader().m_path = path;
    viewer.Reader().Open(path);
  }
  void Close() { ::PostMessageA(viewer.m_hWnd, WM_COMMAND, IDCANCEL, 0); }

  CWinApp& app = TestApp();  // first: the window loads its icon through it
  CViewerDlg viewer;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(ViewerTest, OpensWithTheFocusOnNextAndTheDefaultFields) {
  script.Then([&] {
    EXPECT_EQ(TextOf(viewer.m_hWnd), "Plankview V2.0");
    EXPECT_EQ(::GetFocus(), Item(IDOK));
    EXPECT_EQ(Text(IDC_JUMP), "2047");
    EXPECT_EQ(Text(IDC_FILESIZE), "0");
    EXPECT_EQ(Text(IDC_POSITION), "0");
    EXPECT_EQ(Text(IDC_PATH), "");
    Close();
  });
  EXPECT_EQ(script.Run(viewer), IDCANCEL);
}

TEST_F(ViewerTest, EnterInEveryBoxShowsTheNextBlock) {
  TempDir dir;
  const std::string path = dir.File("blocks.txt");
  WriteBytes(path, std::string(10, 'a') + std::string(10, 'b') + std::string(10, 'c'));
  script.Then([&] {
    Type(IDC_JUMP, "10");
    Click(IDC_SET);
    Open(path);
    ::SetFocus(Item(IDC_JUMP));
    PostKey(Item(IDC_JUMP), VK_RETURN);
  });
  script.Then([&] {
    EXPECT_EQ(Text(IDC_DISPLAY), std::string(10, 'b'));
    EXPECT_EQ(Text(IDC_POSITION), "20");
    ::SetFocus(Item(IDC_DISPLAY));
    PostKey(Item(IDC_DISPLAY), VK_RETURN);
  });
  script.Then([&] {
    EXPECT_EQ(Text(IDC_DISPLAY), std::string(10, 'c'));
    EXPECT_EQ(Text(IDC_POSITION), "30");
    EXPECT_NE(viewer.m_hWnd, nullptr);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
