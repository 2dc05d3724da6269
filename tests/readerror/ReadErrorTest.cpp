// Reads that fail part way through a file, as from a disk with a bad spot:
// what the file class hands over before the error, and how the viewer's
// commands and a split end on one. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFile.h"
#include "CFileJoiner.h"
#include "CTextFinder.h"
#include "CoreRigs.h"
#include "JoinSet.h"
#include "ReadFaultFiles.h"
#include "Sha256.h"
#include "TestFiles.h"

namespace {

constexpr size_t kSourceSize = 60000;
constexpr uint64_t kBadSpot = 32768;

#ifdef _WIN32
constexpr long kReadFailure = 21;  // ERROR_NOT_READY: how Wine reports EIO
#else
constexpr long kReadFailure = 5;  // EIO
#endif

// The error a read at the bad spot raises, and its text for the user.
void ExpectHardwareError(const CFileException& error, const std::string& path) {
  EXPECT_EQ(error.m_cause, CFileException::hardIO);
  EXPECT_EQ(error.m_lOsError, kReadFailure);
  EXPECT_EQ(error.m_strFileName, path);
  EXPECT_EQ(error.GetErrorMessage(),
            "A hardware I/O error was reported while accessing " + path + ".");
}

class ReadErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadFaultsInjected())
        << "reads do not fail: the read-fault library must be loaded ahead of the C library "
           "(linked in natively; LD_PRELOAD under Wine, as ctest sets it)";
  }
};

struct HandOverCase {
  const char* name;
  uint64_t badFrom;
  uint64_t at;     // where the read starts
  uint32_t count;  // what it asks for
  uint32_t got;    // what it hands over before the next read fails
};

void PrintTo(const HandOverCase& c, std::ostream* out) { *out << c.name; }

class HandOverTest : public ReadErrorTest, public ::testing::WithParamInterface<HandOverCase> {};

// Bytes read before the failing spot are handed over; the read that starts
// there fails, and the offset stays at it.
TEST_P(HandOverTest, BytesBeforeTheBadSpotComeThenTheReadFails) {
  const HandOverCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(FaultyName("source.dat", c.badFrom));
  const std::string bytes = PatternBytes(kSourceSize, 7);
  WriteBytes(path, bytes);

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
  file.Seek(static_cast<int64_t>(c.at));
  std::vector<char> buffer(c.count);
  if (c.got > 0) {
    ASSERT_EQ(file.Read(buffer.data(), c.count), c.got);
    EXPECT_TRUE(std::string(buffer.data(), c.got) == bytes.substr(c.at, c.got));
  }
  const uint64_t failingSpot = c.at + c.got;
  EXPECT_EQ(file.GetPosition(), failingSpot);
  bool thrown = false;
  try {
    file.Read(buffer.data(), c.count);
  } catch (const CFileException& error) {
    thrown = true;
    ExpectHardwareError(error, path);
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(file.GetPosition(), failingSpot);
  file.Close();
  EXPECT_TRUE(BytesPastTheFault(path) == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    ReadError, HandOverTest,
    ::testing::Values(HandOverCase{"AcrossTheSpot", kBadSpot, 30000, 10000, 2768},
                      HandOverCase{"OneByteBeforeTheSpot", kBadSpot, kBadSpot - 1, 10000, 1},
                      HandOverCase{"AtTheSpot", kBadSpot, kBadSpot, 10000, 0},
                      HandOverCase{"AtTheFirstByte", 0, 0, 1, 0}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

struct SplitFaultCase {
  const char* name;
  int32_t mode;
  uint32_t number;
  uint64_t badFrom;
  std::vector<size_t> parts;  // sizes of File_1.txt, File_2.txt, ... as the run left them
  size_t shownFrom;           // where the block shown when the run stopped starts
  size_t sourceSize = kSourceSize;
};

void PrintTo(const SplitFaultCase& c, std::ostream* out) { *out << c.name; }

class SplitFaultTest : public ReadErrorTest,
                       public ::testing::WithParamInterface<SplitFaultCase> {};

// The run ends at the failing read: no result, no message, the parts so far
// are the source's bytes up to the bad spot, and the source is unchanged.
// Also when the window holds its pushes for the end, as it does during a
// split: what it shows is still the last block read whole.
TEST_P(SplitFaultTest, RunStopsAtTheBadSpotWithThePartsSoFar) {
  const SplitFaultCase& c = GetParam();
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "pushes held" : "each push shown");
    SplitRig rig;
    rig.OpenSource(Printable(c.sourceSize, 3), FaultyName("source.dat", c.badFrom));
    rig.window.holdPushes = held;

    bool thrown = false;
    try {
      rig.Run(rig.Options(c.mode, c.number));
    } catch (const CFileException& error) {
      thrown = true;
      ExpectHardwareError(error, rig.source);
    }
    ASSERT_TRUE(thrown) << "the split ran to its end";
    rig.window.Flush();

    EXPECT_TRUE(rig.window.messages.empty());
    ASSERT_FALSE(rig.window.events.empty());
    EXPECT_EQ(rig.window.events.front(), "begin busy");
    EXPECT_EQ(rig.window.events.back(), "end busy");

    size_t offset = 0;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const std::string part = rig.dir.File("File_" + std::to_string(i + 1) + ".txt");
      const std::string written = ReadBytes(part);
      EXPECT_EQ(written.size(), c.parts[i]) << part;
      EXPECT_TRUE(written == rig.bytes.substr(offset, c.parts[i])) << part << " is no slice";
      offset += written.size();
    }
    EXPECT_EQ(offset, c.badFrom) << "the parts hold other than what was read before the error";
    EXPECT_FALSE(FileExists(rig.dir.File("File_" + std::to_string(c.parts.size() + 1) + ".txt")));

    EXPECT_TRUE(rig.window.controls.display ==
                rig.bytes.substr(c.shownFrom, c.badFrom - c.shownFrom));
    EXPECT_EQ(rig.window.controls.position, c.badFrom);

    rig.reader.Close();
    EXPECT_TRUE(BytesPastTheFault(rig.source) == rig.bytes) << "the source changed";
  }
}

// A part of 15000 bytes is read whole, and shown from the last line of its
// grid of 10000 bytes: its last 5000 bytes, or the bytes from its start when
// the read stops short before 10000. A part of 300000 bytes is read as 262144
// bytes, then the rest; a read that stops short after 262144 shows the grid
// piece from 260000, part of which came in the read before.
INSTANTIATE_TEST_SUITE_P(
    ReadError, SplitFaultTest,
    ::testing::Values(
        SplitFaultCase{"InsideAPiece", EqualSize, 15000, kBadSpot, {15000, 15000, 2768}, 30000},
        SplitFaultCase{"AtAPieceEdgeInsideAPart", EqualSize, 15000, 25000, {15000, 10000}, 15000},
        // The third part is opened before its first read fails.
        SplitFaultCase{"AtAPartEdge", EqualSize, 15000, 30000, {15000, 15000, 0}, 25000},
        SplitFaultCase{"ByCount", FileCount, 2, kBadSpot, {30000, 2768}, 30000},
        SplitFaultCase{"AfterAWholeRead", EqualSize, 300000, 265000, {265000}, 260000, 700000}),
    [](const ::testing::TestParamInfo<SplitFaultCase>& info) { return info.param.name; });

struct CommandFaultCase {
  const char* name;
  const char* goToFirst;  // jump point gone to before the command; null for none
  void (*command)(ReaderRig&);
  bool fails;
  size_t shownFrom, shownTo;  // the block shown after the command
};

void PrintTo(const CommandFaultCase& c, std::ostream* out) { *out << c.name; }

class CommandFaultTest : public ReadErrorTest,
                         public ::testing::WithParamInterface<CommandFaultCase> {};

// A command whose read fails ends there: nothing is pushed and the window
// keeps the block it showed. Beginning then shows the first block again.
TEST_P(CommandFaultTest, FailingReadLeavesTheShownBlock) {
  const CommandFaultCase& c = GetParam();
  ReaderRig rig;
  const std::string bytes = Printable(kSourceSize, 5);
  const std::string path = rig.MakeFile(FaultyName("view.dat", kBadSpot), bytes);
  ASSERT_TRUE(rig.Open(path));
  if (c.goToFirst) rig.GoTo(c.goToFirst);
  rig.window.ClearLog();

  bool thrown = false;
  try {
    c.command(rig);
  } catch (const CFileException& error) {
    thrown = true;
    ExpectHardwareError(error, path);
  }
  EXPECT_EQ(thrown, c.fails);
  if (c.fails) {
    EXPECT_EQ(rig.window.Count("push"), 0u);
  }
  EXPECT_TRUE(rig.window.messages.empty());
  EXPECT_TRUE(rig.window.controls.display == bytes.substr(c.shownFrom, c.shownTo - c.shownFrom));
  EXPECT_EQ(rig.window.controls.position, c.shownTo);
  EXPECT_EQ(rig.window.controls.size, kSourceSize);

  rig.reader.Beginning();
  EXPECT_TRUE(rig.window.controls.display == bytes.substr(0, 2047));
  EXPECT_EQ(rig.window.controls.position, 2047u);
}

// With the jump amount 2047: GoTo 32768 shows [30721, 32768), ending at the
// bad spot; GoTo 32000 shows [29953, 32000), just before it. A search for
// text that is not there fails at the bad spot.
INSTANTIATE_TEST_SUITE_P(
    ReadError, CommandFaultTest,
    ::testing::Values(CommandFaultCase{"NextAtTheSpot", "32768",
                                       [](ReaderRig& r) { r.reader.Next(); }, true, 30721, 32768},
                      CommandFaultCase{"NextAcrossTheSpotShowsWhatCame", "32000",
                                       [](ReaderRig& r) { r.reader.Next(); }, false, 32000, 32768},
                      CommandFaultCase{"End", nullptr, [](ReaderRig& r) { r.reader.End(); }, true,
                                       0, 2047},
                      CommandFaultCase{"GoToPastTheSpot", nullptr,
                                       [](ReaderRig& r) { r.GoTo("40000"); }, true, 0, 2047},
                      // Printable bytes hold no blank, so the search reads on to the bad spot.
                      CommandFaultCase{"FindReachingTheSpot", nullptr,
                                       [](ReaderRig& r) {
                                         CTextFinder finder(r.reader);
                                         finder.Find("not here", false, FindDirection::down);
                                       },
                                       true, 0, 2047}),
    [](const ::testing::TestParamInfo<CommandFaultCase>& info) { return info.param.name; });

// A part that cannot be read ends a join with the error naming the part,
// found by the copy or by the check of its checksum, whichever comes first,
// and leaves no joined file.
TEST_F(ReadErrorTest, AJoinStopsAtAPartThatCannotBeReadAndLeavesNoOutput) {
  for (const bool byList : {true, false}) {
    SCOPED_TRACE(byList ? "by list" : "by name");
    TempDir dir;
    const std::string bytes = Printable(3 * 20000, 5);
    const std::vector<std::string> names = {"File_1.txt", "File_2.txt",
                                            FaultyName("File_3.txt", 7000)};
    std::string list;
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string part = bytes.substr(k * 20000, 20000);
      WriteBytes(dir.File(names[k]), part);
      Sha256 hash;
      hash.Update(part.data(), part.size());
      list += Sha256::Hex(hash.Finish()) + "  " + names[k] + "\n";
    }
    if (byList) WriteBytes(dir.File("whole.txt.sha256"), list);
    JoinSet set = FindJoinSet(dir.File(byList ? "whole.txt.sha256" : "File_1.txt"));
    if (!byList) {
      // The marked name is not found by its number: the set is given its parts.
      set.parts.push_back(dir.File(names[2]));
    }
    ASSERT_EQ(set.parts.size(), 3u);
    const std::string output = dir.File("whole.txt");
    DirectRunner runner;

    bool thrown = false;
    try {
      CFileJoiner().Join(set, output, runner);
    } catch (const CFileException& error) {
      thrown = true;
      ExpectHardwareError(error, dir.File(names[2]));
    }
    EXPECT_TRUE(thrown) << "the join ran to its end";
    EXPECT_FALSE(FileExists(output));
  }
}

}  // namespace
