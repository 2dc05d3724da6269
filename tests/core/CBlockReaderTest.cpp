#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBlockReader.h"
#include "CoreRigs.h"

namespace {

using Controls = RecordingOwner::Controls;
using Strings = std::vector<std::string>;

// What the user reads when a jump amount or jump point is refused.
const char kJumpRange[] = "Please specify a range from 1 to 9999 when setting the jump.";

// The block [start, end) of the content, as a command should show it; or
// kUnchanged: nothing pushed, and the shown fields as they were.
struct View {
  int64_t start;
  int64_t end;
};
constexpr View kUnchanged{-1, -1};

// Runs one command and checks what it showed against what was shown before.
void Step(ReaderRig& rig, const std::string& content, const std::string& name, View view,
          const std::function<void()>& command) {
  SCOPED_TRACE(name);
  const Controls before = rig.window.controls;
  rig.window.ClearLog();
  command();
  EXPECT_EQ(rig.window.controls.size, before.size);
  EXPECT_TRUE(rig.window.messages.empty());
  if (view.start < 0) {
    EXPECT_TRUE(rig.window.pushes.empty());
    EXPECT_EQ(rig.reader.m_displayText, before.display);
    EXPECT_EQ(rig.reader.m_position, before.position);
    return;
  }
  ASSERT_EQ(rig.window.pushes.size(), 1u);
  const std::string shown = content.substr(view.start, view.end - view.start);
  EXPECT_EQ(rig.reader.m_displayText, shown);
  EXPECT_EQ(rig.reader.m_position, static_cast<uint64_t>(view.end));
  EXPECT_EQ(rig.window.controls.display, shown);
  EXPECT_EQ(rig.window.controls.position, static_cast<uint64_t>(view.end));
}

TEST(BlockReader, OpenPullsAndPushesTheSizeThenShowsTheFirstBlock) {
  ReaderRig rig;
  const std::string content = Printable(5000);
  const std::string path = rig.MakeFile("a.txt", content);
  rig.window.controls.display = "typed into the box";

  ASSERT_TRUE(rig.Open(path));

  EXPECT_EQ(rig.window.events, (Strings{"pull", "push", "pull", "push"}));
  ASSERT_EQ(rig.window.pushes.size(), 2u);
  // The first push shows the new size and position 0 before any block is read;
  // a pull after the change would have put the old values back.
  EXPECT_EQ(rig.window.pushes[0].size, 5000u);
  EXPECT_EQ(rig.window.pushes[0].position, 0u);
  EXPECT_EQ(rig.window.pushes[0].display, "typed into the box");
  EXPECT_EQ(rig.window.pushes[1].display, content.substr(0, 2047));
  EXPECT_EQ(rig.window.pushes[1].position, 2047u);
  EXPECT_EQ(rig.window.pushes[1].size, 5000u);
  EXPECT_EQ(rig.window.pushes[1].path, path);
  EXPECT_TRUE(rig.reader.IsOpen());
  EXPECT_EQ(rig.reader.FileSize(), 5000u);
}

// Open, End, Next, Back and Beginning on files around the default jump of 2047.
TEST(BlockReader, WalksFilesAroundTheJumpAmount) {
  struct WalkCase {
    int64_t size;
    View open, end, next, back, beginning;
  };
  const WalkCase cases[] = {
      {1, {0, 1}, kUnchanged, kUnchanged, kUnchanged, {0, 1}},
      {2046, {0, 2046}, kUnchanged, kUnchanged, kUnchanged, {0, 2046}},
      {2047, {0, 2047}, kUnchanged, kUnchanged, kUnchanged, {0, 2047}},
      {2048, {0, 2047}, {1, 2048}, kUnchanged, {0, 2047}, {0, 2047}},
      {4094, {0, 2047}, {2047, 4094}, kUnchanged, {0, 2047}, {0, 2047}},
      {4095, {0, 2047}, {2048, 4095}, kUnchanged, {1, 2048}, {0, 2047}},
      {5000, {0, 2047}, {2953, 5000}, kUnchanged, {906, 2953}, {0, 2047}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    ReaderRig rig;
    const std::string content = Printable(static_cast<size_t>(c.size), 7);
    const std::string path = rig.MakeFile("walk.bin", content);
    ASSERT_TRUE(rig.Open(path));
    EXPECT_EQ(rig.reader.m_displayText, content.substr(c.open.start, c.open.end - c.open.start));
    EXPECT_EQ(rig.reader.m_position, static_cast<uint64_t>(c.open.end));
    EXPECT_EQ(rig.reader.m_fileSize, static_cast<uint64_t>(c.size));

    Step(rig, content, "End", c.end, [&] { rig.reader.End(); });
    Step(rig, content, "Next after End", c.next, [&] { rig.reader.Next(); });
    Step(rig, content, "Back", c.back, [&] { rig.reader.Back(); });
    Step(rig, content, "Beginning", c.beginning, [&] { rig.reader.Beginning(); });
  }
}

TEST(BlockReader, EmptyFileOpensButKeepsThePreviousText) {
  ReaderRig rig;
  ASSERT_TRUE(rig.Open(rig.MakeFile("previous.txt", "previous text")));
  const std::string empty = rig.MakeFile("empty.txt", "");
  rig.window.ClearLog();

  ASSERT_TRUE(rig.Open(empty));

  EXPECT_TRUE(rig.reader.IsOpen());
  EXPECT_EQ(rig.window.events, (Strings{"pull", "push"}));
  EXPECT_EQ(rig.reader.m_displayText, "previous text");
  EXPECT_EQ(rig.reader.m_position, 0u);
  EXPECT_EQ(rig.reader.m_fileSize, 0u);
  EXPECT_EQ(rig.window.controls.size, 0u);
  EXPECT_EQ(rig.window.controls.position, 0u);
}

TEST(BlockReader, ZeroByteCutsTheDisplayButNotThePosition) {
  // Jump 100: blocks [0, 100) and [100, 200). The zeros sit at the start, inside
  // and on both sides of the scan's 16- and 64-byte steps, and in the tail of a
  // block after its last whole 16 bytes.
  const std::vector<std::vector<size_t>> zeroSets = {
      {0},  {3},  {7},  {8},   {15},  {16},  {17},     {31},     {32},  {63},
      {64}, {96}, {99}, {100}, {150}, {199}, {70, 20}, {21, 18}, {250},
  };
  for (const std::vector<size_t>& zeros : zeroSets) {
    std::string trace = "zeros at";
    for (const size_t at : zeros) trace += " " + std::to_string(at);
    SCOPED_TRACE(trace);
    std::string content = Printable(300, 3);
    for (const size_t at : zeros) content[at] = '\0';
    const size_t first = content.find('\0');
    const size_t firstLen = std::min<size_t>(first, 100);
    const size_t secondLen = first >= 100 && first < 200 ? first - 100 : 100;

    ReaderRig rig;
    rig.SetJump("100");
    ASSERT_TRUE(rig.Open(rig.MakeFile("zero.bin", content)));
    EXPECT_EQ(rig.reader.m_displayText, content.substr(0, firstLen));
    EXPECT_EQ(rig.reader.m_position, 100u);
    rig.reader.Next();
    EXPECT_EQ(rig.reader.m_displayText, content.substr(100, secondLen));
    EXPECT_EQ(rig.reader.m_position, 200u);
  }
}

// Line ends and control bytes go to the window as they are; bytes above 0x7F
// as the legacy code page (1252 here) reads them, in UTF-8.
TEST(BlockReader, ShowsControlBytesAsTheyAreAndHighBytesAsTheCodePageReadsThem) {
  ReaderRig rig;
  const std::string bytes = "line\r\nnext\nlone\rtab\t\x01\x1b\x7f\x80\x81\x9f\xa0\xff ";
  const std::string text =
      "line\r\nnext\nlone\rtab\t\x01\x1b\x7f\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBF ";
  std::string content, shown;
  for (int i = 0; i < 100; ++i) content += bytes;
  for (size_t i = 0; i < 2047 / bytes.size(); ++i) shown += text;
  // The block of 2047 bytes ends inside a repetition, before its first control byte.
  ASSERT_EQ(2047 % bytes.size(), 17u);
  shown += "line\r\nnext\nlone\rt";
  ASSERT_TRUE(rig.Open(rig.MakeFile("raw.bin", content)));
  EXPECT_EQ(rig.reader.m_displayText, shown);
  EXPECT_EQ(rig.window.controls.display, shown);
}

TEST(BlockReader, NextAndBackShowEachBlockAsTheCodePageReadsIt) {
  ReaderRig rig;
  rig.SetJump("8");
  const std::string content =
      std::string("ASCII ok") + "caf\xE9 \x80\x81!" + std::string("\x9F\xFF\0\xE9 end", 8);
  ASSERT_TRUE(rig.Open(rig.MakeFile("cp1252.txt", content)));
  EXPECT_EQ(rig.window.controls.display, "ASCII ok");
  rig.reader.Next();
  EXPECT_EQ(rig.window.controls.display, "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81!");
  EXPECT_EQ(rig.window.controls.position, 16u);
  rig.reader.Next();  // cut at its zero byte
  EXPECT_EQ(rig.window.controls.display, "\xC5\xB8\xC3\xBF");
  EXPECT_EQ(rig.window.controls.position, 24u);
  rig.reader.Back();
  EXPECT_EQ(rig.window.controls.display, "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81!");
}

TEST(BlockReader, BackFromEachRangeOfTheOffset) {
  struct BackCase {
    uint64_t offset;
    View shown;
  };
  // Jump 10 on a file of 100 bytes.
  const BackCase cases[] = {
      {0, kUnchanged}, {10, kUnchanged}, {11, {0, 10}},  {19, {0, 10}},
      {20, {0, 10}},   {21, {1, 11}},    {55, {35, 45}}, {100, {80, 90}},
  };
  const std::string content = Printable(100, 5);
  for (const BackCase& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    ReaderRig rig;
    rig.SetJump("10");
    ASSERT_TRUE(rig.Open(rig.MakeFile("back.bin", content)));
    if (c.offset == 0) {
      rig.reader.Rewind();
    } else {
      rig.GoTo(std::to_string(c.offset));  // leaves the offset at the point
      ASSERT_EQ(rig.reader.m_position, c.offset);
    }
    Step(rig, content, "Back", c.shown, [&] { rig.reader.Back(); });
    if (c.shown.start < 0) {
      // No seek either: the next block follows the offset Back started from.
      const int64_t from = static_cast<int64_t>(c.offset);
      Step(rig, content, "Next", {from, from + 10}, [&] { rig.reader.Next(); });
    }
  }
}

TEST(BlockReader, BackAfterAShortLastBlockIsOffTheNextBoundaries) {
  ReaderRig rig;
  const std::string content = Printable(95, 11);
  rig.SetJump("10");
  ASSERT_TRUE(rig.Open(rig.MakeFile("short-tail.bin", content)));
  for (int i = 0; i < 9; ++i) rig.reader.Next();
  ASSERT_EQ(rig.reader.m_displayText, content.substr(90, 5));
  ASSERT_EQ(rig.reader.m_position, 95u);

  Step(rig, content, "Back", {75, 85}, [&] { rig.reader.Back(); });
}

TEST(BlockReader, EndAndGoToTheSizeShowTheSameBlock) {
  ReaderRig rig;
  const std::string content = Printable(100, 13);
  rig.SetJump("10");
  ASSERT_TRUE(rig.Open(rig.MakeFile("end.bin", content)));
  Step(rig, content, "End", {90, 100}, [&] { rig.reader.End(); });
  rig.reader.Beginning();
  Step(rig, content, "GoTo 100", {90, 100}, [&] { rig.GoTo("100"); });
}

TEST(BlockReader, SetJumpTakesOnlyOneToNineThousandNineHundredNinetyNine) {
  struct JumpCase {
    std::string text;
    uint32_t jump;  // 0: refused, the old jump of 50 stays
  };
  const JumpCase cases[] = {
      {"0", 0}, {"10000", 0},  {"-5", 0},       {"abc", 0}, {"", 0},           {"9999", 9999},
      {"1", 1}, {"12abc", 12}, {"  12abc", 12}, {"+7", 7},  {"4294967297", 1}, {"-4294967295", 1},
  };
  const std::string content = Printable(20000, 17);
  for (const JumpCase& c : cases) {
    SCOPED_TRACE("jump text \"" + c.text + "\"");
    ReaderRig rig;
    ASSERT_TRUE(rig.Open(rig.MakeFile("jump.bin", content)));  // offset 2047
    rig.SetJump("50");
    ASSERT_EQ(rig.reader.JumpAmount(), 50u);
    const Controls before = rig.window.controls;

    rig.window.ClearLog();
    rig.SetJump(c.text);

    const uint32_t expected = c.jump != 0 ? c.jump : 50;
    EXPECT_EQ(rig.reader.JumpAmount(), expected);
    if (c.jump == 0) {
      EXPECT_EQ(rig.window.events, (Strings{"pull", std::string("message: ") + kJumpRange}));
    } else {
      EXPECT_EQ(rig.window.events, (Strings{"pull"}));
    }
    // The typed text stays, refused or not, and nothing else is touched.
    EXPECT_EQ(rig.reader.m_jumpText, c.text);
    EXPECT_EQ(rig.window.controls.jump, c.text);
    EXPECT_EQ(rig.reader.m_displayText, before.display);
    EXPECT_EQ(rig.reader.m_position, before.position);

    const int64_t from = 2047;
    Step(rig, content, "Next with the new jump", {from, from + expected},
         [&] { rig.reader.Next(); });
  }
}

TEST(BlockReader, GoToTakesThePointAsTyped) {
  struct GoToCase {
    std::string text;
    View shown;
  };
  // Jump 10 on a file of 100 bytes, starting from block [50, 60).
  const GoToCase cases[] = {
      {"   ", {0, 10}},
      {"abc", {0, 10}},
      {"0", {0, 10}},
      {"5", {0, 10}},
      {"10", {0, 10}},
      {"11", {1, 11}},
      {"  37xyz", {27, 37}},
      {"+37", {27, 37}},
      {"100", {90, 100}},
      {"105", {95, 100}},  // the block ends at the end of the file
      {"110", kUnchanged},
      {"5000", kUnchanged},
      {"4294967306", kUnchanged},  // 2^32 + 10: read in 64 bits, not as 10
      {"-1", kUnchanged},
      {"18446744073709551615", kUnchanged},
      {"9223372036854775818", kUnchanged},  // the point less the jump is 2^63
  };
  const std::string content = Printable(100, 19);
  for (const GoToCase& c : cases) {
    SCOPED_TRACE("jump-to text \"" + c.text + "\"");
    ReaderRig rig;
    rig.SetJump("10");
    ASSERT_TRUE(rig.Open(rig.MakeFile("goto.bin", content)));
    rig.GoTo("60");
    ASSERT_EQ(rig.reader.m_position, 60u);
    Step(rig, content, "GoTo", c.shown, [&] { EXPECT_NO_THROW(rig.GoTo(c.text)); });
    EXPECT_EQ(rig.reader.m_jumpToText, c.text);
  }
}

// Past the end, GoTo does not move the offset, so the next Next goes on from
// the block on display. What counts as the end is the size measured at open:
// a pull refills the size field from its box, which must not matter.
TEST(BlockReader, GoToPastTheEndKeepsTheOffsetAndGoesByTheMeasuredSize) {
  const std::string content = Printable(100, 23);
  ReaderRig rig;
  rig.SetJump("10");
  ASSERT_TRUE(rig.Open(rig.MakeFile("end.bin", content)));
  rig.window.controls.size = 0;
  Step(rig, content, "GoTo inside", {40, 50}, [&] { rig.GoTo("50"); });
  Step(rig, content, "GoTo past the end", kUnchanged, [&] { rig.GoTo("110"); });
  Step(rig, content, "Next", {50, 60}, [&] { rig.reader.Next(); });
  EXPECT_EQ(rig.reader.FileSize(), 100u);
}

// A file that others go on writing: End, Go and Next go by its length as it
// is now, and the size field shows the length they found.
TEST(BlockReader, EndGoAndNextFollowAFileThatGrows) {
  const std::string content = Printable(100, 23);
  ReaderRig rig;
  rig.SetJump("10");
  const std::string path = rig.MakeFile("grow.log", content.substr(0, 50));
  ASSERT_TRUE(rig.Open(path));
  Step(rig, content, "GoTo the old end", {40, 50}, [&] { rig.GoTo("50"); });
  WriteBytes(path, content.substr(0, 80));
  rig.window.ClearLog();
  rig.reader.Next();
  EXPECT_EQ(rig.window.controls.display, content.substr(50, 10));
  EXPECT_EQ(rig.window.controls.size, 80u);
  WriteBytes(path, content.substr(0, 90));
  rig.GoTo("90");
  EXPECT_EQ(rig.window.controls.display, content.substr(80, 10));
  EXPECT_EQ(rig.window.controls.size, 90u);
  WriteBytes(path, content);
  rig.reader.End();
  EXPECT_EQ(rig.window.controls.display, content.substr(90, 10));
  EXPECT_EQ(rig.window.controls.size, 100u);
  EXPECT_EQ(rig.reader.FileSize(), 100u);
}

// The last block, where End on a file no longer than J would change nothing,
// and the first, both shown also for an empty file; Reload shows the block at
// the current position again, as the file now holds it.
TEST(BlockReader, ShowsTheLastAndFirstBlockAndReloadsByTheLengthNow) {
  const std::string content = Printable(30, 5);
  ReaderRig rig;
  rig.SetJump("10");
  const std::string path = rig.MakeFile("tail.log", content.substr(0, 6));
  ASSERT_TRUE(rig.Open(path));
  const auto expect = [&](const std::string& display, uint64_t position, uint64_t size) {
    EXPECT_EQ(rig.window.controls.display, display);
    EXPECT_EQ(rig.window.controls.position, position);
    EXPECT_EQ(rig.window.controls.size, size);
  };
  rig.window.controls.display = "old";
  rig.reader.ShowLastBlock();
  expect(content.substr(0, 6), 6, 6);
  WriteBytes(path, content.substr(0, 25));
  rig.reader.ShowLastBlock();
  expect(content.substr(15, 10), 25, 25);
  rig.reader.ShowFirstBlock();
  expect(content.substr(0, 10), 10, 25);
  std::string rewritten = content.substr(0, 26);
  rewritten.replace(2, 3, "XYZ");
  WriteBytes(path, rewritten);
  rig.reader.Reload();
  expect(rewritten.substr(0, 10), 10, 26);
  WriteBytes(path, "");
  for (const bool last : {true, false}) {
    SCOPED_TRACE(last ? "last of an empty file" : "first of an empty file");
    rig.window.controls.display = "old";
    last ? rig.reader.ShowLastBlock() : rig.reader.ShowFirstBlock();
    expect("", 0, 0);
  }
}

// A size a check found goes to the field without a push; a new file under the
// name is opened in its place, and a name that does not open leaves the file
// shown open.
TEST(BlockReader, TakesASizeAndReopensUnderTheSameName) {
  ReaderRig rig;
  const std::string path = rig.MakeFile("rotated.log", "old lines");
  ASSERT_TRUE(rig.Open(path));
  rig.window.ClearLog();
  rig.reader.TakeSize(4000);
  EXPECT_TRUE(rig.window.events.empty());
  EXPECT_EQ(rig.reader.m_fileSize, 4000u);
  EXPECT_EQ(rig.reader.FileSize(), 4000u);

  std::filesystem::rename(path, path + ".1");
  CFileException error;
  EXPECT_FALSE(rig.reader.Reopen(&error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_TRUE(rig.reader.IsOpen());
  rig.reader.Beginning();
  EXPECT_EQ(rig.window.controls.display, "old lines");

  WriteBytes(path, "new");
  ASSERT_TRUE(rig.reader.Reopen());
  EXPECT_EQ(rig.window.controls.display, "new");
  EXPECT_EQ(rig.window.controls.size, 3u);
  CFile::Identity now;
  ASSERT_TRUE(CFile::IdentityOf(path.c_str(), &now));
  EXPECT_EQ(rig.reader.SourceIdentity(), now);
}

TEST(BlockReader, GoToWithAnEmptyPointComplainsAndMovesNothing) {
  ReaderRig rig;
  const std::string content = Printable(100, 23);
  rig.SetJump("10");
  ASSERT_TRUE(rig.Open(rig.MakeFile("goto.bin", content)));
  rig.GoTo("60");
  const Controls before = rig.window.controls;
  rig.window.ClearLog();

  rig.GoTo("");

  EXPECT_EQ(rig.window.messages, (Strings{kJumpRange}));
  EXPECT_TRUE(rig.window.pushes.empty());
  EXPECT_EQ(rig.reader.m_displayText, before.display);
  EXPECT_EQ(rig.reader.m_position, before.position);
  Step(rig, content, "Next from the unmoved offset", {60, 70}, [&] { rig.reader.Next(); });
}

// A point far past the end, though below 2^63, must read nothing like any other
// point past the end. File systems refuse seeks beyond their largest file (ext4:
// 16 TiB), so a reader that seeks there gets a file error instead.
TEST(BlockReader, GoToFarPastTheEndBelowTwoTo63ShowsNothing) {
  const std::string points[] = {
      "1000000000000010",     // about 909 TiB
      "4611686018427387914",  // 2^62 + 10
      "9223372036854775817",  // 2^63 - 1 + 10
  };
  const std::string content = Printable(100, 29);
  for (const std::string& point : points) {
    SCOPED_TRACE("jump-to text \"" + point + "\"");
    ReaderRig rig;
    rig.SetJump("10");
    ASSERT_TRUE(rig.Open(rig.MakeFile("far.bin", content)));
    rig.GoTo("60");
    Step(rig, content, "GoTo", kUnchanged, [&] {
      try {
        rig.GoTo(point);
      } catch (const CFileException& error) {
        ADD_FAILURE() << "file error, cause " << error.m_cause << ", system error "
                      << error.m_lOsError;
      }
    });
  }
}

TEST(BlockReader, WithoutAFileNavigationDoesNothing) {
  const std::string content = Printable(5000, 31);
  for (const bool openedBefore : {false, true}) {
    SCOPED_TRACE(openedBefore ? "after Close" : "never opened");
    ReaderRig rig;
    if (openedBefore) {
      ASSERT_TRUE(rig.Open(rig.MakeFile("closed.bin", content)));
      rig.reader.Close();
      EXPECT_FALSE(rig.reader.IsOpen());
    }
    const Controls before = rig.window.controls;
    for (const char* point : {"", "50"}) {
      rig.window.controls.jumpTo = point;
      rig.window.ClearLog();
      rig.reader.Next();
      rig.reader.Back();
      rig.reader.Beginning();
      rig.reader.End();
      rig.reader.GoTo();
      rig.reader.Rewind();
      EXPECT_EQ(rig.window.Count("push"), 0u);
      EXPECT_TRUE(rig.window.messages.empty());
      EXPECT_EQ(rig.reader.m_displayText, before.display);
      EXPECT_EQ(rig.reader.m_position, before.position);
      EXPECT_EQ(rig.reader.m_fileSize, before.size);
    }
    // SetJump still checks and sets the jump.
    rig.SetJump("abc");
    EXPECT_EQ(rig.window.messages, (Strings{kJumpRange}));
    rig.SetJump("12");
    EXPECT_EQ(rig.reader.JumpAmount(), 12u);
    ASSERT_TRUE(rig.Open(rig.MakeFile("after.bin", content)));
    EXPECT_EQ(rig.reader.m_displayText, content.substr(0, 12));
  }
}

// dir + separator + "./" repeated + a one- or two-letter name, exactly length
// characters long; the file itself is made under its short name.
std::string PaddedPathTo(ReaderRig& rig, size_t length, const std::string& bytes) {
  const std::string sep = PathSeparator();
  const size_t room = length - rig.dir.Path().size() - sep.size();
  const std::string name = (room % 2 == 1) ? "f" : "ff";
  rig.MakeFile(name, bytes);
  std::string path = rig.dir.Path() + sep;
  for (size_t i = 0; i < (room - name.size()) / 2; ++i) path += "." + sep;
  path += name;
  if (path.size() != length) throw std::runtime_error("bad padded path " + path);
  return path;
}

TEST(BlockReader, OpenFailsQuietlyAndLeavesTheFieldsAlone) {
  ReaderRig rig;
  const std::string shown = Printable(3000, 37);
  const std::string previous = rig.MakeFile("previous.bin", shown);
  std::filesystem::create_directory(rig.dir.File("folder"));
  const std::string held = rig.MakeFile("held.bin", "held elsewhere");

  struct Refusal {
    std::string label;
    std::string path;
  };
  const Refusal refusals[] = {
      {"missing file", rig.dir.File("missing.bin")},
      {"missing folder", rig.dir.File("nowhere") + PathSeparator() + "file.bin"},
      {"folder", rig.dir.File("folder")},
      {"held by another program", held},
      {"name longer than any file system takes", rig.dir.File(std::string(256, 'n'))},
      {"empty path", ""},
  };
  HeldFile hold(held);
  ASSERT_TRUE(hold.IsHeld());
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    ASSERT_TRUE(rig.Open(previous));
    const Controls before = rig.window.controls;
    rig.window.ClearLog();

    EXPECT_FALSE(rig.Open(r.path));

    EXPECT_FALSE(rig.reader.IsOpen());
    EXPECT_TRUE(rig.window.events.empty());
    EXPECT_EQ(rig.reader.m_displayText, before.display);
    EXPECT_EQ(rig.reader.m_position, before.position);
    EXPECT_EQ(rig.reader.m_fileSize, before.size);
  }
}

// The refusals above are for the reasons given: the same files open otherwise,
// and a path's length is no reason.
TEST(BlockReader, OpenSucceedsJustInsideTheRefusals) {
  ReaderRig rig;
  const std::string longPath = PaddedPathTo(rig, 300, "past 260 characters");
  EXPECT_TRUE(rig.Open(longPath));
  EXPECT_EQ(rig.reader.m_displayText, "past 260 characters");

  const std::string held = rig.MakeFile("held.bin", "released");
  {
    HeldFile hold(held);
    ASSERT_TRUE(hold.IsHeld());
    EXPECT_FALSE(rig.Open(held));
  }
  EXPECT_TRUE(rig.Open(held));
  EXPECT_EQ(rig.reader.m_displayText, "released");
}

}  // namespace
