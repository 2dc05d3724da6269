// The viewed file and the split's parts are disk files only. A device, pipe or
// FIFO under a file's name is refused like any other file that cannot be
// opened: the viewer's open fails quietly, and a split stops at that part with
// the parts before it kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreRigs.h"
#include "SplitChecks.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Strings = std::vector<std::string>;

// The viewer's open of path fails without a word, leaving what it showed.
void ExpectQuietOpenFailure(ReaderRig& rig, const std::string& path) {
  const RecordingOwner::Controls before = rig.window.controls;
  rig.window.ClearLog();

  EXPECT_FALSE(rig.Open(path));

  EXPECT_FALSE(rig.reader.IsOpen());
  EXPECT_TRUE(rig.window.events.empty());
  EXPECT_EQ(rig.reader.m_displayText, before.display);
  EXPECT_EQ(rig.reader.m_position, before.position);
  EXPECT_EQ(rig.reader.m_fileSize, before.size);
}

// Splits the rig's 100-byte source into parts of 40, expecting the open of
// part `failing` to stop the run: the parts before it stay as written, nothing
// is read for it, and no later part is made.
void ExpectSplitStopsAtPart(SplitRig& rig, const SplitOptions& options, uint64_t failing) {
  EXPECT_EQ(rig.Run(options), SplitResult::failure);

  EXPECT_EQ(rig.window.messages,
            (Strings{"Error opening output file. Terminating split sequence."}));
  ExpectBusyBracket(rig.window);
  // One piece is read, and shown, for each part written.
  EXPECT_EQ(rig.window.Count("push"), failing - 1);
  for (uint64_t k = 1; k < failing; ++k) {
    EXPECT_EQ(ReadBytes(options.OutputName(k)), rig.bytes.substr((k - 1) * 40, 40)) << "part " << k;
  }
  EXPECT_FALSE(FileExists(options.OutputName(failing + 1)));
  rig.reader.Close();
  EXPECT_TRUE(ReadBytes(rig.source) == rig.bytes);
}

#ifdef _WIN32

// Whether Windows opens path as a device here: COM1 needs a serial port.
bool OpensAsDevice(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) == FILE_TYPE_CHAR;
  CloseHandle(handle);
  return device;
}

TEST(DeviceFile, ViewerRefusesADeviceNameOrAPipe) {
  ReaderRig rig;
  ASSERT_TRUE(rig.Open(rig.MakeFile("shown.txt", Printable(300))));
  ExpectQuietOpenFailure(rig, rig.dir.File("NUL.txt"));
  OwnPipe pipe;
  ExpectQuietOpenFailure(rig, pipe.Name());
}

TEST(DeviceFile, SplitIntoAPipeStops) {
  // The mask is the pipe's name without its last character, which the part
  // number supplies.
  const std::string prefix = UniquePipePrefix();
  OwnPipe pipe(prefix + "1");
  SplitRig rig;
  rig.OpenSource(PatternBytes(100, 41));
  SplitOptions options = rig.Options(EqualSize, 40);
  options.mask = prefix;
  options.extension = "";
  ASSERT_EQ(options.OutputName(1), pipe.Name());
  ExpectSplitStopsAtPart(rig, options, 1);
}

// A mask or extension holding a character no Windows file system takes in a
// name: the first part cannot be opened, and nothing is written under another
// name (Wine would write "a:b1.txt" as such, NTFS a stream of a file "a").
TEST(DeviceFile, SplitIntoANameWindowsCannotTakeStopsAtTheFirstPart) {
  for (const char* name : {"a?b", "a:b", "a*b", "a|b"}) {
    SCOPED_TRACE(name);
    SplitRig rig;
    SplitOptions options = rig.Options(EqualSize, 40);
    options.mask = rig.dir.File(name);
    rig.OpenSource(PatternBytes(100, 44));
    ExpectSplitStopsAtPart(rig, options, 1);
    EXPECT_EQ(Listing(rig.dir), (Strings{rig.source}));
  }
}

TEST(DeviceFile, SplitWithTheMaskComStopsAtCom1) {
  SplitRig rig;
  SplitOptions options = rig.Options(EqualSize, 40);
  options.mask = rig.dir.File("COM");
  if (!OpensAsDevice(options.OutputName(1))) GTEST_SKIP() << "no COM1 on this machine";
  rig.OpenSource(PatternBytes(100, 43));
  ExpectSplitStopsAtPart(rig, options, 1);
  EXPECT_EQ(Listing(rig.dir), (Strings{rig.source}));
}

#else

TEST(DeviceFile, ViewerRefusesAFifoOrADevice) {
  ReaderRig rig;
  ASSERT_TRUE(rig.Open(rig.MakeFile("shown.txt", Printable(300))));
  const std::string fifo = rig.dir.File("fifo.txt");
  MakeFifo(fifo);
  {
    FifoWatchdog watchdog(fifo);
    ExpectQuietOpenFailure(rig, fifo);
    EXPECT_FALSE(watchdog.Fired()) << "the open waited for a writer";
  }
  ExpectQuietOpenFailure(rig, "/dev/null");
}

// Part 2 is a FIFO with nobody at its other end (whose open would wait for a
// reader), a FIFO that is being read, or a link to a device.
TEST(DeviceFile, SplitStopsAtAPartThatIsNoFileKeepingThePartBefore) {
  struct Case {
    const char* label;
    std::function<void(const std::string&)> make;
    bool read;  // whether the test holds the FIFO's other end open
  };
  const Case cases[] = {
      {"FIFO", MakeFifo, false},
      {"FIFO being read", MakeFifo, true},
      {"link to /dev/null",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SplitRig rig;
    rig.OpenSource(PatternBytes(100, 47));
    const SplitOptions options = rig.Options(EqualSize, 40);
    const std::string part2 = options.OutputName(2);
    c.make(part2);
    const int otherEnd = c.read ? open(part2.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (c.read) {
      ASSERT_GE(otherEnd, 0);
    }
    {
      FifoWatchdog watchdog(part2);
      ExpectSplitStopsAtPart(rig, options, 2);
      EXPECT_FALSE(watchdog.Fired()) << "the open waited for a reader";
    }
    if (c.read) {
      char byte;
      EXPECT_EQ(read(otherEnd, &byte, 1), 0) << "something was written into the FIFO";
      close(otherEnd);
    }
  }
}

#endif

}  // namespace
