// The real Plankview.exe, started as its own process and driven from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "TestFiles.h"
#include "resource.h"

namespace {

std::string ProgramPath() { return PathAsOpened(PLANKVIEW_EXE); }

struct Found {
  DWORD processId;
  HWND owner;  // the window it must be owned by, or null for a top one
  HWND window;
};

BOOL CALLBACK FindTopWindow(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == found->processId && ::IsWindowVisible(window) &&
      ::GetWindow(window, GW_OWNER) == found->owner) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

std::string TextOf(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The visible window of the process owned by owner (null: an unowned one), once it is up.
HWND WaitForWindow(DWORD processId, HWND owner) {
  Found found{processId, owner, nullptr};
  for (int tries = 0; tries < 100 && found.window == nullptr; ++tries) {
    ::EnumWindows(&FindTopWindow, reinterpret_cast<LPARAM>(&found));
    if (found.window == nullptr) ::Sleep(50);
  }
  return found.window;
}

// True once the window is gone or hidden.
bool WaitUntilGone(HWND window) {
  for (int tries = 0; tries < 100; ++tries) {
    if (!::IsWindow(window) || !::IsWindowVisible(window)) return true;
    ::Sleep(50);
  }
  return false;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string command = "\"" + ProgramPath() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process))
        << "cannot start " << command << ": error " << ::GetLastError();
    ::WaitForInputIdle(process.hProcess, 10000);
    window = WaitForWindow(process.dwProcessId, nullptr);
    ASSERT_NE(window, nullptr) << "the program showed no window";
  }

  void TearDown() override {
    if (process.hProcess == nullptr) return;
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, 99);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }

  // The program's exit code once it has ended, or -1 when it is still running.
  long ExitCodeWithin(DWORD milliseconds) {
    if (::WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
  }

  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

TEST_F(ProgramTest, StartsWithTheViewerCentredAndEndsOnExit) {
  EXPECT_EQ(TextOf(window), "Plankview V2.0");

  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(::GetGUIThreadInfo(process.dwThreadId, &gui));
  EXPECT_EQ(gui.hwndFocus, ::GetDlgItem(window, IDOK)) << "the focus is not on Next";

  RECT work{}, frame{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(window, &frame);
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);

  ::PostMessageA(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCodeWithin(10000), 0);
}

TEST_F(ProgramTest, EndsOnEsc) {
  // Esc arrives at the focused control and the dialog manager turns it into Cancel.
  HWND next = ::GetDlgItem(window, IDOK);
  ::PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageA(next, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  EXPECT_EQ(ExitCodeWithin(10000), 0);
}

TEST_F(ProgramTest, EndsOnTheCloseBox) {
  ::PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(ExitCodeWithin(10000), 0);
}

// The program's own dialogs and strings are in the program file itself.
TEST_F(ProgramTest, OpensTheAboutBoxFromItsSystemMenuAndAsksForAFileBeforeSplitting) {
  ::PostMessageA(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = WaitForWindow(process.dwProcessId, window);
  ASSERT_NE(about, nullptr) << "no About box";
  EXPECT_EQ(TextOf(about), "About Plankview");
  EXPECT_FALSE(::IsWindowEnabled(window));
  EXPECT_TRUE(std::regex_match(TextOf(::GetDlgItem(about, IDC_BUILD)),
                               std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} - "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << TextOf(::GetDlgItem(about, IDC_BUILD));
  ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntilGone(about));

  ::PostMessageA(::GetDlgItem(window, IDC_SPLIT), BM_CLICK, 0, 0);
  HWND box = WaitForWindow(process.dwProcessId, window);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(TextOf(box), "Plankview");
  EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)),
            "Please select a file to split before attempting to split it.");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntilGone(box));

  ::PostMessageA(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCodeWithin(10000), 0);
}

}  // namespace
