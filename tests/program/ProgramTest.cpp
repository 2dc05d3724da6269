// The real Plankview.exe, started as its own process and driven from outside.
// Texts are read and typed through the wide calls and WM_GETTEXT/WM_SETTEXT,
// so that a name outside the ANSI code page is seen as the user sees it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "WideText.h"
#include "resource.h"

namespace {

// Long enough for a busy machine; short enough that a hung program fails the
// test well inside its time-out.
constexpr ULONGLONG kWaitMilliseconds = 5000;
constexpr DWORD kPollMilliseconds = 50;
constexpr UINT kReplyMilliseconds = 5000;

constexpr int kMessageBoxText = 0xFFFF;  // the platform's message box: its text
constexpr int kFileNameBox = 0x47C;      // the open-file dialog's name box (cmb13)
constexpr size_t kFirstBlock = 2047;     // what the display shows of a file just opened

std::string ProgramPath() { return PathAsOpened(PLANKVIEW_EXE); }

// The program's own settings, in the tests' private prefix. Each test starts
// and ends without them, as a new user would.
const wchar_t kSettingsKey[] = L"Software\\Plankview\\Plankview";
void ForgetSettings() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

// Polls until done() holds or the wait is over, by the clock: each poll may
// itself wait for the program to answer.
template <class Done>
bool WaitFor(Done done) {
  const ULONGLONG end = ::GetTickCount64() + kWaitMilliseconds;
  while (!done()) {
    if (::GetTickCount64() >= end) return false;
    ::Sleep(kPollMilliseconds);
  }
  return true;
}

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

// The visible window of the process owned by owner (null: an unowned one), once it is up.
HWND WaitForWindow(DWORD processId, HWND owner) {
  Found found{processId, owner, nullptr};
  WaitFor([&] {
    ::EnumWindows(&FindTopWindow, reinterpret_cast<LPARAM>(&found));
    return found.window != nullptr;
  });
  return found.window;
}

// True once the window is gone or hidden.
bool WaitUntilGone(HWND window) {
  return WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); });
}

// A window's text as UTF-8, asked of the program's own thread.
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kReplyMilliseconds,
                             &length)) {
    return "<no answer>";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, kReplyMilliseconds, &got)) {
    return "<no answer>";
  }
  return Utf8(text.data(), got);
}

// Types text into a box of the program, as WM_SETTEXT does.
bool Type(HWND box, const std::string& text) {
  const std::wstring wide = Wide(text.c_str());
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                               SMTO_ABORTIFHUNG, kReplyMilliseconds, &ignored) != 0;
}

void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// The text of the control once it reads expected, or what it reads when the wait ends.
std::string WaitForText(HWND control, const std::string& expected) {
  std::string text;
  WaitFor([&] { return (text = TextOf(control)) == expected; });
  return text;
}

// Which standard icon a message box shows. The box's icon handle belongs to
// the other process, so the icon is told by the pixels drawn on the screen.
HICON StandardIconShown(HWND box) {
  HWND shown = nullptr;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) shown = child;
  }
  if (shown == nullptr) return nullptr;
  const int width = ::GetSystemMetrics(SM_CXICON), height = ::GetSystemMetrics(SM_CYICON);
  HDC screen = ::GetDC(nullptr);
  HDC onScreen = ::CreateCompatibleDC(screen), drawn = ::CreateCompatibleDC(screen);
  HBITMAP onScreenBits = ::CreateCompatibleBitmap(screen, width, height);
  HBITMAP drawnBits = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldOnScreen = ::SelectObject(onScreen, onScreenBits);
  HGDIOBJ oldDrawn = ::SelectObject(drawn, drawnBits);
  RECT at{};
  ::GetWindowRect(shown, &at);
  ::BitBlt(onScreen, 0, 0, width, height, screen, at.left, at.top, SRCCOPY);
  HICON match = nullptr;
  for (LPCWSTR id : {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION}) {
    HICON icon = ::LoadIconW(nullptr, id);
    const RECT all{0, 0, width, height};
    ::FillRect(drawn, &all, ::GetSysColorBrush(COLOR_3DFACE));
    ::DrawIconEx(drawn, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
      for (int x = 0; x < width && same; ++x) {
        same = ::GetPixel(onScreen, x, y) == ::GetPixel(drawn, x, y);
      }
    }
    if (same) match = icon;
  }
  ::SelectObject(onScreen, oldOnScreen);
  ::SelectObject(drawn, oldDrawn);
  ::DeleteObject(onScreenBits);
  ::DeleteObject(drawnBits);
  ::DeleteDC(onScreen);
  ::DeleteDC(drawn);
  ::ReleaseDC(nullptr, screen);
  return match;
}

// A Plankview.exe of the test's own; ended, if still running, when the object dies.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { End(); }

  // Starts the program with arguments after its own name, in folder (empty:
  // the test's own current folder), and waits for its window.
  ::testing::AssertionResult Start(const std::string& arguments = {},
                                   const std::string& folder = {}) {
    End();
    std::wstring command = Wide(("\"" + ProgramPath() + "\"").c_str());
    if (!arguments.empty()) command += L" " + Wide(arguments.c_str());
    const std::wstring current = Wide(folder.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : current.c_str(), &startup, &m_process)) {
      return ::testing::AssertionFailure()
             << "cannot start " << Utf8(command) << ": error " << ::GetLastError();
    }
    ::WaitForInputIdle(m_process.hProcess, 10000);
    m_window = WaitForWindow(m_process.dwProcessId, nullptr);
    if (m_window == nullptr) return ::testing::AssertionFailure() << "the program showed no window";
    return ::testing::AssertionSuccess();
  }

  void End() {
    if (m_process.hProcess == nullptr) return;
    if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(m_process.hProcess, 99);
      ::WaitForSingleObject(m_process.hProcess, 10000);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    m_process = {};
    m_window = nullptr;
  }

  // The program's exit code once it has ended, or -1 when it is still running.
  long ExitCodeWithin(DWORD milliseconds) {
    if (::WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<long>(code);
  }

  // Closes the viewer as its Cancel button does; the exit code, or -1.
  long Close() {
    Click(Control(IDCANCEL));
    return ExitCodeWithin(10000);
  }

  DWORD Id() const { return m_process.dwProcessId; }
  DWORD ThreadId() const { return m_process.dwThreadId; }
  HWND Window() const { return m_window; }
  HWND Control(int id) const { return ::GetDlgItem(m_window, id); }
  // The dialog or box the viewer opened, once it is up.
  HWND WaitForOwned() const { return WaitForWindow(Id(), m_window); }

 private:
  PROCESS_INFORMATION m_process{};
  HWND m_window = nullptr;
};

// "Split File" with no file open asks for one, in the program's own box.
void ExpectSplitAsksForAFile(const Program& program) {
  Click(program.Control(IDC_SPLIT));
  HWND box = program.WaitForOwned();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(TextOf(box), "Plankview");
  EXPECT_EQ(TextOf(::GetDlgItem(box, kMessageBoxText)),
            "Please select a file to split before attempting to split it.");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntilGone(box));
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetSettings();
    ASSERT_TRUE(program.Start());
    window = program.Window();
  }

  void TearDown() override {
    program.End();
    ForgetSettings();
  }

  Program program;
  HWND window = nullptr;
};

TEST_F(ProgramTest, StartsWithTheViewerCentredAndEndsOnExit) {
  EXPECT_EQ(TextOf(window), "Plankview V2.0");

  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(::GetGUIThreadInfo(program.ThreadId(), &gui));
  EXPECT_EQ(gui.hwndFocus, ::GetDlgItem(window, IDOK)) << "the focus is not on Next";

  RECT work{}, frame{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(window, &frame);
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);

  EXPECT_EQ(program.Close(), 0);
}

TEST_F(ProgramTest, EndsOnEsc) {
  // Esc arrives at the focused control and the dialog manager turns it into Cancel.
  HWND next = ::GetDlgItem(window, IDOK);
  ::PostMessageW(next, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageW(next, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  EXPECT_EQ(program.ExitCodeWithin(10000), 0);
}

TEST_F(ProgramTest, EndsOnTheCloseBox) {
  ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.ExitCodeWithin(10000), 0);
}

// The program's own dialogs and strings are in the program file itself.
TEST_F(ProgramTest, OpensTheAboutBoxFromItsSystemMenuAndAsksForAFileBeforeSplitting) {
  ::PostMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = program.WaitForOwned();
  ASSERT_NE(about, nullptr) << "no About box";
  EXPECT_EQ(TextOf(about), "About Plankview");
  EXPECT_FALSE(::IsWindowEnabled(window));
  EXPECT_TRUE(std::regex_match(TextOf(::GetDlgItem(about, IDC_BUILD)),
                               std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} - "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << TextOf(::GetDlgItem(about, IDC_BUILD));
  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntilGone(about));

  ExpectSplitAsksForAFile(program);

  EXPECT_EQ(program.Close(), 0);
}

// ---- Files named on the command line ----

// Text a file may hold, distinct per seed: CRLF lines of ASCII, so that the
// display shows its bytes as they are whatever the code page.
std::string TextFile(size_t size, int seed) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text +=
        "file " + std::to_string(seed) + ", line " + std::to_string(line) + ": " +
        std::string(static_cast<size_t>(line % 37), static_cast<char>('a' + (seed + line) % 26)) +
        "\r\n";
  }
  text.resize(size);
  return text;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Where a user's files are: a profile folder whose name is outside ASCII.
const char kUserFolder[] = "Zoë Đorđević";

class CommandLineTest : public ::testing::Test {
 protected:
  // Makes folder\name holding bytes; its path.
  static std::string Make(const std::string& folder, const std::string& name,
                          const std::string& bytes) {
    const std::string path = folder + "\\" + name;
    WriteBytes(path, bytes);
    return path;
  }

  // The viewer shows the file just opened: its full path, its size, its first block.
  void ExpectShows(const std::string& path, const std::string& content) {
    EXPECT_EQ(WaitForText(program.Control(IDC_DISPLAY), content.substr(0, kFirstBlock)),
              content.substr(0, kFirstBlock))
        << path;
    EXPECT_EQ(TextOf(program.Control(IDC_PATH)), path);
    EXPECT_EQ(TextOf(program.Control(IDC_FILESIZE)), std::to_string(content.size())) << path;
  }

  // Splits the open file into parts of maxSize bytes with the options dialog
  // as a user fills it in; an empty mask keeps the one the dialog offers.
  void Split(const std::string& maxSize, const std::string& mask = {}) {
    Click(program.Control(IDC_SPLIT));
    HWND options = program.WaitForOwned();
    ASSERT_NE(options, nullptr) << "no split options";
    ASSERT_EQ(TextOf(options), "Split File Options");
    // The dialog opens with the last split's options: from its defaults, and
    // sent, so that it is done before the typing.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(::GetDlgItem(options, IDC_DEFAULTS), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG,
                          kReplyMilliseconds, &ignored);
    ASSERT_TRUE(Type(::GetDlgItem(options, IDC_MAXSIZE), maxSize));
    if (!mask.empty()) {
      ASSERT_TRUE(Type(::GetDlgItem(options, IDC_MASK), mask));
    }
    Click(::GetDlgItem(options, IDOK));
    ASSERT_TRUE(WaitUntilGone(options)) << "the split options stayed up";
  }

  // Waits for the parts a split of source into pieces of maxSize named
  // mask1.txt, mask2.txt, ... makes in folder, checks them and returns their
  // names. A part is read once the program has let it go.
  std::vector<std::string> ExpectParts(const std::string& folder, const std::string& source,
                                       size_t maxSize, const std::string& mask) {
    std::vector<std::string> names;
    for (size_t at = 0; at < source.size(); at += maxSize) {
      names.push_back(mask + std::to_string(names.size() + 1) + ".txt");
    }
    const std::string last = folder + "\\" + names.back();
    const size_t lastSize = source.size() - (names.size() - 1) * maxSize;
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(last).size() == lastSize; }))
        << last << " did not appear with " << lastSize << " bytes";
    std::string joined;
    for (size_t part = 0; part < names.size(); ++part) {
      const std::string bytes = ReadBytes(folder + "\\" + names[part]);
      EXPECT_EQ(bytes.size(), std::min(maxSize, source.size() - part * maxSize)) << names[part];
      joined += bytes;
    }
    EXPECT_TRUE(joined == source) << "the parts " << mask << "* joined are not the source";
    return names;
  }

  static void Remove(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      EXPECT_TRUE(::DeleteFileW(Wide((folder + "\\" + name).c_str()).c_str())) << name;
    }
  }

  static std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  // The stop-icon box the framework shows for a file error, answered with OK.
  void ExpectFileErrorBox(const std::string& text) {
    HWND box = program.WaitForOwned();
    ASSERT_NE(box, nullptr) << "no box for " << text;
    EXPECT_EQ(TextOf(box), "Plankview");
    EXPECT_EQ(TextOf(::GetDlgItem(box, kMessageBoxText)), text);
    EXPECT_EQ(StandardIconShown(box), ::LoadIconW(nullptr, IDI_HAND)) << "not the stop icon";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntilGone(box));
  }

  // Chooses path in the open-file dialog as a user typing it into "File name" does.
  static void ChooseFile(HWND dialog, const std::string& path) {
    HWND name = ::GetDlgItem(dialog, kFileNameBox);
    // The name box is a combo box holding an edit.
    HWND combo = ::FindWindowExW(name, nullptr, L"ComboBox", nullptr);
    HWND edit = ::FindWindowExW(combo != nullptr ? combo : name, nullptr, L"Edit", nullptr);
    EXPECT_TRUE(Type(edit != nullptr ? edit : name, path));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }

  void SetUp() override { ForgetSettings(); }
  // Before the folder goes: the program may hold files in it.
  void TearDown() override {
    program.End();
    ForgetSettings();
  }

  TempDir dir;
  Program program;
};

// Every name as typed reaches the file system and comes back to the user:
// none may be squeezed through the ANSI code page (two Cyrillic names that
// differ in one letter would then open the same "?????.txt"), normalised, or
// cut at a surrogate pair.
TEST_F(CommandLineTest, OpensAndSplitsFilesNamedInAnyScript) {
  const char* const names[] = {
      "Отчёт 日本.txt",          // Cyrillic and Japanese, with a space
      "Αναφορά.txt",             // Greek
      "報告書.txt",              // Japanese alone
      "Notes \U0001F4DD.txt",    // an emoji, outside the BMP
      "Re\u0301sume\u0301.txt",  // e and a combining acute, not the composed é
      "Отчёт.txt",               // these two differ only in ё/е, neither in cp1252
      "Отчет.txt",
  };
  const std::string folder = dir.File(kUserFolder);
  MakeFolders(folder);
  const std::vector<std::string> sources(std::begin(names), std::end(names));
  std::vector<std::string> contents;
  for (size_t i = 0; i < std::size(names); ++i) {
    contents.push_back(TextFile(4100 + 333 * i, static_cast<int>(i)));
    Make(folder, names[i], contents.back());
  }

  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    // The split options of the last round would be kept: each round starts afresh.
    ForgetSettings();
    const std::string path = folder + "\\" + names[i];
    // Started elsewhere: the parts land beside the source only if its folder became current.
    ASSERT_TRUE(program.Start(Quoted(path), dir.Path()));
    ExpectShows(path, contents[i]);
    EXPECT_EQ(TextOf(program.Window()), std::string(names[i]) + " - Plankview V2.0");

    ASSERT_NO_FATAL_FAILURE(Split("2000"));
    const std::vector<std::string> parts = ExpectParts(folder, contents[i], 2000, "File_");
    std::vector<std::string> expected = sources;
    expected.insert(expected.end(), parts.begin(), parts.end());
    EXPECT_EQ(NamesIn(folder), Sorted(expected));

    ASSERT_NO_FATAL_FAILURE(Split("1500", "Часть_"));
    const std::vector<std::string> cyrillicParts = ExpectParts(folder, contents[i], 1500, "Часть_");
    const std::string written = std::to_string(cyrillicParts.size()) + " parts written to " +
                                folder + " (Часть_1.txt to " + cyrillicParts.back() + ").";
    EXPECT_EQ(WaitForText(program.Control(IDC_STATUS), written), written);
    expected.insert(expected.end(), cyrillicParts.begin(), cyrillicParts.end());
    EXPECT_EQ(NamesIn(folder), Sorted(expected));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{kUserFolder});
    EXPECT_EQ(TextOf(program.Control(IDC_PATH)), path) << "after the splits";

    EXPECT_EQ(program.Close(), 0);
    Remove(folder, parts);
    Remove(folder, cyrillicParts);
  }
}

// A shell, a shortcut and a user at a prompt hand the name over in these forms.
TEST_F(CommandLineTest, OpensTheFirstArgumentQuotedOrNotFullOrRelative) {
  const std::string folder = dir.File(kUserFolder);
  const std::string plain = dir.File("plain");
  MakeFolders(folder);
  MakeFolders(plain);
  const std::string spacedText = TextFile(3000, 1), unspacedText = TextFile(2500, 2),
                    otherText = TextFile(2100, 3);
  const std::string spaced = Make(folder, "Отчёт 日本.txt", spacedText);
  const std::string unspaced = Make(plain, "данные.txt", unspacedText);
  const std::string other = Make(folder, "другой.txt", otherText);
  ASSERT_EQ(unspaced.find(' '), std::string::npos) << "the temporary folder has a space";

  struct Form {
    const char* what;
    std::string arguments;
    std::string folder;  // the program's current folder at start
    const std::string& opened;
    const std::string& content;
  };
  const Form forms[] = {
      {"quoted full path", Quoted(spaced), plain, spaced, spacedText},
      {"unquoted full path", unspaced, folder, unspaced, unspacedText},
      {"forward slashes", Quoted(ForwardSlashes(spaced)), plain, spaced, spacedText},
      {"relative name", Quoted("Отчёт 日本.txt"), folder, spaced, spacedText},
      {"relative name, unquoted", "данные.txt", plain, unspaced, unspacedText},
      {"relative path through ..", Quoted("..\\" + std::string(kUserFolder) + "\\другой.txt"),
       plain, other, otherText},
      {"two arguments", Quoted(other) + " " + Quoted(spaced), plain, other, otherText},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    ASSERT_TRUE(program.Start(form.arguments, form.folder));
    ExpectShows(form.opened, form.content);
    EXPECT_EQ(program.Close(), 0);
  }
}

// A name that cannot be opened gets the stop-icon box naming the full path,
// over the window, which then works as if started with no name.
TEST_F(CommandLineTest, ReportsANameItCannotOpenAndThenWorks) {
  const std::string folder = dir.File(kUserFolder);
  MakeFolders(folder);
  const std::string held = Make(folder, "занят.txt", TextFile(100, 4));
  const std::string chosenText = TextFile(2600, 5);
  const std::string chosen = Make(folder, "выбран.txt", chosenText);
  const HeldFile holder(held);
  ASSERT_TRUE(holder.IsHeld());

  struct Failure {
    const char* what;
    std::string arguments;
    std::string failed;  // the full path the program tried
    std::string message;
  };
  const std::string missing = folder + "\\нет такого.txt";
  const std::string missingHere = folder + "\\нет.txt";
  const Failure failures[] = {
      {"missing file", Quoted(missing), missing, missing + " was not found."},
      {"missing file, relative", "нет.txt", missingHere, missingHere + " was not found."},
      {"folder", Quoted(folder), folder, "Access to " + folder + " was denied."},
      {"file held by another program", Quoted(held), held,
       "A sharing violation occurred while accessing " + held + "."},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    ASSERT_TRUE(program.Start(failure.arguments, folder));
    EXPECT_EQ(TextOf(program.Window()), "Plankview V2.0");
    ASSERT_NO_FATAL_FAILURE(ExpectFileErrorBox(failure.message));

    // The path tried stays in view, so the user sees what failed; nothing is open.
    EXPECT_EQ(TextOf(program.Control(IDC_PATH)), failure.failed);
    EXPECT_EQ(TextOf(program.Control(IDC_FILESIZE)), "0");
    EXPECT_EQ(TextOf(program.Control(IDC_DISPLAY)), "");

    ExpectSplitAsksForAFile(program);
    if (HasFatalFailure()) return;

    Click(program.Control(IDC_BROWSE));
    HWND open = program.WaitForOwned();
    ASSERT_NE(open, nullptr) << "no open-file dialog";
    ChooseFile(open, chosen);
    ASSERT_TRUE(WaitUntilGone(open)) << "the open-file dialog stayed up";
    ExpectShows(chosen, chosenText);

    EXPECT_EQ(program.Close(), 0);
  }
}

// Past MAX_PATH the file calls need the \\?\ form, which the user never typed
// and must never see.
TEST_F(CommandLineTest, OpensAndSplitsAFileAtALongPath) {
  std::string folder = dir.File(kUserFolder);
  for (int level = 1; Wide(folder.c_str()).size() < 280; ++level) {
    folder += "\\Папка " + std::to_string(level) + " с длинным именем";
  }
  MakeFolders(folder);
  const std::string name = "Отчёт за год.txt";
  const std::string content = TextFile(5000, 6);
  const std::string path = Make(folder, name, content);
  ASSERT_GT(Wide(path.c_str()).size(), 290u);

  ASSERT_TRUE(program.Start(Quoted(path), dir.Path()));
  ExpectShows(path, content);
  ASSERT_NO_FATAL_FAILURE(Split("2048"));
  std::vector<std::string> expected = ExpectParts(folder, content, 2048, "File_");
  expected.push_back(name);
  EXPECT_EQ(NamesIn(folder), Sorted(expected));
  EXPECT_EQ(TextOf(program.Control(IDC_PATH)), path) << "after the split";
  EXPECT_EQ(program.Close(), 0);
}

// ---- Settings kept between runs ----

bool IsChecked(HWND button) {
  DWORD_PTR state = 0;
  return ::SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kReplyMilliseconds,
                               &state) != 0 &&
         state == BST_CHECKED;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// The window's frame on the screen, as "{left, top, right, bottom}".
std::string FrameOf(HWND window) {
  const RECT r = WindowRect(window);
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

// Writes a value into the program's settings as a damaged or foreign setting would be.
void WriteSetting(const wchar_t* section, const wchar_t* entry, DWORD type, const void* data,
                  DWORD bytes) {
  const std::wstring key = std::wstring(kSettingsKey) + L"\\" + section;
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), entry, type, data, bytes),
            ERROR_SUCCESS);
}

void ExpectCentred(HWND window) {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT frame = WindowRect(window);
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

constexpr int kFileTypeBox = 0x470;  // the open-file dialog's file types (cmb1)

class SettingsTest : public CommandLineTest {
 protected:
  void Command(UINT id) const { ::PostMessageW(program.Window(), WM_COMMAND, id, 0); }

  // The Find dialog the viewer opened for Ctrl+F, once it is up.
  HWND OpenFind() const {
    Command(ID_FIND);
    HWND find = program.WaitForOwned();
    EXPECT_NE(find, nullptr) << "no Find dialog";
    if (find != nullptr) {
      EXPECT_EQ(TextOf(find), "Find");
    }
    return find;
  }

  // What "Find what" lists, top to bottom.
  static std::vector<std::string> FindTexts(HWND find) {
    HWND box = ::GetDlgItem(find, IDC_FIND_TEXT);
    std::vector<std::string> texts;
    const LRESULT count = ::SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring text(static_cast<size_t>(::SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      const LRESULT got = ::SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
      texts.push_back(Utf8(text.data(), got > 0 ? static_cast<size_t>(got) : 0));
    }
    return texts;
  }

  // Opens the open-file dialog with "...".
  HWND OpenBrowse() const {
    Click(program.Control(IDC_BROWSE));
    HWND open = program.WaitForOwned();
    EXPECT_NE(open, nullptr) << "no open-file dialog";
    return open;
  }
};

// Place and size, Hex, Wrap and Follow Tail come back on the next start (the
// menu's marks, Fixed-Width Font's among them, are the window tests'); the jump
// amount starts at 2047 whatever it was set to.
TEST_F(SettingsTest, TheViewersPlaceSizeAndViewChoicesComeBackOnTheNextStart) {
  const std::string file = Make(dir.Path(), "view.txt", TextFile(3000, 7));
  ASSERT_TRUE(program.Start(Quoted(file)));
  ExpectShows(file, TextFile(3000, 7));
  HWND window = program.Window();
  ::SetWindowPos(window, nullptr, 37, 41, 980, 720, SWP_NOZORDER | SWP_NOACTIVATE);
  const std::string placed = "{37, 41, 1017, 761}";
  EXPECT_TRUE(WaitFor([&] { return FrameOf(window) == placed; })) << FrameOf(window);
  for (UINT id : {ID_VIEW_HEX, ID_VIEW_WRAP, ID_VIEW_FIXED_FONT, ID_VIEW_FOLLOW}) Command(id);
  EXPECT_TRUE(WaitFor([&] { return IsChecked(program.Control(IDC_FOLLOW)); }));
  ASSERT_TRUE(Type(program.Control(IDC_JUMP), "100"));
  Click(program.Control(IDC_SET));
  EXPECT_EQ(WaitForText(program.Control(IDC_POSITION), "3000"), "3000");
  EXPECT_EQ(program.Close(), 0);

  ASSERT_TRUE(program.Start(Quoted(file)));
  window = program.Window();
  EXPECT_EQ(FrameOf(window), placed);
  EXPECT_FALSE(::IsZoomed(window));
  EXPECT_EQ(WaitForText(program.Control(IDC_FILESIZE), "3000"), "3000");
  for (int box : {IDC_HEX, IDC_WRAP, IDC_FOLLOW})
    EXPECT_TRUE(IsChecked(program.Control(box))) << box;
  // Followed, the file opened at start shows its end; in hex, as a dump.
  EXPECT_EQ(WaitForText(program.Control(IDC_POSITION), "3000"), "3000");
  // The last 2047 bytes: from 953, 0x3B9.
  EXPECT_EQ(TextOf(program.Control(IDC_DISPLAY)).substr(0, 10), "000003B9  ");
  EXPECT_EQ(TextOf(program.Control(IDC_JUMP)), "2047");
  // Turned off by the user, each stays off.
  for (UINT id : {ID_VIEW_HEX, ID_VIEW_WRAP, ID_VIEW_FOLLOW}) Command(id);
  EXPECT_TRUE(WaitFor([&] { return !IsChecked(program.Control(IDC_FOLLOW)); }));
  ::PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(window) != FALSE; }));
  EXPECT_EQ(program.Close(), 0);

  ASSERT_TRUE(program.Start());
  window = program.Window();
  EXPECT_TRUE(::IsZoomed(window)) << "not maximised again";
  for (int box : {IDC_HEX, IDC_WRAP, IDC_FOLLOW})
    EXPECT_FALSE(IsChecked(program.Control(box))) << box;
  // Restored from maximised, it goes back to the place it had before.
  ::PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitFor([&] { return FrameOf(window) == placed; })) << FrameOf(window);
  // Minimised as it closes, it comes back as it was before that.
  ::PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(WaitFor([&] { return ::IsIconic(window) != FALSE; }));
  EXPECT_EQ(program.Close(), 0);

  ASSERT_TRUE(program.Start());
  EXPECT_FALSE(::IsIconic(program.Window()));
  EXPECT_EQ(FrameOf(program.Window()), placed);
  EXPECT_EQ(program.Close(), 0);
}

// A place on no monitor there is now, and values of the wrong type or out of
// range, read as their defaults: no box, the window centred, the boxes as a
// new user has them.
TEST_F(SettingsTest, DamagedOrOffScreenSettingsReadAsTheirDefaults) {
  WINDOWPLACEMENT away{};
  away.length = sizeof away;
  away.showCmd = SW_SHOWNORMAL;
  away.rcNormalPosition = {-30000, -30000, -29000, -29300};
  const DWORD two = 2, seven = 7, ninetyNine = 99;
  const wchar_t yes[] = L"yes";
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Viewer", L"Placement", REG_BINARY, &away, sizeof away));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Viewer", L"Hex", REG_SZ, yes, sizeof yes));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Viewer", L"Wrap", REG_DWORD, &seven, sizeof seven));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Viewer", L"FollowTail", REG_BINARY, &two, 1));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Find", L"MatchCase", REG_DWORD, &two, sizeof two));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Find", L"Text1", REG_DWORD, &two, sizeof two));
  ASSERT_NO_FATAL_FAILURE(
      WriteSetting(L"Open", L"Filter", REG_DWORD, &ninetyNine, sizeof ninetyNine));
  ASSERT_NO_FATAL_FAILURE(WriteSetting(L"Recent Files", L"File1", REG_DWORD, &two, sizeof two));
  const std::string file = Make(dir.Path(), "plain.txt", TextFile(100, 8));

  ASSERT_TRUE(program.Start(Quoted(file)));
  ExpectShows(file, TextFile(100, 8));
  ExpectCentred(program.Window());
  for (int box : {IDC_HEX, IDC_WRAP, IDC_FOLLOW})
    EXPECT_FALSE(IsChecked(program.Control(box))) << box;
  HWND find = OpenFind();
  ASSERT_NE(find, nullptr);
  EXPECT_FALSE(IsChecked(::GetDlgItem(find, IDC_MATCH_CASE)));
  EXPECT_EQ(FindTexts(find), std::vector<std::string>{});
  ::PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntilGone(find));
  HWND open = OpenBrowse();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(TextOf(::GetDlgItem(open, kFileTypeBox)), "Text Files (*.txt)");
  ::PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntilGone(open));
  EXPECT_EQ(program.Close(), 0);
}

// Direction, Match case, Regular expression and Wrap around, and the texts
// searched for, most recent first, none twice.
TEST_F(SettingsTest, FindsChoicesAndItsLastTextsComeBackOnTheNextStart) {
  const std::string content = TextFile(20000, 9);
  const std::string file = Make(dir.Path(), "find.txt", content);
  ASSERT_TRUE(program.Start(Quoted(file)));
  ExpectShows(file, content);
  struct Search {
    const char* text;
    bool choices;  // Match case, Regular expression, Wrap around and Up
  };
  // Each from the block the last one showed, so each is there to find.
  for (const Search& search : {Search{"line 100:", false}, Search{"line 200:", false},
                               Search{"line 300:", false}, Search{"line 100:", true}}) {
    SCOPED_TRACE(search.text);
    HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    HWND edit = ::FindWindowExW(::GetDlgItem(find, IDC_FIND_TEXT), nullptr, L"Edit", nullptr);
    ASSERT_TRUE(Type(edit, search.text));
    if (search.choices) {
      for (int id : {IDC_MATCH_CASE, IDC_FIND_REGEX, IDC_FIND_WRAP, IDC_FIND_UP}) {
        Click(::GetDlgItem(find, id));
      }
      EXPECT_TRUE(WaitFor([&] { return IsChecked(::GetDlgItem(find, IDC_FIND_UP)); }));
    }
    Click(::GetDlgItem(find, IDOK));
    ASSERT_TRUE(WaitUntilGone(find));
    // The block at the match.
    const std::string found = search.text;
    EXPECT_TRUE(WaitFor([&] { return TextOf(program.Control(IDC_DISPLAY)).rfind(found, 0) == 0; }))
        << TextOf(program.Control(IDC_DISPLAY)).substr(0, 40);
  }
  EXPECT_EQ(program.Close(), 0);

  ASSERT_TRUE(program.Start(Quoted(file)));
  ExpectShows(file, content);
  HWND find = OpenFind();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(FindTexts(find), (std::vector<std::string>{"line 100:", "line 300:", "line 200:"}));
  for (int id : {IDC_MATCH_CASE, IDC_FIND_REGEX, IDC_FIND_WRAP, IDC_FIND_UP}) {
    EXPECT_TRUE(IsChecked(::GetDlgItem(find, id))) << id;
  }
  EXPECT_FALSE(IsChecked(::GetDlgItem(find, IDC_FIND_DOWN)));
  ::PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntilGone(find));
  EXPECT_EQ(program.Close(), 0);
}

// The open-file dialog opens in the folder of the file last opened, however
// it was opened, with the file type last chosen in it.
TEST_F(SettingsTest, TheOpenDialogsFolderAndFileTypeComeBackOnTheNextStart) {
  const std::string logs = dir.File("Журналы"), data = dir.File("data");
  MakeFolders(logs);
  MakeFolders(data);
  const std::string first = Make(logs, "first.csv", TextFile(500, 10));
  const std::string second = Make(logs, "second.csv", TextFile(600, 11));
  const std::string named = Make(data, "named.log", TextFile(700, 12));
  const std::string beside = Make(data, "beside.log", TextFile(800, 13));

  ASSERT_TRUE(program.Start({}, dir.Path()));
  HWND open = OpenBrowse();
  ASSERT_NE(open, nullptr);
  HWND types = ::GetDlgItem(open, kFileTypeBox);
  ::SendMessageW(types, CB_SETCURSEL, 4, 0);
  // As a user's choice in the list ends: its change, then its end.
  for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK}) {
    ::SendMessageW(open, WM_COMMAND, MAKEWPARAM(kFileTypeBox, code),
                   reinterpret_cast<LPARAM>(types));
  }
  EXPECT_EQ(TextOf(types), "CSV Files (*.csv)");
  ChooseFile(open, first);
  ASSERT_TRUE(WaitUntilGone(open));
  ExpectShows(first, TextFile(500, 10));
  EXPECT_EQ(program.Close(), 0);

  // Started elsewhere, a bare name chosen is looked for in the kept folder.
  ASSERT_TRUE(program.Start({}, dir.Path()));
  open = OpenBrowse();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(TextOf(::GetDlgItem(open, kFileTypeBox)), "CSV Files (*.csv)");
  ChooseFile(open, "second.csv");
  ASSERT_TRUE(WaitUntilGone(open));
  ExpectShows(second, TextFile(600, 11));
  EXPECT_EQ(program.Close(), 0);

  // A file named on the command line moves the folder too.
  ASSERT_TRUE(program.Start(Quoted(named), dir.Path()));
  ExpectShows(named, TextFile(700, 12));
  EXPECT_EQ(program.Close(), 0);
  ASSERT_TRUE(program.Start({}, dir.Path()));
  open = OpenBrowse();
  ASSERT_NE(open, nullptr);
  ChooseFile(open, "beside.log");
  ASSERT_TRUE(WaitUntilGone(open));
  ExpectShows(beside, TextFile(800, 13));
  EXPECT_EQ(program.Close(), 0);
}

// The File menu's recent files are the files opened in earlier runs, most
// recent first; one that no longer opens says so and leaves the list.
TEST_F(SettingsTest, RecentFilesOpenOnTheNextStartAndAMissingOneLeavesTheList) {
  const std::string a = Make(dir.Path(), "a.txt", TextFile(900, 14));
  const std::string b = Make(dir.Path(), "b & c.txt", TextFile(901, 15));
  const std::string c = Make(dir.Path(), "c.txt", TextFile(902, 16));
  for (const std::string& path : {a, b, c}) {
    ASSERT_TRUE(program.Start(Quoted(path)));
    EXPECT_EQ(WaitForText(program.Control(IDC_PATH), path), path);
    EXPECT_EQ(program.Close(), 0);
  }
  ASSERT_TRUE(::DeleteFileW(Wide(b.c_str()).c_str()));

  // Listed c, b, a.
  ASSERT_TRUE(program.Start());
  ::PostMessageW(program.Window(), WM_COMMAND, ID_FILE_RECENT_FIRST + 2, 0);
  ExpectShows(a, TextFile(900, 14));
  // Now a, c, b.
  ::PostMessageW(program.Window(), WM_COMMAND, ID_FILE_RECENT_FIRST + 2, 0);
  ASSERT_NO_FATAL_FAILURE(ExpectFileErrorBox(b + " was not found."));
  EXPECT_EQ(program.Close(), 0);

  // a, c: b is gone, and an item past the list does nothing.
  ASSERT_TRUE(program.Start());
  ::PostMessageW(program.Window(), WM_COMMAND, ID_FILE_RECENT_FIRST + 2, 0);
  ::PostMessageW(program.Window(), WM_COMMAND, ID_FILE_RECENT_FIRST + 1, 0);
  ExpectShows(c, TextFile(902, 16));
  EXPECT_EQ(program.WaitForOwned(), nullptr) << "a box for an item past the list";
  EXPECT_EQ(program.Close(), 0);
}

}  // namespace
