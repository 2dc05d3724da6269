// A log that another program writes while the viewer shows it: the writer's
// calls (a logger's share modes, appends, a cut, a rename, a delete) never
// fail, File Size follows the file, Follow Tail keeps its end in view, and the
// status line says when it became shorter, was replaced or deleted.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CLiveFileCommand.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Another program's handle on the log, through the calls a logger makes.
class LogWriter {
 public:
  // FILE_APPEND_DATA as loggers open their log, sharing what share says;
  // the file is made when missing.
  LogWriter(const std::string& path, DWORD share)
      : m_handle(::CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, share, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~LogWriter() { Close(); }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  bool Append(const std::string& bytes) {
    DWORD put = 0;
    return ::WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
           put == bytes.size();
  }
  void Close() {
    if (IsOpen()) ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_handle;
};

constexpr DWORD kShareRead = FILE_SHARE_READ;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Cuts the file to length (copy-then-truncate rotation), or writes bytes over
// it at offset, through a handle of its own, as another program would.
bool Truncate(const std::string& path, uint64_t length) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  const bool cut = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  return cut;
}
bool Overwrite(const std::string& path, uint64_t offset, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD put = 0;
  const bool written =
      ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  ::CloseHandle(file);
  return written;
}
bool Rename(const std::string& from, const std::string& to) {
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}
bool Delete(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != FALSE; }

// Numbered lines of 20 bytes, CR LF, from first on.
std::string Lines(int first, int count) {
  std::string lines;
  for (int k = first; k < first + count; ++k) {
    char line[32];
    std::snprintf(line, sizeof line, "log line %09d\r\n", k);
    lines += line;
  }
  return lines;
}

class LiveFileTest : public ViewerTest {
 protected:
  // Opens the file as a drop does, the way a user opens it.
  void OpenAsUser(const std::string& file) {
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0);
  }
  // One check, as the timer makes it.
  void Tick() { viewer.SendMessage(WM_TIMER, CLiveFileCommand::timerId, 0); }
  bool Following() const { return ::IsDlgButtonChecked(viewer.m_hWnd, IDC_FOLLOW) == BST_CHECKED; }
  bool FollowItemChecked() const {
    return (::GetMenuState(::GetMenu(viewer.m_hWnd), MenuItem("&View", "Follow &Tail\tCtrl+T"),
                           MF_BYCOMMAND) &
            MF_CHECKED) != 0;
  }
  void ExpectFollowing(bool following) const {
    EXPECT_EQ(Following(), following);
    EXPECT_EQ(FollowItemChecked(), following);
  }
  // View, Follow Tail, chosen and carried out before it returns.
  void Follow() { viewer.SendMessage(WM_COMMAND, MenuItem("&View", "Follow &Tail\tCtrl+T"), 0); }
  // The last character of the display box is in its view.
  bool LastLineInView() const {
    const HWND box = Item(IDC_DISPLAY);
    const auto length = static_cast<WPARAM>(::GetWindowTextLengthW(box));
    // The last line's last character, before its CR LF.
    const LRESULT at = ::SendMessageW(box, EM_POSFROMCHAR, length - 3, 0);
    RECT client;
    ::GetClientRect(box, &client);
    const int y = static_cast<short>(HIWORD(at));
    return at != -1 && y >= client.top && y < client.bottom;
  }
  std::string Status() const { return Text(IDC_STATUS); }
  // What the display box tells the window of a scroll past its text.
  void Scroll(int code) {
    viewer.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0),
                       reinterpret_cast<LPARAM>(Item(IDC_DISPLAY)));
  }

  std::string path = dir.File("grow.log");
};

// The writer appends with each logger's share mode, cuts the file short and
// deletes it while the viewer shows it: none of its calls fails, File Size
// shows each change (the first by the timer alone), End and Next go by the
// new length, and the status line says when the file became shorter.
TEST_F(LiveFileTest, FileSizeFollowsAWriterThatAppendsCutsAndDeletes) {
  const std::string first = Lines(0, 200);  // 4000 bytes
  WriteBytes(path, first);
  script.Then([&] {
    OpenAsUser(path);
    EXPECT_EQ(Text(IDC_FILESIZE), "4000");
    LogWriter writer(path, kShareRead);
    ASSERT_TRUE(writer.IsOpen()) << ::GetLastError();
    EXPECT_TRUE(writer.Append(Lines(200, 10)));
  });
  script.Until([&] { return Text(IDC_FILESIZE) == "4200"; });
  script.Then([&] {
    // Not following: the block shown stays.
    EXPECT_EQ(Text(IDC_DISPLAY), first.substr(0, 2047));
    LogWriter writer(path, kShareReadWrite);
    ASSERT_TRUE(writer.IsOpen()) << ::GetLastError();
    EXPECT_TRUE(writer.Append(Lines(210, 5)));
    Tick();
    EXPECT_EQ(Text(IDC_FILESIZE), "4300");
    Click(IDC_END);
    const std::string all = Lines(0, 215);
    ExpectBlock(all.substr(4300 - 2047), 4300);
    EXPECT_TRUE(writer.Append(Lines(215, 5)));
    Click(IDOK);  // Next past the old end
    ExpectBlock(Lines(215, 5), 4400);
    EXPECT_EQ(Text(IDC_FILESIZE), "4400");
    EXPECT_EQ(Status(), "");

    // Cut, the block shown still whole: only the size.
    Click(IDC_BEGINNING);
    EXPECT_TRUE(Truncate(path, 3000));
    Tick();
    EXPECT_EQ(Text(IDC_FILESIZE), "3000");
    ExpectBlock(first.substr(0, 2047), 2047);
    EXPECT_EQ(Status(), "");
    // Cut into the block shown.
    EXPECT_TRUE(Truncate(path, 100));
    Tick();
    ExpectBlock(first.substr(0, 100), 100);
    EXPECT_EQ(Text(IDC_FILESIZE), "100");
    EXPECT_EQ(Status(), "grow.log became shorter; showing it again from the start.");

    // The delete goes through and what was open stays shown. (Wine 8 keeps a
    // deleted file that someone holds under its name, opening as before, so
    // only Windows lets the check see this delete; a name that leads to no
    // file is said to be deleted below, in the rotation.)
    writer.Close();
    EXPECT_TRUE(Delete(path)) << ::GetLastError();
    Tick();
    ExpectBlock(first.substr(0, 100), 100);
    Click(IDC_BEGINNING);
    ExpectBlock(first.substr(0, 100), 100);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Follow Tail (here Ctrl+T) shows the last block, scrolled to its last line, and the new
// last block after each check that finds the file grown; Next and End keep it
// (in the box too: Ctrl+End), Back, Beginning, Go, Ctrl+Home and another file
// uncheck it, box and menu alike.
TEST_F(LiveFileTest, FollowTailKeepsTheEndInViewUntilAnotherBlockIsShown) {
  WriteBytes(path, Lines(0, 1000));
  const std::string other = dir.File("other.log");
  WriteBytes(other, "another file");
  script.Then([&] {
    OpenAsUser(path);
    HoldKey(VK_CONTROL, VK_LCONTROL, true);
    PostKey(::GetFocus(), 'T');
  });
  script.Then([&] {
    HoldKey(VK_CONTROL, VK_LCONTROL, false);
    ExpectFollowing(true);
    ExpectBlock(Lines(0, 1000).substr(20000 - 2047), 20000);
    EXPECT_TRUE(LastLineInView());
    LogWriter writer(path, kShareRead);
    ASSERT_TRUE(writer.IsOpen()) << ::GetLastError();
    EXPECT_TRUE(writer.Append(Lines(1000, 3)));
    Tick();
    ExpectBlock(Lines(0, 1003).substr(20060 - 2047), 20060);
    EXPECT_EQ(Text(IDC_FILESIZE), "20060");
    EXPECT_TRUE(LastLineInView());
    Click(IDOK);
    Click(IDC_END);
    Scroll(SB_BOTTOM);  // Ctrl+End in the box
    ExpectFollowing(true);

    // While following, a cut shows the new end.
    writer.Close();
    EXPECT_TRUE(Truncate(path, 5000));
    Tick();
    ExpectBlock(Lines(0, 250).substr(5000 - 2047), 5000);
    EXPECT_EQ(Status(), "grow.log became shorter; following its new end.");
    ExpectFollowing(true);

    struct Leave {
      const char* what;
      std::function<void()> command;
    };
    const Leave leaves[] = {
        {"Back", [&] { Click(IDC_BACK); }},
        {"Beginning", [&] { Click(IDC_BEGINNING); }},
        {"Go",
         [&] {
           Type(IDC_JUMPTO, "3000");
           Click(IDC_GO);
         }},
        {"Ctrl+Home in the box", [&] { Scroll(SB_TOP); }},
        {"another file", [&] { OpenAsUser(other); }},
    };
    for (const Leave& leave : leaves) {
      SCOPED_TRACE(leave.what);
      OpenAsUser(path);
      ::SendMessageW(Item(IDC_FOLLOW), BM_CLICK, 0, 0);
      ExpectFollowing(true);
      leave.command();
      ExpectFollowing(false);
    }
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A rotated log (grow.log renamed to grow.log.1, a new grow.log written):
// the viewer opens the new one, its first block or, while following, its end.
// When a check comes between the rename and the new file, the name leads to
// no file: it is said to be deleted, what was open stays shown, and the file
// that then appears under the name is opened as a replacement.
TEST_F(LiveFileTest, ARotationIsFollowedOntoTheNewFile) {
  struct Case {
    bool following;
    bool checkBetween;
  };
  const Case cases[] = {{true, false}, {true, true}, {false, false}};
  script.Then([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.following ? "following" : "not following") +
                   (c.checkBetween ? ", a check between" : ""));
      WriteBytes(path, Lines(0, 300));
      OpenAsUser(path);
      if (c.following) Follow();
      LogWriter old(path, kShareRead);
      ASSERT_TRUE(old.IsOpen()) << ::GetLastError();
      EXPECT_TRUE(old.Append(Lines(300, 1)));
      old.Close();
      EXPECT_TRUE(Rename(path, path + ".1")) << ::GetLastError();
      if (c.checkBetween) {
        const std::string shown = Text(IDC_DISPLAY);
        Tick();
        EXPECT_EQ(Status(), "grow.log was deleted; showing what it held.");
        EXPECT_EQ(Text(IDC_DISPLAY), shown);
        Tick();  // said once; the next check leaves it
        EXPECT_EQ(Status(), "grow.log was deleted; showing what it held.");
      }
      LogWriter fresh(path, kShareRead);
      ASSERT_TRUE(fresh.IsOpen()) << ::GetLastError();
      const std::string rotated = Lines(5000, 150);  // 3000 bytes
      EXPECT_TRUE(fresh.Append(rotated));
      Tick();
      EXPECT_EQ(Status(), "grow.log was replaced by a new file; showing the new one.");
      EXPECT_EQ(Text(IDC_FILESIZE), "3000");
      if (c.following) {
        ExpectBlock(rotated.substr(3000 - 2047), 3000);
        EXPECT_TRUE(fresh.Append(Lines(5150, 1)));
        Tick();
        ExpectBlock((rotated + Lines(5150, 1)).substr(3020 - 2047), 3020);
      } else {
        ExpectBlock(rotated.substr(0, 2047), 2047);
      }
      EXPECT_EQ(Following(), c.following);
      fresh.Close();
      viewer.CloseFile();
      EXPECT_TRUE(Delete(path + ".1"));
    }
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A new file of the very length of the one shown: the length cannot tell, and
// within four checks (two seconds) the file's identity does.
TEST_F(LiveFileTest, ANewFileOfTheSameLengthIsSeenWithinFourChecks) {
  WriteBytes(path, Lines(0, 10));
  script.Then([&] {
    OpenAsUser(path);
    EXPECT_TRUE(Rename(path, path + ".1"));
    WriteBytes(path, Lines(700, 10));
    for (int check = 0; check < 4 && Status().empty(); ++check) Tick();
    EXPECT_EQ(Status(), "grow.log was replaced by a new file; showing the new one.");
    ExpectBlock(Lines(700, 10), 200);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A log its writer already holds open for writing, with either share mode
// loggers use, opens; the writer goes on, and the viewer follows.
TEST_F(LiveFileTest, OpensALogItsWriterHoldsAndFollowsIt) {
  script.Then([&] {
    for (const DWORD share : {kShareRead, kShareReadWrite}) {
      SCOPED_TRACE(share == kShareRead ? "FILE_SHARE_READ" : "FILE_SHARE_READ | FILE_SHARE_WRITE");
      LogWriter writer(path, share);
      ASSERT_TRUE(writer.IsOpen()) << ::GetLastError();
      ASSERT_TRUE(writer.Append("started\r\n"));
      OpenAsUser(path);
      EXPECT_EQ(Text(IDC_FILESIZE), "9");
      ExpectBlock("started\r\n", 9);
      Follow();
      EXPECT_TRUE(writer.Append("running\r\n"));
      Tick();
      ExpectBlock("started\r\nrunning\r\n", 18);
      viewer.CloseFile();
      writer.Close();
      ASSERT_TRUE(Delete(path));
    }
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Bytes changed in the middle, the length as it was: no check can tell, and
// Reload (F5) shows them.
TEST_F(LiveFileTest, ReloadShowsTheBlockAgainAsTheFileHoldsItNow) {
  WriteBytes(path, Lines(0, 10));
  script.Then([&] {
    OpenAsUser(path);
    EXPECT_TRUE(Overwrite(path, 20, "LOG LINE"));
    Tick();
    ExpectBlock(Lines(0, 10), 200);
    PostKey(::GetFocus(), VK_F5);
  });
  script.Then([&] {
    std::string now = Lines(0, 10);
    now.replace(20, 8, "LOG LINE");
    ExpectBlock(now, 200);
    EXPECT_EQ(Status(), "");
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace

// The line count follows the file: counted on when it grows, counted again
// when it is cut short, and a new file under the name is counted afresh.
TEST_F(LiveFileTest, TheLineCountFollowsGrowthCutsAndARotation) {
  WriteBytes(path, Lines(0, 200));
  auto untilLine = [&](const std::string& text) {
    script.Until([&, text] { return Text(IDC_LINE) == text; });
  };
  script.Then([&] { OpenAsUser(path); });
  untilLine("1 of 200");
  script.Then([&] {
    LogWriter writer(path, kShareRead);
    ASSERT_TRUE(writer.IsOpen()) << ::GetLastError();
    EXPECT_TRUE(writer.Append(Lines(200, 100)));
    writer.Close();
    Tick();
  });
  untilLine("1 of 300");
  script.Then([&] {
    EXPECT_TRUE(Truncate(path, 50 * 20));
    Tick();
    EXPECT_EQ(Status(), "grow.log became shorter; showing it again from the start.");
  });
  untilLine("1 of 50");
  script.Then([&] {
    ASSERT_TRUE(Rename(path, path + ".1"));
    WriteBytes(path, Lines(0, 7));
    Tick();
    EXPECT_EQ(Status(), "grow.log was replaced by a new file; showing the new one.");
  });
  untilLine("1 of 7");
  script.Then([&] { Close(); });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}
