// The link launcher: the shell first, then the browser registered for ".htm"
// with its placeholder cut, the limits of its buffers, and the error box.
#include <gtest/gtest.h>

// The shell's header wants windows.h first; the bare comment line keeps
// clang-format from sorting it below (a blank line would not: the style
// regroups include blocks across blank lines).
#include <windows.h>
//
#include <shellapi.h>

#include <string>

#include "LinkLauncher.h"
#include "LinkRigs.h"
#include "WindowHarness.h"

namespace {

// What the shell answers for an address by itself.
int ShellResult(const std::string& url) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOW)));
}

TEST(GotoURLTest, WithoutTheShellRunsTheRegisteredCommandCutAtItsPlaceholder) {
  struct Case {
    const char* name;
    std::string after;     // the command after the recorder and its file
    std::string expected;  // what remains of it before the blank and the URL
  };
  const Case cases[] = {
      {"quoted placeholder", " \"%1\"", " "},
      {"bare placeholder, arguments after it dropped", " %1 -after", " "},
      {"no placeholder", "", ""},
      {"a switch before the quoted placeholder keeps its blank", " -new \"%1\"", " -new "},
      {"the quoted placeholder wins over an earlier bare one", " %1 \"%1\" x", " %1 "},
      {"only the first quoted placeholder counts", " \"%1\" -b \"%1\"", " "},
  };
  ASSERT_LE(ShellResult(kNoShellUrl), 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    BrowserClass browser((recorder.Start() + c.after).c_str());
    const int result = GotoURL(kNoShellUrl, SW_SHOW);
    EXPECT_GT(result, 32);
    EXPECT_EQ(recorder.Recorded(), recorder.Start() + c.expected + " " + kNoShellUrl);
  }
}

TEST(GotoURLTest, ALookupThatFailsOrALineThatWouldNotFitLeavesTheShellsResult) {
  const int shell = ShellResult(kNoShellUrl);
  ASSERT_LE(shell, 32);
  Recorder recorder;
  // Padding that brings the command to n characters.
  const auto commandOf = [&](size_t n) {
    const std::string start = recorder.Start() + " -pad:";
    return start + std::string(n - start.size(), 'p');
  };
  struct Case {
    const char* name;
    std::string htm;  // the class ".htm" names
    const char* command;
    std::string url;
    bool runs;
  };
  const std::string longest = commandOf(259);
  const std::string tooLong = commandOf(260);
  const std::string urlStart = std::string(kNoShellUrl) + "/";
  // Command, blank, URL and zero: 520 bytes fit, 521 do not.
  const std::string fullUrl = urlStart + std::string(520 - 259 - 2 - urlStart.size(), 'u');
  const std::string overUrl = fullUrl + "u";
  const Case cases[] = {
      {"a class without an open command", kTestClass, nullptr, kNoShellUrl, false},
      {"a class name of 260 characters", std::string(260, 'c'), "x.exe", kNoShellUrl, false},
      {"a command of 260 characters", kTestClass, tooLong.c_str(), kNoShellUrl, false},
      {"a command line of 521 bytes", kTestClass, longest.c_str(), overUrl, false},
      {"a command of 259 characters, a line of 520 bytes", kTestClass, longest.c_str(), fullUrl,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserClass browser(c.htm, c.command);
    const int result = GotoURL(c.url.c_str(), SW_SHOW);
    if (c.runs) {
      EXPECT_GT(result, 32);
      EXPECT_EQ(recorder.Recorded(), longest + " " + c.url);
    } else {
      EXPECT_EQ(result, ShellResult(c.url));
      EXPECT_FALSE(recorder.Ran());
    }
  }
}

TEST(GotoURLTest, AFallbackThatCannotStartGivesItsOwnError) {
  BrowserClass browser("C:\\no\\such\\browser.exe \"%1\"");
  EXPECT_EQ(GotoURL(kNoShellUrl, SW_SHOW), ERROR_FILE_NOT_FOUND);
}

TEST(GetRegKeyTest, ReadsTheDefaultValueAndLeavesOutAloneOnFailure) {
  BrowserClass browser("x.exe %1");
  CString out = "untouched";
  EXPECT_EQ(GetRegKey(HKEY_CLASSES_ROOT, "PlankviewTest.Missing", out), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(GetRegKey(HKEY_CLASSES_ROOT, ".htm", out), ERROR_SUCCESS);
  EXPECT_EQ(out, kTestClass);
}

TEST(ReportErrorTest, ShowsTheMessageOfEachCodeAfterTheCommonLine) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {4, "Unknown Error (4) occurred."},
      {5, "The operating system denied\naccess to the specified file."},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred. "},
      {27, "The filename association is\nincomplete or invalid."},
      {28, "The DDE transaction could not\nbe completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30,
       "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
       "processed."},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {-7, "Unknown Error (-7) occurred."},
  };
  TestApp();
  BoxCatcher boxes;
  for (const Case& c : cases) {
    boxes.Clear();
    ReportError(c.code);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.code;
    const CaughtBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, std::string("Unable to open hyperlink:\n\n") + c.message) << c.code;
    EXPECT_EQ(box.caption, "link_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
  }
}

}  // namespace
