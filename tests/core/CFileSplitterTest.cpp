#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "BlockText.h"
#include "CFileSplitter.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "SplitChecks.h"

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The engine's messages, as the user reads them.
const char kNeedOneByte[] = "You must have 1 or more bytes to split a file.";
const char kNeedTwoBytes[] = "There must be at least 2 bytes in a file to split it!";
const char kNeedTwoFiles[] = "You must have 2 or more files to split a file into.";
const char kTooFewBytes[] =
    "The number of bytes is less than the total number of files you wish to create. Please try "
    "again.";
const char kOutputOpen[] = "Error opening output file. Terminating split sequence.";

// Sizes around the engine's reads: P bytes a read, and the line of the
// display's grid just before a read's end (260000 for reads of 256 KiB).
constexpr uint64_t P = kReadPiece;
constexpr uint64_t kGridBeforeP = P / kGrid * kGrid;
static_assert(P % kGrid != 0, "the cases below need a read that ends inside a grid piece");

struct PlanCase {
  int32_t mode;
  uint64_t number;  // max file size or file count
  uint64_t size;    // of the source
  std::vector<uint64_t> parts;
};

TEST(Splitter, WritesThePartsThePlanAsksFor) {
  const PlanCase cases[] = {
      {EqualSize, 10000, 25000, Sizes({{10000, 2}, {5000, 1}})},
      {EqualSize, 15000, 35000, Sizes({{15000, 2}, {5000, 1}})},
      {EqualSize, 1, 3, Sizes({{1, 3}})},
      {EqualSize, 1, 2, Sizes({{1, 2}})},
      {EqualSize, 10000, 20000, Sizes({{10000, 2}})},  // no empty part after an exact fit
      {EqualSize, 500, 500, Sizes({{500, 1}})},
      {EqualSize, 500, 501, Sizes({{500, 1}, {1, 1}})},
      {EqualSize, 4294967295u, 500, Sizes({{500, 1}})},
      // Past 4 GiB the size is whole, not its low 32 bits (3).
      {EqualSize, (uint64_t{1} << 32) + 3, 10, Sizes({{10, 1}})},
      // Part sizes on either side of a line of the display's 10000-byte grid.
      {EqualSize, 9999, 50003, Sizes({{9999, 5}, {8, 1}})},
      {EqualSize, 10000, 50003, Sizes({{10000, 5}, {3, 1}})},
      {EqualSize, 10001, 50003, Sizes({{10001, 4}, {9999, 1}})},
      {EqualSize, 10007, 50003, Sizes({{10007, 4}, {9975, 1}})},
      {EqualSize, 20000, 50003, Sizes({{20000, 2}, {10003, 1}})},
      {EqualSize, 20000, 60000, Sizes({{20000, 3}})},
      {FileCount, 2, 25001, Sizes({{12501, 1}, {12500, 1}})},
      {FileCount, 4, 10, Sizes({{4, 2}, {2, 1}, {0, 1}})},
      {FileCount, 4, 12, Sizes({{3, 4}})},
      {FileCount, 30, 100, Sizes({{13, 7}, {9, 1}, {0, 22}})},
      {FileCount, 5, 5, Sizes({{1, 5}})},
      {FileCount, 2, 2, Sizes({{1, 2}})},
      {FileCount, 3, 30011, Sizes({{10005, 2}, {10001, 1}})},
      // Part sizes on either side of a read, and parts of several reads.
      {EqualSize, P - 1, 2 * P + 2, Sizes({{P - 1, 2}, {4, 1}})},
      {EqualSize, P, 2 * P + 2, Sizes({{P, 2}, {2, 1}})},
      {EqualSize, P + 1, 2 * P + 2, Sizes({{P + 1, 2}})},
      {EqualSize, P + 100, 2 * P + 200 + P / 2, Sizes({{P + 100, 2}, {P / 2, 1}})},
      {EqualSize, 2 * P + 10, 5 * P, Sizes({{2 * P + 10, 2}, {P - 20, 1}})},
      {FileCount, 3, 3 * P + 2, Sizes({{P + 2, 2}, {P - 2, 1}})},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE((c.mode == EqualSize ? "max size " : "count ") + std::to_string(c.number) +
                 ", source of " + std::to_string(c.size));
    SplitRig rig;
    rig.OpenSource(PatternBytes(static_cast<size_t>(c.size), static_cast<uint32_t>(c.size)));
    const SplitOptions options = rig.Options(c.mode, c.number);

    EXPECT_EQ(rig.Run(options), SplitResult::success);

    EXPECT_TRUE(rig.window.messages.empty());
    ExpectBusyBracket(rig.window);
    ExpectParts(rig, options, c.parts);
    EXPECT_EQ(rig.splitter.PartsWritten(), c.parts.size());
    ExpectBlocksShown(rig, ShownBlocks(c.parts));
  }
}

// Cases spelled out read by read, so that the blocks expected above rest on
// something other than their own reckoning. Reads are of P bytes or what is
// left of the part; each shows the piece of its part's 10000-byte grid that
// holds its last byte, as reading the part 10000 bytes at a time would have
// left the window.
TEST(Splitter, ShowsEachReadAsThePieceOfItsPartsGridThatHoldsItsLastByte) {
  struct ReadCase {
    int32_t mode;
    uint64_t number;
    uint64_t size;
    std::vector<Shown> shown;
  };
  // A part of two reads that ends on a line of the grid, then one of 5 bytes.
  const uint64_t grid = kGridBeforeP + 4 * kGrid;
  const ReadCase cases[] = {
      {EqualSize, 15000, 35000, {{10000, 15000}, {25000, 30000}, {30000, 35000}}},
      {FileCount, 2, 25001, {{10000, 12501}, {22501, 25001}}},
      {EqualSize, grid, grid + 5, {{kGridBeforeP, P}, {grid - kGrid, grid}, {grid, grid + 5}}},
      // A read of 6 bytes whose grid piece starts in the read before it; the
      // second part's grid starts at its own first byte.
      {EqualSize,
       P + 6,
       2 * P + 12,
       {{kGridBeforeP, P},
        {kGridBeforeP, P + 6},
        {P + 6 + kGridBeforeP, 2 * P + 6},
        {P + 6 + kGridBeforeP, 2 * P + 12}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size));
    SplitRig rig;
    rig.OpenSource(PatternBytes(static_cast<size_t>(c.size), 3));
    ASSERT_EQ(rig.Run(rig.Options(c.mode, c.number)), SplitResult::success);
    ExpectBlocksShown(rig, c.shown);
  }
}

TEST(Splitter, RefusesOptionsItCannotUseInOrder) {
  struct RefusalCase {
    int32_t mode;
    uint32_t number;
    uint64_t size;
    const char* message;
  };
  const RefusalCase cases[] = {
      {EqualSize, 0, 100, kNeedOneByte},
      {EqualSize, 0, 0, kNeedOneByte},  // the size check comes first
      {EqualSize, 0, 1, kNeedOneByte},
      {EqualSize, 1, 0, kNeedTwoBytes},
      {EqualSize, 5, 1, kNeedTwoBytes},
      {FileCount, 1, 100, kNeedTwoFiles},
      {FileCount, 0, 100, kNeedTwoFiles},
      {FileCount, 1, 0, kNeedTwoFiles},  // the count check comes first
      {FileCount, 0, 1, kNeedTwoFiles},
      {FileCount, 2, 1, kNeedTwoBytes},
      {FileCount, 2, 0, kNeedTwoBytes},
      {FileCount, 3, 1, kNeedTwoBytes},  // before the count is weighed against the bytes
      {FileCount, 6, 5, kTooFewBytes},
      {FileCount, 4294967295u, 100, kTooFewBytes},
      {LinesPerFile, 0, 100, "You must have 1 or more lines per file."},
      {LinesPerFile, 0, 1, "You must have 1 or more lines per file."},
      {LinesPerFile, 5, 1, kNeedTwoBytes},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", number " + std::to_string(c.number) +
                 ", source of " + std::to_string(c.size));
    SplitRig rig;
    rig.OpenSource(PatternBytes(static_cast<size_t>(c.size), 5));

    EXPECT_EQ(rig.Run(rig.Options(c.mode, c.number)), SplitResult::failure);

    EXPECT_EQ(rig.window.events,
              (Strings{"begin busy", std::string("message: ") + c.message, "end busy"}));
    EXPECT_EQ(Listing(rig.dir), (Strings{rig.source}));
  }
}

TEST(Splitter, UnknownModeRunsNothing) {
  for (const int32_t mode : {3, -1, 100}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    SplitRig rig;
    const std::string content = Printable(5000, 7);
    rig.OpenSource(content);
    SplitOptions options = rig.Options(EqualSize, 1000);
    options.fileCount = 4;
    options.mode = mode;

    EXPECT_EQ(rig.Run(options), SplitResult::failure);

    EXPECT_EQ(rig.window.events, (Strings{"begin busy", "end busy"}));
    EXPECT_EQ(Listing(rig.dir), (Strings{rig.source}));
    // Not even rewound: the reader goes on from the block it showed.
    rig.reader.Next();
    EXPECT_EQ(rig.reader.m_displayText, content.substr(2047, 2047));
  }
}

TEST(Splitter, MaskWithAFolderAndNoExtensionCountsByTheIncrementer) {
  SplitRig rig;
  fs::create_directory(rig.dir.File("out"));
  rig.OpenSource("abcdefghi");
  SplitOptions options = rig.Options(FileCount, 3);
  options.mask = rig.dir.File("out") + PathSeparator() + "part";
  options.extension = "";
  options.incrementer = 3;

  ASSERT_EQ(rig.Run(options), SplitResult::success);

  const std::string out = rig.dir.File("out") + PathSeparator();
  EXPECT_EQ(ReadBytes(out + "part3"), "abc");
  EXPECT_EQ(ReadBytes(out + "part6"), "def");
  EXPECT_EQ(ReadBytes(out + "part9"), "ghi");
  EXPECT_EQ(std::distance(fs::directory_iterator(rig.dir.File("out")), fs::directory_iterator()),
            3);
}

TEST(Splitter, ExistingPartsAreTruncatedAndRewritten) {
  SplitRig rig;
  WriteBytes(rig.dir.File("File_1.txt"), std::string(50000, 'Z'));
  WriteBytes(rig.dir.File("File_2.txt"), "old");
  rig.OpenSource(PatternBytes(100, 9));
  const SplitOptions options = rig.Options(EqualSize, 60);

  ASSERT_EQ(rig.Run(options), SplitResult::success);

  EXPECT_TRUE(rig.window.messages.empty());
  ExpectParts(rig, options, {60, 40});
}

// Every command of the window pulls, which refills the size field from its box;
// the plan still goes by the size measured when the source was opened.
TEST(Splitter, PlansFromTheSizeMeasuredAtOpen) {
  SplitRig rig;
  rig.OpenSource(PatternBytes(25000, 5));
  rig.window.controls.size = 3;
  rig.SetJump("2047");  // a pull
  ASSERT_EQ(rig.reader.m_fileSize, 3u);
  const SplitOptions options = rig.Options(EqualSize, 10000);
  EXPECT_EQ(rig.Run(options), SplitResult::success);
  ExpectParts(rig, options, Sizes({{10000, 2}, {5000, 1}}));
}

// Also when the window holds its pushes for the end, as it does during a
// split: the display text is then made from the last block alone. The block
// is the one the reader holds as on display: a search starts from it and the
// hex view dumps it.
TEST(Splitter, FieldsShowTheLastBlockShown) {
  struct ShownCase {
    int32_t mode;
    uint32_t number;
    size_t size;
    size_t lastBlockAt;
    size_t zeroAt;  // a zero byte put this far into the last block, or npos
  };
  const size_t none = std::string::npos;
  const ShownCase cases[] = {
      {EqualSize, 10000, 25000, 20000, none},
      {EqualSize, 15000, 35000, 30000, 4000},
      {FileCount, 4, 10, 8, none},  // the empty last part reads nothing
      // Parts of P + 6 bytes: the last read is 6 bytes, its block begins at
      // the grid line in the read before.
      {FileCount, 2, 2 * P + 12, P + 6 + kGridBeforeP, none},
      {FileCount, 2, 2 * P + 12, P + 6 + kGridBeforeP, 1000},
  };
  for (const bool held : {false, true}) {
    for (const ShownCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.size) + (c.zeroAt != none ? " with a zero" : "") +
                   (held ? ", pushes held" : ""));
      SplitRig rig;
      std::string content = Printable(c.size, 11);
      if (c.zeroAt != none) content[c.lastBlockAt + c.zeroAt] = '\0';
      rig.OpenSource(content);
      rig.window.holdPushes = held;
      ASSERT_EQ(rig.Run(rig.Options(c.mode, c.number)), SplitResult::success);
      rig.window.Flush();
      rig.window.holdPushes = false;
      const std::string shown = rig.bytes.substr(c.lastBlockAt, c.zeroAt);
      EXPECT_TRUE(rig.reader.m_displayText == shown);
      EXPECT_EQ(rig.reader.m_position, c.size);
      EXPECT_TRUE(rig.window.controls.display == shown);
      EXPECT_EQ(rig.window.controls.position, c.size);

      EXPECT_EQ(rig.reader.ShownBlockStart(), c.lastBlockAt);
      const std::string block = rig.bytes.substr(c.lastBlockAt);
      EXPECT_TRUE(rig.reader.ShownBytes() == block);
      rig.reader.ShowAs(BlockForm::hex);
      std::string dump;
      MakeHexDump(dump, block.data(), block.size(), c.lastBlockAt, false);
      EXPECT_TRUE(rig.window.controls.display == dump);
    }
  }
}

// The last piece's text is made as a block's is, also when it is made once at
// the end: read in the legacy code page (1252 here), up to its first zero byte.
TEST(Splitter, LastPieceShowsAsTheCodePageReadsIt) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "pushes held" : "each push shown");
    SplitRig rig;
    rig.OpenSource(std::string("0123456789") + std::string("caf\xE9 \x80\x81!\0\xE9", 10));
    rig.window.holdPushes = held;
    ASSERT_EQ(rig.Run(rig.Options(EqualSize, 10)), SplitResult::success);
    rig.window.Flush();
    EXPECT_EQ(rig.reader.m_displayText, "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81!");
    EXPECT_EQ(rig.window.controls.display, "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81!");
    EXPECT_EQ(rig.window.controls.position, 20u);
  }
}

// The box that says so comes once the copy is over, on the window's thread,
// and shows the last block of the part before.
TEST(Splitter, PartThatCannotBeOpenedShowsTheLastBlockBehindItsMessage) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "pushes held" : "each push shown");
    SplitRig rig;
    rig.OpenSource(Printable(700000, 23));
    rig.window.holdPushes = held;
    const SplitOptions options = rig.Options(EqualSize, 300000);
    WriteBytes(options.OutputName(2), "keep me");
    HeldFile hold(options.OutputName(2));
    ASSERT_TRUE(hold.IsHeld());
    RecordingRunner runner;
    runner.events = &rig.window.events;

    EXPECT_EQ(rig.Run(options, runner), SplitResult::failure);

    std::vector<std::string> outside;  // what the window saw besides the reader's calls
    for (const std::string& event : rig.window.events) {
      if (event != "pull" && event != "push") outside.push_back(event);
    }
    // The part exists, so the split asks first.
    EXPECT_EQ(outside, (Strings{"begin busy", "question: File_2.txt", "job begins", "job ends",
                                std::string("message: ") + kOutputOpen, "end busy"}));
    ASSERT_EQ(rig.window.atMessages.size(), 1u);
    EXPECT_TRUE(rig.window.atMessages[0].display == rig.bytes.substr(290000, 10000));
    EXPECT_EQ(rig.window.atMessages[0].position, 300000u);
    EXPECT_EQ(rig.reader.ShownBlockStart(), 290000u);
  }
}

// Runs options whose part `failing` cannot be opened, on the rig's source of
// 100 bytes cut into parts of 40: the parts before it stay as written, none
// after it is made, and the source is untouched.
void ExpectStopsAtPart(SplitRig& rig, const SplitOptions& options, uint64_t failing) {
  const uint64_t shownBefore = rig.reader.m_position;

  EXPECT_EQ(rig.Run(options), SplitResult::failure);

  EXPECT_EQ(rig.window.messages, (Strings{kOutputOpen}));
  ExpectBusyBracket(rig.window);
  for (uint64_t k = 1; k < failing; ++k) {
    EXPECT_EQ(ReadBytes(options.OutputName(k)), rig.bytes.substr((k - 1) * 40, 40)) << "part " << k;
  }
  EXPECT_FALSE(FileExists(options.OutputName(failing + 1)));
  EXPECT_EQ(rig.reader.m_position, failing > 1 ? (failing - 1) * 40 : shownBefore);
  rig.reader.Close();
  EXPECT_TRUE(ReadBytes(rig.source) == rig.bytes);
}

TEST(Splitter, PartNamedLikeTheSourceStopsTheRun) {
  struct Spelling {
    std::string label;
    std::function<std::string(SplitRig&)> mask;
    std::string extension = ".bin";
  };
  const std::string sep = PathSeparator();
  const std::vector<Spelling> spellings = {
      {"the same path", [&](SplitRig& rig) { return rig.dir.File("src"); }},
      {"through ./", [&](SplitRig& rig) { return rig.dir.Path() + sep + "." + sep + "src"; }},
      {"through a folder and ..",
       [&](SplitRig& rig) {
         fs::create_directory(rig.dir.File("sub"));
         return rig.dir.Path() + sep + "sub" + sep + ".." + sep + "src";
       }},
#ifdef _WIN32
      {"in other letters", [&](SplitRig& rig) { return rig.dir.File("SRC"); }, ".BIN"},
#else
      {"through a hard link",
       [&](SplitRig& rig) {
         fs::create_hard_link(rig.source, rig.dir.File("link2.bin"));
         return rig.dir.File("link");
       }},
#endif
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.label);
    SplitRig rig;
    rig.OpenSource(PatternBytes(100, 13), "src2.bin");
    SplitOptions options = rig.Options(EqualSize, 40);
    options.mask = s.mask(rig);
    options.extension = s.extension;
    ExpectStopsAtPart(rig, options, 2);
  }
}

TEST(Splitter, PartThatCannotBeOpenedStopsTheRun) {
  {
    SCOPED_TRACE("missing folder");
    SplitRig rig;
    rig.OpenSource(PatternBytes(100, 15));
    SplitOptions options = rig.Options(EqualSize, 40);
    options.mask = rig.dir.File("nowhere") + PathSeparator() + "File_";
    ExpectStopsAtPart(rig, options, 1);
    EXPECT_EQ(rig.window.Count("push"), 0u);
  }
  {
    SCOPED_TRACE("name longer than any file system takes");
    SplitRig rig;
    rig.OpenSource(PatternBytes(100, 17));
    SplitOptions options = rig.Options(EqualSize, 40);
    options.mask = rig.dir.File(std::string(256, 'x'));
    ExpectStopsAtPart(rig, options, 1);
  }
  {
    SCOPED_TRACE("part held by another program");
    SplitRig rig;
    rig.OpenSource(PatternBytes(100, 19));
    const SplitOptions options = rig.Options(EqualSize, 40);
    WriteBytes(options.OutputName(2), "keep me");
    {
      HeldFile hold(options.OutputName(2));
      ASSERT_TRUE(hold.IsHeld());
      ExpectStopsAtPart(rig, options, 2);
    }
    EXPECT_EQ(ReadBytes(options.OutputName(2)), "keep me");
  }
}

// What the window's progress hears on a full run: the source's size, each
// part by number and name as it starts, and the bytes copied so far once the
// part is open and before each of its reads, then the whole source at the end.
// Parts of kPart bytes are read as P and the rest, twice, then the last part
// of P / 2 at once; 10 bytes in four parts as 4, 4 and 2, the last part empty.
constexpr uint64_t kPart = P + P / 8;
TEST(Splitter, TellsItsProgressTheSizeThePartsAndTheBytesCopied) {
  struct ProgressCase {
    int32_t mode;
    uint32_t number;
    size_t size;
    std::vector<std::vector<uint64_t>> advances;  // of each part
  };
  const ProgressCase cases[] = {
      {EqualSize, kPart, 2 * kPart + P / 2, {{0, P}, {kPart, kPart + P}, {2 * kPart}}},
      {FileCount, 4, 10, {{0}, {4}, {8}, {10}}},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size));
    SplitRig rig;
    rig.OpenSource(PatternBytes(c.size, 29));
    const SplitOptions options = rig.Options(c.mode, c.number);
    RecordingRunner runner;

    ASSERT_EQ(rig.Run(options, runner), SplitResult::success);

    Strings expected = {"begin " + std::to_string(c.size)};
    const size_t count = c.advances.size();
    for (size_t k = 1; k <= count; ++k) {
      expected.push_back("part " + std::to_string(k) + " of " + std::to_string(count) + ": " +
                         rig.dir.File("File_" + std::to_string(k) + ".txt"));
      for (const uint64_t done : c.advances[k - 1]) {
        expected.push_back("advance " + std::to_string(done));
      }
    }
    expected.push_back("advance " + std::to_string(c.size));
    EXPECT_EQ(runner.progress.log, expected);
    EXPECT_TRUE(rig.splitter.DeletedPart().empty());
    EXPECT_EQ(rig.splitter.DeletedPartNumber(), 0u);
  }
}

// A stop asked for at one Advance or another (see the one above for where
// they come): the part being written is deleted, the parts before it stay
// whole, none after it is begun, and the source is untouched. A stop asked
// for at the end, with every part whole, is too late to cancel anything. A
// stop in a walk before the copy (the count of parts at line ends, the
// look-ups of many names) declines the split with nothing written.
TEST(Splitter, StopDeletesThePartBeingWrittenAndKeepsThoseBeforeIt) {
  struct StopCase {
    const char* what;
    int32_t mode;
    uint32_t number;
    size_t size;
    uint64_t stopAt;  // the Advance that asks, counted from 1
    SplitResult result;
    std::vector<uint64_t> kept;  // the sizes of the parts left
    bool atLineEnds = false;
  };
  const SplitResult cancelled = SplitResult::cancelled;
  const SplitResult declined = SplitResult::declined;
  const size_t size = 2 * kPart + P / 2;
  const StopCase cases[] = {
      {"at the first part's first advance", EqualSize, kPart, size, 1, cancelled, {}},
      {"inside the first part", EqualSize, kPart, size, 2, cancelled, {}},
      {"at a later part's first advance", EqualSize, kPart, size, 3, cancelled, {kPart}},
      {"inside a later part", EqualSize, kPart, size, 4, cancelled, {kPart}},
      {"at the last part", EqualSize, kPart, size, 5, cancelled, {kPart, kPart}},
      {"at the empty trailing part", FileCount, 4, 10, 4, cancelled, {4, 4, 2}},
      {"at the end", EqualSize, kPart, size, 6, SplitResult::success, {kPart, kPart, P / 2}},
      {"in the walk at line ends", EqualSize, 100, 1000, 1, declined, {}, true},
      {"in the walk at line ends of many parts", EqualSize, 2, 3000, 1, declined, {}, true},
      {"in the look-ups of many names", EqualSize, 1, 1100, 1, declined, {}},
      {"in the count of lines", LinesPerFile, 100, 1000, 1, declined, {}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    SplitRig rig;
    rig.OpenSource(PatternBytes(c.size, 31));
    SplitOptions options = rig.Options(c.mode, c.number);
    options.atLineEnds = c.atLineEnds;
    RecordingRunner runner;
    runner.progress.stopAtCall = c.stopAt;

    EXPECT_EQ(rig.Run(options, runner), c.result);

    EXPECT_EQ(runner.progress.advances.size(), c.stopAt) << "advances after the stop";
    ExpectBusyBracket(rig.window);
    EXPECT_TRUE(rig.window.messages.empty());
    Strings files = {rig.source};
    for (size_t k = 1; k <= c.kept.size(); ++k) {
      const std::string part = rig.dir.File("File_" + std::to_string(k) + ".txt");
      files.push_back(part);
      const std::string bytes = ReadBytes(part);
      EXPECT_EQ(bytes.size(), c.kept[k - 1]) << part;
      EXPECT_TRUE(bytes == rig.bytes.substr((k - 1) * c.number, c.kept[k - 1])) << part;
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Listing(rig.dir), files);
    // Only a split that got to its end has written its parts.
    EXPECT_EQ(rig.splitter.PartsWritten(), c.result == cancelled ? 0u : c.kept.size());
    if (c.result == cancelled) {
      const uint64_t number = c.kept.size() + 1;
      EXPECT_EQ(rig.splitter.DeletedPartNumber(), number);
      EXPECT_EQ(rig.splitter.DeletedPart(),
                rig.dir.File("File_" + std::to_string(number) + ".txt"));
    } else {
      EXPECT_EQ(rig.splitter.DeletedPartNumber(), 0u);
      EXPECT_TRUE(rig.splitter.DeletedPart().empty());
    }
    rig.reader.Close();
    EXPECT_TRUE(ReadBytes(rig.source) == rig.bytes);
  }
}

// A write that runs out of room is a file error for the caller to report: it
// names the part by its full path, and the part is closed on the way out.
TEST(Splitter, FullDiskThrowsWithThePartClosedAndBusyEnded) {
  const std::string full = SmallFileSystemDir();
  if (full.empty()) GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";

  SplitRig rig;
  // More than the small file system holds, in one part of two reads.
  const uint64_t size = P + P / 2;
  rig.OpenSource(PatternBytes(size, 21));
  SplitOptions options = rig.Options(EqualSize, size);
  options.mask =
      full + PathSeparator() + "core-split-" + fs::path(rig.dir.Path()).filename().string() + "-";
  const std::string part = options.OutputName(1);
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } cleanup{part};

  bool thrown = false;
  try {
    rig.Run(options);
  } catch (const CFileException& error) {
    thrown = true;
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(error.m_strFileName, part);
    // The owner's busy state is over before the error reaches whoever reports it.
    ASSERT_FALSE(rig.window.events.empty());
    EXPECT_EQ(rig.window.events.back(), "end busy");
  }
  ASSERT_TRUE(thrown) << "the part was written in full to " << part;
  ExpectBusyBracket(rig.window);
  EXPECT_TRUE(rig.window.messages.empty());

  // The fields show the read whose write failed (the reads end at P and at
  // the end); the part holds what came before that read and perhaps some of it.
  const uint64_t shown = rig.reader.m_position;
  EXPECT_TRUE(shown == kReadPiece || shown == size) << shown;
  EXPECT_LE(FileSizeOf(part), shown);
  EXPECT_GE(FileSizeOf(part), shown == kReadPiece ? 0u : kReadPiece);

  CFile reopened;
  EXPECT_TRUE(reopened.Open(part.c_str(), CFile::modeRead | CFile::shareExclusive))
      << "the part is still held open";
  reopened.Close();
  rig.reader.Close();
  EXPECT_TRUE(ReadBytes(rig.source) == rig.bytes);
}

}  // namespace
