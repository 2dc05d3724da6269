// The split options kept across two real starts of Plankview.exe: the first
// run splits with options of its own, the second opens the dialog with them.
// The test empties the program's "Split" settings before and after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestFiles.h"
#include "WideText.h"
#include "resource.h"

namespace {

constexpr ULONGLONG kWaitMilliseconds = 10000;
const wchar_t kSplitKey[] = L"Software\\Plankview\\Plankview\\Split";

// The result is ignored because a missing key is a normal case, as on a first run.
void ForgetSplitSettings() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kSplitKey); }

// A visible window of the process, owned by owner (null: a top one), once up.
HWND WaitForWindow(DWORD process, HWND owner) {
  struct Search {
    DWORD process;
    HWND owner, found;
  } search{process, owner, nullptr};
  const ULONGLONG end = ::GetTickCount64() + kWaitMilliseconds;
  // One enumeration sees just the windows that exist at that moment, so it is repeated every 50 ms
  // until a match or the deadline.
  while (search.found == nullptr && ::GetTickCount64() < end) {
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          // A lambda used as a Windows callback cannot capture, so the search state travels
          // through the LPARAM.
          auto* s = reinterpret_cast<Search*>(param);
          DWORD of = 0;
          ::GetWindowThreadProcessId(window, &of);
          // GW_OWNER gives null for an unowned window, so a null owner picks the main window,
          // while passing the viewer picks a dialog it owns.
          if (of != s->process || !::IsWindowVisible(window) ||
              ::GetWindow(window, GW_OWNER) != s->owner) {
            return TRUE;
          }
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) ::Sleep(50);
  }
  // Null after a timeout, so callers have to test it.
  return search.found;
}

// Sent, so that each has been acted on when it returns.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stays 0 when the send fails or times out, which Checked reads as not ticked.
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}
std::string Text(HWND window) {
  // Zeroed so that a failed send yields an empty string. The system copies WM_GETTEXT text between
  // processes, so a local buffer works here.
  wchar_t text[512] = {};
  Send(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return Utf8(text);
}
bool Checked(HWND dialog, int id) {
  return Send(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

class SplitSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetSplitSettings(); }
  void TearDown() override {
    // The program has to be gone before the key is deleted, or it could still write its settings
    // back. This also ends a program left running by a failed ASSERT.
    End();
    ForgetSplitSettings();
  }

  // Starts the program on the file and opens the split options over it.
  HWND StartAndOpenSplit(const std::string& file) {
    End();
    // The quotes keep a path with blanks as one argument. CreateProcessW may write into the
    // command line, so the string is not const.
    std::wstring command =
        L"\"" + Wide(PathAsOpened(PLANKVIEW_EXE)) + L"\" \"" + Wide(file) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = Wide(dir.Path());
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &process)) {
      ADD_FAILURE() << "cannot start the program: error " << ::GetLastError();
      return nullptr;
    }
    ::WaitForInputIdle(process.hProcess, 10000);
    viewer = WaitForWindow(process.dwProcessId, nullptr);
    if (viewer == nullptr) return nullptr;
    ::PostMessageW(::GetDlgItem(viewer, IDC_SPLIT), BM_CLICK, 0, 0);
    // The click is posted, not sent, so this wait can begin even if the button's handler does not
    // return until the dialog closes.
    return WaitForWindow(process.dwProcessId, viewer);
  }
  // Closes the viewer and waits for the program to end.
  void End() {
    if (process.hProcess == nullptr) return;
    // With no viewer found nothing is posted, and the wait below runs out and terminates the
    // process.
    if (viewer != nullptr) ::PostMessageW(viewer, WM_COMMAND, IDCANCEL, 0);
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the program did not end";
      ::TerminateProcess(process.hProcess, 99);
      ::WaitForSingleObject(process.hProcess, 10000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Cleared so that another call returns at once: the test, StartAndOpenSplit and TearDown each
    // call End.
    process = {};
    viewer = nullptr;
  }

  TempDir dir;
  // A null hProcess means that no program is running.
  PROCESS_INFORMATION process{};
  HWND viewer = nullptr;
};

TEST_F(SplitSettingsTest, TheOptionsOfASplitComeBackAtTheNextStart) {
  const std::string source = dir.File("orders.csv");
  WriteBytes(source, "id,amount\n1,10\n2,20\n3,30\n4,40\n5,50\n");
  HWND dialog = StartAndOpenSplit(source);
  ASSERT_NE(dialog, nullptr) << "no split options dialog";
  // Captures dialog by reference, so after the reassignment below it looks up controls in the
  // second dialog.
  auto item = [&dialog](int id) { return ::GetDlgItem(dialog, id); };
  Send(item(IDC_LINECOUNT_MODE), BM_CLICK, 0, 0);
  Send(item(IDC_LINES_PER_FILE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
  Send(item(IDC_MASK), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"rows_"));
  Send(item(IDC_EXTENSION), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L".csv"));
  Send(item(IDC_DIGITS), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
  // A click flips a check box, so this relies on the box starting unticked, with the settings
  // emptied in SetUp.
  Send(item(IDC_REPEAT_HEADER), BM_CLICK, 0, 0);
  Send(item(IDC_CHECKSUMS), BM_CLICK, 0, 0);
  ::PostMessageW(item(IDOK), BM_CLICK, 0, 0);
  const ULONGLONG end = ::GetTickCount64() + kWaitMilliseconds;
  while (::IsWindow(dialog) && ::GetTickCount64() < end) ::Sleep(50);
  ASSERT_FALSE(::IsWindow(dialog)) << "the dialog stayed up";
  End();
  // Six lines at two per file make three parts: header and 1, 2 and 3, 4 and 5. The third gets the
  // header repeated on top, and two digits make its number 03.
  EXPECT_EQ(ReadBytes(dir.File("rows_03.csv")), "id,amount\n4,40\n5,50\n");

  dialog = StartAndOpenSplit(source);
  ASSERT_NE(dialog, nullptr) << "no split options dialog at the second start";
  EXPECT_TRUE(Checked(dialog, IDC_LINECOUNT_MODE));
  EXPECT_EQ(Text(item(IDC_LINES_PER_FILE)), "2");
  EXPECT_EQ(Text(item(IDC_MASK)), "rows_");
  EXPECT_EQ(Text(item(IDC_EXTENSION)), ".csv");
  EXPECT_EQ(Text(item(IDC_DIGITS)), "2");
  EXPECT_TRUE(Checked(dialog, IDC_REPEAT_HEADER));
  EXPECT_TRUE(Checked(dialog, IDC_CHECKSUMS));
  // Never clicked in the first run, so it has to come back unticked.
  EXPECT_FALSE(Checked(dialog, IDC_LINE_ENDS));
  ::PostMessageW(item(IDCANCEL), BM_CLICK, 0, 0);
  // Waits for the dialog to go, so that the close command TearDown posts reaches the viewer
  // without a dialog over it.
  const ULONGLONG closed = ::GetTickCount64() + kWaitMilliseconds;
  while (::IsWindow(dialog) && ::GetTickCount64() < closed) ::Sleep(50);
}

}  // namespace
