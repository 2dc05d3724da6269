// The thin helpers: wait cursor, open-file dialog set-up, system menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CDialog.h"
#include "CFileDialog.h"
#include "CFileException.h"
#include "CMenu.h"
#include "CWaitCursor.h"
#include "FrameworkTestApp.h"
#include "FrameworkTestIds.h"
#include "TestFiles.h"
#include "WindowHarness.h"

namespace {

// Checks three thin wrappers against what Windows itself reports: the wait cursor through the
// thread's current cursor, the open-file dialog through the structure it fills and the folder it
// leaves current, and the system menu through its handle and entries. Tests that need a live
// window queue steps on a ModalScript, and Run then shows the dialog and carries them out, so a
// step has to end that dialog. A BoxCatcher answer must be set before the call that opens the box,
// because that call does not return until the box is closed.
constexpr UINT kBusyCommand = 9207;

class WaitCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ::SetCursor(before);
  }

  // System cursors loaded with a null instance are shared, so their handles can be compared
  // directly and must not be destroyed. A cross is used because it differs from the wait cursor
  // under test.
  HCURSOR before = ::LoadCursorW(nullptr, IDC_CROSS);
  HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
};

TEST_F(WaitCursorTest, WaitsWhileAnyObjectLivesAndRestoresTheCursorBefore) {
  {
    CWaitCursor outer;
    EXPECT_EQ(::GetCursor(), wait);
    {
      CWaitCursor inner;
      EXPECT_EQ(::GetCursor(), wait);
    }
    EXPECT_EQ(::GetCursor(), wait) << "the outer one still lives";
  }
  EXPECT_EQ(::GetCursor(), before);

  // Unwinding destroys the object before the handler body runs, so the old cursor is already back
  // inside the catch.
  try {
    CWaitCursor busy;
    throw CFileException(CFileException::hardIO, 0, "C:\\fw\\busy.bin");
  } catch (const CFileException&) {
    EXPECT_EQ(::GetCursor(), before);
  }
}

class BusyDlg : public CDialog {
 public:
  BusyDlg() : CDialog(IDD_FW_INNER) {}

 protected:
  // Function-local statics live until the program ends, so the returned pointer stays valid. The
  // link to CDialog's map keeps the base entries reachable.
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {Map::Command<&BusyDlg::OnBusy>(kBusyCommand)};
    static const MessageMap map(CDialog::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

 private:
  // Throws while its wait cursor is alive and catches nothing, so the error has to be reported by
  // whoever called the handler.
  void OnBusy() {
    CWaitCursor busy;
    throw CFileException(CFileException::hardIO, 0, "C:\\fw\\busy.bin");
  }
};

TEST_F(WaitCursorTest, AFileErrorIsReportedAfterTheWaitCursorIsGone) {
  BusyDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
  HCURSOR atReport = nullptr;
  script.Then([&] {
    ::SetCursor(before);
    boxes.AnswerNext([&](const CaughtBox& box) {
      // Sampled while the box is up; after the send returns it would be too late to tell what the
      // user saw.
      atReport = ::GetCursor();
      BoxCatcher::Press(box.hWnd, IDOK);
    });
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, kBusyCommand, 0);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(atReport, before);
}

TEST(FileDialogTest, TakesTheFilterExtensionAndNameInThePlatformsForm) {
  const char filter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
  const CFileDialog dialog(TRUE, ".txt", "start.txt", OFN_HIDEREADONLY, filter);
  // Pairs of zero-ended strings, the list ended by an empty one.
  const wchar_t expected[] = L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
  // A string compare would stop at the first zero. The size of the array counts the written final
  // zero and the literal's own, so the empty string that ends the list is compared too.
  EXPECT_EQ(std::memcmp(dialog.m_ofn.lpstrFilter, expected, sizeof expected), 0);
  EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
  EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, L"txt");
  EXPECT_STREQ(dialog.m_ofn.lpstrFile, L"start.txt");
  // The longest path the system's wide file calls take.
  EXPECT_EQ(dialog.m_ofn.nMaxFile, 32768u);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_HIDEREADONLY);
  EXPECT_EQ(dialog.m_ofn.hwndOwner, nullptr);

  // Without its closing "||" the list still ends with an empty string.
  const CFileDialog unclosed(TRUE, nullptr, nullptr, 0, "Any|*.*");
  // Nine wide characters: "Any" and its zero, "*.*" and its zero, then the literal's own zero as
  // the list's end.
  const wchar_t unclosedExpected[] = L"Any\0*.*\0";
  EXPECT_EQ(std::memcmp(unclosed.m_ofn.lpstrFilter, unclosedExpected, sizeof unclosedExpected), 0);
}

TEST(FileDialogTest, DefaultExtensionLosesItsDotAndALongNameIsCut) {
  struct Extension {
    const char* given;
    const wchar_t* passed;  // null: none
  };
  const Extension extensions[] = {{".txt", L"txt"}, {"dat", L"dat"}, {nullptr, nullptr}};
  for (const Extension& extension : extensions) {
    const CFileDialog dialog(TRUE, extension.given);
    if (extension.passed == nullptr) {
      EXPECT_EQ(dialog.m_ofn.lpstrDefExt, nullptr);
    } else {
      EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, extension.passed);
    }
  }
  // A name, in any script, comes through whole up to the buffer's last unit.
  const CFileDialog named(TRUE, nullptr,
                          "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xF0\x9F\x93\x84.txt");
  EXPECT_STREQ(named.m_ofn.lpstrFile, L"\u041e\u0442\u0447\u0451\u0442 \U0001F4C4.txt");
  const std::string longName(40000, 'n');
  const CFileDialog dialog(TRUE, nullptr, longName.c_str());
  // Of 40000 characters 32767 remain, which leaves the last of the buffer's 32768 units for the
  // closing zero.
  EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFile), std::wstring(32767, L'n'));
}

// A full path typed into the real dialog while it shows another folder: the
// file's folder becomes current, as the platform documents it, unless the
// caller asked to keep the current directory.
struct FolderCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  DWORD flags;
  bool entersChosenFolder;
};

// GoogleTest finds this by argument type, so it must stay in the type's namespace; without it a
// failure would print the struct as raw bytes.
void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.name; }

class FileDialogFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    char directory[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, directory);
    m_start = directory;
    ::SetCurrentDirectoryA(shown.Path().c_str());
  }
  // The folders must not stay current: they are removed.
  void TearDown() override { ::SetCurrentDirectoryA(m_start.c_str()); }

  static std::string CurrentDirectory() {
    char directory[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, directory);
    return directory;
  }

  // GoogleTest calls TearDown before it destroys the fixture's members, so the start folder is
  // current again by the time these go.
  TempDir shown, chosen;

 private:
  std::string m_start;
};

TEST_P(FileDialogFolderTest, ChosenFileFolderBecomesCurrentUnlessKept) {
  const FolderCase& run = GetParam();
  const std::string file = chosen.File("c.txt");
  WriteBytes(file, "c");
  CDialog host(IDD_FW_INNER);
  BoxCatcher boxes;
  ModalScript script;
  INT_PTR result = 0;
  std::string path;
  script.Then([&] {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | run.flags, "All|*.*||", &host);
    boxes.AnswerNext([&](const CaughtBox& box) {
      HWND open = box.hWnd;
      // The handle is copied because the callback's local may be gone when this runs; the file
      // name belongs to the test body and outlives it.
      RunSoon([&, open] {
        // The name box: an edit inside the dialog's combo box.
        HWND combo = ::GetDlgItem(open, 0x47C);
        HWND inner = ::FindWindowExA(combo, nullptr, "ComboBox", nullptr);
        // Falls back step by step: without an inner combo the edit is sought in the outer one, and
        // without an edit the text goes to the outer combo itself.
        HWND edit = ::FindWindowExA(inner != nullptr ? inner : combo, nullptr, "Edit", nullptr);
        ::SetWindowTextA(edit != nullptr ? edit : combo, file.c_str());
        BoxCatcher::Press(open, IDOK);
      });
    });
    result = dialog.DoModal();
    path = dialog.GetPathName();
    host.EndDialog(IDOK);
  });
  script.Run(host, std::chrono::seconds(15));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(path, file);
  // SetUp made the shown folder current, so the two outcomes cannot be confused.
  EXPECT_EQ(CurrentDirectory(), run.entersChosenFolder ? chosen.Path() : shown.Path());
}

const FolderCase kFolderCases[] = {
    {"Plain", 0, true},
    {"KeepingTheCurrentDirectory", OFN_NOCHANGEDIR, false},
};

// Names the runs by case, for example a name ending in "/Plain" instead of "/0".
INSTANTIATE_TEST_SUITE_P(Flags, FileDialogFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SysCommandDlg : public CDialog {
 public:
  SysCommandDlg() : CDialog(IDD_FW_INNER) {}
  UINT m_last = 0;

 protected:
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        Map::SysCommand<&SysCommandDlg::OnSysCommand>(),
    };
    static const MessageMap map(CDialog::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

 private:
  // Records the command and passes nothing on to the base class.
  void OnSysCommand(UINT id, LPARAM) { m_last = id; }
};

TEST(MenuTest, EntriesAppendedToADialogsSystemMenuStayInIt) {
  SysCommandDlg dialog;
  ModalScript script;
  script.Then([&] {
    CMenu menu = CMenu::GetSystemMenu(dialog.m_hWnd);
    ASSERT_NE(menu.m_hMenu, nullptr);
    const int before = menu.GetMenuItemCount();
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    // Windows uses the low four bits of a system command's id itself, so an own id must have them
    // clear and stay below 0xF000, where the predefined ones begin.
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 0x0010, "&About..."));

    // The window's own copy: asked again, the same menu with the entries.
    CMenu again = CMenu::GetSystemMenu(dialog.m_hWnd);
    EXPECT_EQ(again.m_hMenu, menu.m_hMenu);
    ASSERT_EQ(again.GetMenuItemCount(), before + 2);
    // Positions count from zero, so the old count is the separator's place: with 7 entries before,
    // it sits at 7 and the text at 8.
    EXPECT_TRUE(::GetMenuState(again.m_hMenu, before, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(::GetMenuItemID(again.m_hMenu, before + 1), 0x0010u);
    char text[32] = {};
    ::GetMenuStringA(again.m_hMenu, before + 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About...");

    ::SendMessageA(dialog.m_hWnd, WM_SYSCOMMAND, 0x0010, 0);
    EXPECT_EQ(dialog.m_last, 0x0010u);
  });
  // A step of its own, since a failed ASSERT above returns only from its own lambda and would skip
  // a close placed after it.
  script.Then([&] { dialog.EndDialog(IDOK); });
  script.Run(dialog);
}

}  // namespace
