// Splits of data files: parts of N lines as coreutils' split -l writes them,
// the first line repeated at the start of every part after the first, and
// the parts' names (digits, a folder of their own, names after the source).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CFileSplitter.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "SplitChecks.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

constexpr uint64_t P = kReadPiece;

// split -l n: parts of n lines, a line ending just after its line feed, the
// last part the rest (a last line without a feed is a line).
Strings SplitL(const std::string& bytes, uint64_t n) {
  Strings parts;
  size_t start = 0;
  uint64_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && ++lines == n) {
      parts.push_back(bytes.substr(start, i + 1 - start));
      start = i + 1;
      lines = 0;
    }
  }
  if (start < bytes.size()) parts.push_back(bytes.substr(start));
  return parts;
}

uint64_t LinesOf(const std::string& bytes) {
  const auto feeds = static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return feeds + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

#ifndef _WIN32
// The parts the real split -l writes.
Strings RealSplitL(const std::string& bytes, uint64_t n) {
  TempDir dir;
  WriteBytes(dir.File("source"), bytes);
  const std::string command = "cd '" + dir.Path() + "' && split -a 5 -d -l " + std::to_string(n) +
                              " source x >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {"(split failed)"};
  Strings parts;
  for (const std::string& name : NamesIn(dir.Path())) {
    if (name != "source") parts.push_back(ReadBytes(dir.File(name)));
  }
  return parts;
}
#endif

// The parts File_1.txt, File_2.txt, ... up to the first one missing.
Strings PartsIn(const SplitRig& rig) {
  Strings parts;
  for (uint64_t k = 1;; ++k) {
    const std::string path = rig.dir.File("File_" + std::to_string(k) + ".txt");
    if (!FileExists(path)) return parts;
    parts.push_back(ReadBytes(path));
  }
}

// Lines of 0 to 299 bytes before their feed, from a seed, about size bytes in all.
std::string RandomLines(size_t size, uint32_t seed) {
  const std::string letters = Printable(size, seed);
  std::string text;
  uint32_t state = seed;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    const size_t length = (state >> 8) % 300;
    text += letters.substr(text.size() % (size - 300), length) + "\n";
  }
  return text;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  uint32_t lines;
};

// Byte for byte the parts of split -l, whether the run counts the lines
// itself (a job of its own before the copy) or is given the viewer's count
// for the size it copies (no count: the copy is the only job).
TEST(SplitByLines, WritesThePartsOfSplitL) {
  const std::string longLine = Printable(2 * P + 17, 3) + "\n";
  const LinesCase cases[] = {
      {"lines", "a\nbb\nccc\ndddd\neeeee\n", 2},
      {"CRLF", "one\r\ntwo\r\nthree\r\nfour\r\n", 3},
      {"no final line feed", "a\nb\nc\nd\ne", 2},
      {"more lines asked for than the file has", "a\nb\nc\n", 1000},
      {"exactly the lines asked for", "a\nb\n", 2},
      {"one line without a feed", "just one line", 1},
      {"one line", "one line\n", 5},
      {"empty lines", "\n\n\nx\n\n\n\n", 2},
      {"a line each", "x\ny\n\nz", 1},
      {"parts across pieces", RandomLines(3 * P, 5), 1500},
      {"many parts in a piece", RandomLines(P + P / 2, 6), 9},
      {"a line longer than two pieces", "a\n" + longLine + "b\nc\n" + longLine, 2},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Strings expected = SplitL(c.bytes, c.lines);
#ifndef _WIN32
    ASSERT_EQ(RealSplitL(c.bytes, c.lines), expected) << "the model is not split -l";
#endif
    for (const bool given : {false, true}) {
      SCOPED_TRACE(given ? "the count given" : "counted by the run");
      SplitRig rig;
      rig.OpenSource(c.bytes);
      if (given) rig.splitter.SetLineCount(LinesOf(c.bytes), c.bytes.size());
      RecordingRunner runner;
      runner.events = &rig.window.events;

      ASSERT_EQ(rig.Run(rig.Options(LinesPerFile, c.lines), runner), SplitResult::success);

      EXPECT_TRUE(PartsIn(rig) == expected);
      EXPECT_EQ(PartsIn(rig).size(), expected.size());
      EXPECT_EQ(rig.splitter.PartsWritten(), expected.size());
      EXPECT_EQ(rig.window.Count("job begins"), given ? 1u : 2u);
      const std::string first =
          "part 1 of " + std::to_string(expected.size()) + ": " + rig.dir.File("File_1.txt");
      EXPECT_NE(std::find(runner.progress.log.begin(), runner.progress.log.end(), first),
                runner.progress.log.end());
      // The copy's progress goes up to the source's size, never back.
      const Strings& log = runner.progress.log;
      const std::string begin = "begin " + std::to_string(c.bytes.size());
      const auto copy = std::find(log.rbegin(), log.rend(), begin).base();
      std::vector<uint64_t> done;
      for (auto at = copy; at != log.end(); ++at) {
        if (at->rfind("advance ", 0) == 0) done.push_back(std::stoull(at->substr(8)));
      }
      ASSERT_FALSE(done.empty());
      EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
      EXPECT_EQ(done.back(), c.bytes.size());
      EXPECT_TRUE(rig.window.messages.empty());
    }
  }
}

// A part that would have the list's name is found from the lines' count,
// the run's or the one given, before anything is written.
TEST(SplitByLines, APartNamedLikeTheListIsRefusedOnceTheLinesAreCounted) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "the count given" : "counted by the run");
    SplitRig rig;
    rig.OpenSource("ab\nab\nab\nab\n");
    if (given) rig.splitter.SetLineCount(4, rig.bytes.size());
    SplitOptions options = rig.Options(LinesPerFile, 1);
    options.mask = rig.dir.File("src.bin.sha");
    options.incrementer = 64;  // the fourth part is src.bin.sha256
    options.extension.clear();
    options.writeChecksums = true;

    EXPECT_EQ(rig.Run(options), SplitResult::failure);

    EXPECT_EQ(rig.window.messages, Strings{"A part of this split would be named src.bin.sha256, "
                                           "like its checksum list. Change the mask or the "
                                           "extension."});
    EXPECT_EQ(NamesIn(rig.dir.Path()), Strings{"src.bin"});
  }
}

// The reads go on through the file whatever parts they feed, so each is
// shown as the piece of the file's grid that holds its last byte: the blocks
// a split of the whole file into one part shows.
TEST(SplitByLines, ShowsEachReadAsThePieceOfTheFilesGrid) {
  SplitRig rig;
  rig.OpenSource(RandomLines(2 * P + P / 2, 8));
  ASSERT_EQ(rig.Run(rig.Options(LinesPerFile, 700)), SplitResult::success);
  ASSERT_GT(PartsIn(rig).size(), 5u);
  ExpectBlocksShown(rig, ShownBlocks({rig.bytes.size()}));
}

// A count the run cannot trust is not taken: one for another size, or the
// count of a UTF-16 file, whose lines are not its line feed bytes.
TEST(SplitByLines, CountsAgainWhenTheCountGivenIsNotTheSources) {
  const std::string utf16 =
      std::string("\xFF\xFE", 2) + std::string("a\0\n\0b\0\n\0\x0A\x01\n\0", 12);
  struct GivenCase {
    const char* name;
    std::string bytes;
    uint64_t sizeCounted;
  };
  const GivenCase cases[] = {
      {"counted at another size", "a\nb\nc\nd\n", 9},
      {"a UTF-16 file", utf16, utf16.size()},
  };
  for (const GivenCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    rig.OpenSource(c.bytes);
    rig.splitter.SetLineCount(1, c.sizeCounted);

    ASSERT_EQ(rig.Run(rig.Options(LinesPerFile, 1)), SplitResult::success);

    EXPECT_TRUE(PartsIn(rig) == SplitL(c.bytes, 1));
    EXPECT_EQ(rig.splitter.PartsWritten(), LinesOf(c.bytes));
  }
}

// A stop deletes the part being written, also one just opened by a cut in
// the middle of a piece, and keeps the parts before it whole.
TEST(SplitByLines, AStopDeletesThePartBeingWritten) {
  // Eleven-byte lines: parts of 10,000 lines hold 110,000 bytes.
  std::string bytes;
  for (int i = 0; i < 80000; ++i) bytes += "line " + std::to_string(10000 + i) + "\n";
  const uint64_t part = 110000;
  struct StopCase {
    uint64_t stopAt;  // the Advance that asks, counted from 1
    size_t kept;      // whole parts left
  };
  // Advances: the first part opened, the second and third opened inside the
  // first piece, then before the second read (inside the third part), then
  // the fourth part opened.
  const StopCase cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
  for (const StopCase& c : cases) {
    SCOPED_TRACE("stop at advance " + std::to_string(c.stopAt));
    SplitRig rig;
    rig.OpenSource(bytes);
    rig.splitter.SetLineCount(80000, bytes.size());
    RecordingRunner runner;
    runner.progress.stopAtCall = c.stopAt;

    ASSERT_EQ(rig.Run(rig.Options(LinesPerFile, 10000), runner), SplitResult::cancelled);

    EXPECT_EQ(runner.progress.advances.size(), c.stopAt) << "advances after the stop";
    const Strings parts = PartsIn(rig);
    ASSERT_EQ(parts.size(), c.kept);
    for (size_t k = 0; k < c.kept; ++k) EXPECT_TRUE(parts[k] == bytes.substr(k * part, part));
    EXPECT_EQ(rig.splitter.DeletedPartNumber(), c.kept + 1);
    EXPECT_EQ(rig.splitter.DeletedPart(),
              rig.dir.File("File_" + std::to_string(c.kept + 1) + ".txt"));
    EXPECT_EQ(NamesIn(rig.dir.Path()).size(), c.kept + 1) << "the source and the parts kept";
    EXPECT_TRUE(rig.window.messages.empty());
  }
}

struct HeaderCase {
  const char* name;
  int32_t mode;
  uint32_t number;
  bool atLineEnds;
  std::string bytes;
  Strings parts;
  uint64_t header;  // the bytes the list's comment names; 0 for no comment
};

// The first line with its feed starts every part after the first: by lines
// (split -l's parts with the header in front of the second on), by size at
// line ends (the maximum holds the header), by count at line ends (the
// chunks of split -n l/N, the header in front of the second on, even of an
// empty one). Without line ends the choice does not apply. With checksums
// the list says so first, and its digests are of the parts as written.
TEST(SplitHeader, EveryPartAfterTheFirstBeginsWithTheFirstLine) {
  const HeaderCase cases[] = {
      {"by lines", LinesPerFile, 2, false, "h\na\nb\nc\nd\n", {"h\na\n", "h\nb\nc\n", "h\nd\n"}, 2},
      {"by lines, CRLF and no final feed",
       LinesPerFile,
       1,
       false,
       "id,name\r\n1,x\r\n2,y",
       {"id,name\r\n", "id,name\r\n1,x\r\n", "id,name\r\n2,y"},
       9},
      {"by lines, one part", LinesPerFile, 5, false, "h\na\n", {"h\na\n"}, 2},
      {"by size at line ends",
       EqualSize,
       7,
       true,
       "hh\naa\nbb\ncc\n",
       {"hh\naa\n", "hh\nbb\n", "hh\ncc\n"},
       3},
      {"by size, a line longer than the room beside the header",
       EqualSize,
       5,
       true,
       "h\nxxxxxxxxxx\n",
       {"h\n", "h\nxxx", "h\nxxx", "h\nxxx", "h\nx\n"},
       2},
      {"by count at line ends",
       FileCount,
       3,
       true,
       "h\naaa\nbb\ncccc\nd",
       {"h\naaa\n", "h\nbb\ncccc\n", "h\nd"},
       2},
      {"by count, empty chunks",
       FileCount,
       3,
       true,
       "h\nabcdefghij",
       {"h\nabcdefghij", "h\n", "h\n"},
       2},
      {"by size without line ends", EqualSize, 4, false, "h\naa\nbb\n", {"h\naa", "\nbb\n"}, 0},
      {"by count without line ends", FileCount, 2, false, "h\naa\nbb\n", {"h\naa", "\nbb\n"}, 0},
  };
  for (const HeaderCase& c : cases) {
    for (const bool checksums : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (checksums ? ", with checksums" : ""));
      SplitRig rig;
      rig.OpenSource(c.bytes, "data.csv");
      SplitOptions options = rig.Options(c.mode, c.number);
      options.atLineEnds = c.atLineEnds;
      options.repeatHeader = true;
      options.writeChecksums = checksums;
      RecordingRunner runner;

      ASSERT_EQ(rig.Run(options, runner), SplitResult::success);

      EXPECT_EQ(PartsIn(rig), c.parts);
      EXPECT_EQ(rig.splitter.PartsWritten(), c.parts.size());
      if (c.mode == EqualSize) {
        for (const std::string& part : PartsIn(rig)) EXPECT_LE(part.size(), c.number);
      }
      if (!checksums) {
        EXPECT_EQ(NamesIn(rig.dir.Path()).size(), c.parts.size() + 1) << "no list";
        continue;
      }
      std::string list;
      if (c.header != 0) {
        list = "# header: " + std::to_string(c.header) +
               " bytes repeated at the start of every part after the first\n";
      }
      for (size_t k = 0; k < c.parts.size(); ++k) {
        list += HashOf(c.parts[k]) + "  File_" + std::to_string(k + 1) + ".txt\n";
      }
      EXPECT_EQ(ReadBytes(rig.dir.File("data.csv.sha256")), list);
#ifndef _WIN32
      EXPECT_TRUE(Sha256sumAccepts(rig.dir.Path(), "data.csv.sha256"));
#endif
    }
  }
}

// Taken off the parts after the first, the header gives the parts of the
// same split without it: split -l's by lines, split -n l/N's by count. By
// size the parts after the first hold the header and at most max - header
// bytes of lines.
TEST(SplitHeader, TheHeaderTakenOffGivesThePartsWithoutIt) {
  const std::string header = "id,when,what,how much\n";
  const std::string bytes = header + RandomLines(3 * P, 11);
  struct WholeCase {
    const char* name;
    int32_t mode;
    uint32_t number;
  };
  const WholeCase cases[] = {
      {"by lines", LinesPerFile, 2000},
      {"by count", FileCount, 7},
      {"by size", EqualSize, 100000},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Strings without;
    for (const bool repeat : {false, true}) {
      SplitRig rig;
      rig.OpenSource(bytes);
      SplitOptions options = rig.Options(c.mode, c.number);
      options.atLineEnds = c.mode != LinesPerFile;
      options.repeatHeader = repeat;
      if (c.mode == EqualSize && repeat) options.maxFileSize += header.size();
      ASSERT_EQ(rig.Run(options), SplitResult::success);
      Strings parts = PartsIn(rig);
      ASSERT_GT(parts.size(), 2u);
      if (!repeat) {
        without = parts;
        continue;
      }
      for (size_t k = 1; k < parts.size(); ++k) {
        ASSERT_EQ(parts[k].compare(0, header.size(), header), 0) << "part " << k + 1;
        parts[k].erase(0, header.size());
      }
      EXPECT_TRUE(parts == without);
      EXPECT_EQ(parts.size(), without.size());
      if (c.mode == LinesPerFile) {
        EXPECT_TRUE(parts == SplitL(bytes, c.number));
      }
    }
  }
}

struct RefusalCase {
  const char* name;
  int32_t mode;
  uint32_t number;
  std::string bytes;
  std::string message;  // empty: the split runs
};

// A first line longer than 65,536 bytes with its line feed (or a source of
// one longer line without one), and parts by size with no room beside the
// header, are refused before anything is written; the plan's own refusals
// come first.
TEST(SplitHeader, RefusesAHeaderTooLongOrAPartWithNoRoomBesideIt) {
  const std::string tooLong =
      "The first line is longer than 65,536 bytes, too long to repeat in every part.";
  const std::string fills =
      "A part of this size has no room beside the header line. Choose a larger size.";
  const std::string line65535 = Printable(65535, 4);
  const RefusalCase cases[] = {
      {"65,536 bytes with the feed", LinesPerFile, 1, line65535 + "\nrest\n", ""},
      {"65,537 bytes with the feed", LinesPerFile, 1, line65535 + "x\nrest\n", tooLong},
      {"65,536 bytes without a feed", LinesPerFile, 1, line65535 + "x", ""},
      {"65,537 bytes without a feed", LinesPerFile, 1, line65535 + "xy", tooLong},
      {"too long by size", EqualSize, 100000, line65535 + "x\nrest\n", tooLong},
      {"too long by count", FileCount, 2, line65535 + "x\nrest\n", tooLong},
      {"no lines per part first", LinesPerFile, 0, line65535 + "x\nrest\n",
       "You must have 1 or more lines per file."},
      {"a part of the header's size", EqualSize, 5, "head\nrest\n", fills},
      {"a part smaller than the header", EqualSize, 4, "head\nrest\n", fills},
      {"a byte of room", EqualSize, 6, "head\nrest\n", ""},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    rig.OpenSource(c.bytes);
    SplitOptions options = rig.Options(c.mode, c.number);
    options.atLineEnds = true;
    options.repeatHeader = true;
    options.writeChecksums = true;
    RecordingRunner runner;

    const SplitResult result = rig.Run(options, runner);

    if (c.message.empty()) {
      EXPECT_EQ(result, SplitResult::success);
      EXPECT_TRUE(rig.window.messages.empty());
      continue;
    }
    EXPECT_EQ(result, SplitResult::failure);
    EXPECT_EQ(rig.window.messages, Strings{c.message});
    EXPECT_EQ(NamesIn(rig.dir.Path()), Strings{"src.bin"}) << "something was written";
    EXPECT_TRUE(runner.progress.log.empty()) << "a job ran";
  }
}

// Names as other tools write them: the number in at least so many digits,
// the parts in a folder of their own with the list beside them, and names
// after the source (big.log.001).
TEST(SplitNames, DigitsAFolderAndNamesAfterTheSource) {
  struct NameCase {
    const char* name;
    bool afterSource;
    int32_t digits;
    uint32_t lines;
    Strings names;  // in the folder "parts", in order, the list last
  };
  const NameCase cases[] = {
      {"three digits", false, 3, 1, {"File_001.txt", "File_002.txt", "File_003.txt"}},
      {"outgrowing the digits", false, 1, 1, {"File_1.txt", "File_2.txt", "File_3.txt"}},
      {"after the source", true, 0, 2, {"big.log.001", "big.log.002"}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    rig.OpenSource("a\nb\nc\n", "big.log");
    fs::create_directory(rig.dir.File("parts"));
    SplitOptions options;
    options.mode = LinesPerFile;
    options.linesPerFile = c.lines;
    options.digits = c.digits;
    options.folder = rig.dir.File("parts");
    options.writeChecksums = true;
    if (c.afterSource) options.NameAfterSource("big.log");

    ASSERT_EQ(rig.Run(options), SplitResult::success);

    Strings expected = c.names;
    expected.push_back("big.log.sha256");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(rig.dir.File("parts")), expected);
    std::string list;
    std::string joined;
    for (const std::string& name : c.names) {
      const std::string part = ReadBytes(rig.dir.File("parts") + PathSeparator() + name);
      joined += part;
      list += HashOf(part) + "  " + name + "\n";
    }
    EXPECT_EQ(joined, rig.bytes);
    EXPECT_EQ(ReadBytes(rig.dir.File("parts") + PathSeparator() + "big.log.sha256"), list);
  }
}

}  // namespace
