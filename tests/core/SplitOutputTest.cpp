// What a split does about the files it writes: it asks before replacing any,
// never writes one part over another (or over the source), writes the
// checksum list, and cuts at line ends when asked.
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

const char kOutputOpen[] = "Error opening output file. Terminating split sequence.";

// The rig's folder as the question names it: its full path, no final separator.
std::string FolderOf(const SplitRig& rig) {
  std::string folder = rig.dir.Path();
  while (folder.size() > 1 && folder.back() == PathSeparator()[0]) folder.pop_back();
  return folder;
}

struct ReplaceCase {
  const char* name;
  Strings existing;  // files made before the split, in the rig's folder
  bool checksums;
  bool answer;
  // The question's name and count of others; no question when name is empty.
  std::string askedName;
  uint64_t askedOthers;
};

// The question comes before anything is written, names the first file in
// the order of writing and counts the rest; No leaves everything as it was.
TEST(SplitOutput, AsksBeforeReplacingAndNoWritesNothing) {
  const ReplaceCase cases[] = {
      {"nothing there", {}, false, true, "", 0},
      {"the second part", {"File_2.txt"}, false, false, "File_2.txt", 0},
      {"two parts, yes", {"File_3.txt", "File_1.txt"}, false, true, "File_1.txt", 1},
      {"two parts, no", {"File_3.txt", "File_1.txt"}, false, false, "File_1.txt", 1},
      {"the list only", {"src.bin.sha256"}, true, false, "src.bin.sha256", 0},
      {"a part and the list", {"src.bin.sha256", "File_2.txt"}, true, true, "File_2.txt", 1},
      {"a list the split does not write", {"src.bin.sha256"}, false, true, "", 0},
      {"a file beyond the last part", {"File_4.txt"}, false, true, "", 0},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    for (const std::string& name : c.existing) WriteBytes(rig.dir.File(name), "mine");
    rig.OpenSource(PatternBytes(250, 3));
    SplitOptions options = rig.Options(EqualSize, 100);
    options.writeChecksums = c.checksums;
    rig.window.replaceAnswer = c.answer;
    const RecordingOwner::Controls before = rig.window.controls;

    const SplitResult result = rig.Run(options);

    if (c.askedName.empty()) {
      EXPECT_TRUE(rig.window.questions.empty());
    } else {
      ASSERT_EQ(rig.window.questions.size(), 1u);
      EXPECT_EQ(rig.window.questions[0].name, c.askedName);
      EXPECT_EQ(rig.window.questions[0].others, c.askedOthers);
      EXPECT_EQ(rig.window.questions[0].folder, FolderOf(rig));
    }
    EXPECT_TRUE(rig.window.messages.empty());
    if (c.answer) {
      EXPECT_EQ(result, SplitResult::success);
      EXPECT_EQ(ReadBytes(rig.dir.File("File_3.txt")), rig.bytes.substr(200));
    } else {
      EXPECT_EQ(result, SplitResult::declined);
      for (const std::string& name : c.existing) EXPECT_EQ(ReadBytes(rig.dir.File(name)), "mine");
      Strings expected = c.existing;
      expected.push_back("src.bin");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(NamesIn(rig.dir.Path()), expected) << "a file was written";
      EXPECT_EQ(rig.window.controls.position, before.position);
      EXPECT_EQ(rig.window.controls.display, before.display);
    }
  }
}

// The engine's own refusals come first: a split it refuses asks nothing.
TEST(SplitOutput, ARefusedSplitAsksNothing) {
  SplitRig rig;
  WriteBytes(rig.dir.File("File_1.txt"), "mine");
  rig.OpenSource(PatternBytes(250, 3));
  EXPECT_EQ(rig.Run(rig.Options(EqualSize, 0)), SplitResult::failure);
  EXPECT_TRUE(rig.window.questions.empty());
  EXPECT_EQ(rig.window.messages, Strings{"You must have 1 or more bytes to split a file."});
  EXPECT_EQ(ReadBytes(rig.dir.File("File_1.txt")), "mine");
}

// The source is never asked about, under any spelling: its open is refused
// as always, after the question about the files that are really replaced.
TEST(SplitOutput, TheSourceIsNotAskedAboutAndStaysWhole) {
  SplitRig rig;
  WriteBytes(rig.dir.File("File_2.txt"), "mine");
  rig.OpenSource(PatternBytes(250, 4), "File_1.txt");
  SplitOptions options = rig.Options(EqualSize, 100);
  // The first part's name is the source's, spelt through a folder and back.
  fs::create_directory(rig.dir.File("sub"));
  options.mask = rig.dir.File("sub") + PathSeparator() + ".." + PathSeparator() + "File_";

  EXPECT_EQ(rig.Run(options), SplitResult::failure);

  ASSERT_EQ(rig.window.questions.size(), 1u);
  EXPECT_EQ(rig.window.questions[0].name, "File_2.txt");
  EXPECT_EQ(rig.window.questions[0].others, 0u);
  EXPECT_EQ(rig.window.messages, Strings{kOutputOpen});
  EXPECT_EQ(ReadBytes(rig.source), rig.bytes);
  EXPECT_EQ(ReadBytes(rig.dir.File("File_2.txt")), "mine");
}

#ifndef _WIN32
// A name that is no disk file is not one the split would replace: nothing is
// asked, and its open is refused as always.
TEST(SplitOutput, ANameThatIsNoDiskFileIsNotAskedAbout) {
  SplitRig rig;
  MakeFifo(rig.dir.File("File_2.txt"));
  rig.OpenSource(PatternBytes(250, 4));

  EXPECT_EQ(rig.Run(rig.Options(EqualSize, 100)), SplitResult::failure);

  EXPECT_TRUE(rig.window.questions.empty());
  EXPECT_EQ(rig.window.messages, Strings{kOutputOpen});
  EXPECT_EQ(ReadBytes(rig.dir.File("File_1.txt")), rig.bytes.substr(0, 100));
}
#endif

// Two names of the split that lead to one file: the second open is refused
// before anything in the file is cut, so the first part stays whole.
TEST(SplitOutput, APartNeverReplacesAnEarlierPartOfTheSameSplit) {
  {
    SCOPED_TRACE("an extension that climbs out of the numbered folder");
    SplitRig rig;
    fs::create_directory(rig.dir.File("x1"));
    fs::create_directory(rig.dir.File("x2"));
    rig.OpenSource(PatternBytes(100, 5));
    SplitOptions options = rig.Options(EqualSize, 50);
    options.mask = rig.dir.File("x");
    options.extension = std::string(PathSeparator()) + ".." + PathSeparator() + "all.txt";

    EXPECT_EQ(rig.Run(options), SplitResult::failure);

    EXPECT_TRUE(rig.window.questions.empty());
    EXPECT_EQ(rig.window.messages, Strings{kOutputOpen});
    EXPECT_EQ(ReadBytes(rig.dir.File("all.txt")), rig.bytes.substr(0, 50));
  }
  {
    SCOPED_TRACE("two names of one file through a hard link");
    SplitRig rig;
    WriteBytes(rig.dir.File("File_1.txt"), "mine");
    fs::create_hard_link(rig.dir.File("File_1.txt"), rig.dir.File("File_2.txt"));
    rig.OpenSource(PatternBytes(100, 6));

    EXPECT_EQ(rig.Run(rig.Options(EqualSize, 50)), SplitResult::failure);

    // One file, asked about once.
    ASSERT_EQ(rig.window.questions.size(), 1u);
    EXPECT_EQ(rig.window.questions[0].name, "File_1.txt");
    EXPECT_EQ(rig.window.questions[0].others, 0u);
    EXPECT_EQ(rig.window.messages, Strings{kOutputOpen});
    EXPECT_EQ(ReadBytes(rig.dir.File("File_1.txt")), rig.bytes.substr(0, 50));
    EXPECT_FALSE(FileExists(rig.dir.File("File_3.txt")));
  }
}

struct ListCase {
  const char* name;
  int32_t mode;
  uint32_t number;
  size_t size;
  std::string mask;  // in the rig's folder
};

// The list names every part in the order written, with its SHA-256, in
// sha256sum's text form; natively sha256sum itself checks the parts by it.
TEST(SplitOutput, WritesTheChecksumListBesideTheParts) {
  const ListCase cases[] = {
      {"three parts", EqualSize, 1000, 2500, "File_"},
      {"one part", EqualSize, 5000, 2500, "File_"},
      {"an empty last part", FileCount, 4, 10, "File_"},
      {"parts of several reads", EqualSize, 600000, 1300000, "File_"},
      {"a Cyrillic name", EqualSize, 1000, 2500, "\xD0\xA7\xD0\xB0\xD1\x81\xD1\x82\xD1\x8C_"},
      // A list longer than a piece is written a piece at a time.
      {"some 5,000 parts", EqualSize, 1, 5000, "File_"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    rig.OpenSource(PatternBytes(c.size, 7), "report.csv");
    SplitOptions options = rig.Options(c.mode, c.number);
    options.mask = rig.dir.File(c.mask);
    options.writeChecksums = true;

    ASSERT_EQ(rig.Run(options), SplitResult::success);

    EXPECT_TRUE(rig.window.messages.empty());
    Strings expected;
    size_t offset = 0;
    for (uint64_t k = 1;; ++k) {
      const std::string name = c.mask + std::to_string(k) + ".txt";
      if (!FileExists(rig.dir.File(name))) break;
      const std::string part = ReadBytes(rig.dir.File(name));
      EXPECT_EQ(part, rig.bytes.substr(std::min(offset, rig.bytes.size()), part.size()));
      offset += part.size();
      expected.push_back(HashOf(part) + "  " + name);
    }
    const std::string list = ReadBytes(rig.dir.File("report.csv.sha256"));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), '\n');
    Strings lines;
    for (size_t at = 0; at < list.size();) {
      const size_t end = std::min(list.find('\n', at), list.size());
      lines.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    if (expected.size() == 5000) {
      EXPECT_GT(list.size(), CBlockReader::PieceRun::pieceSize) << "the list fits in one piece";
    }
    if (c.mode == FileCount) {
      EXPECT_EQ(lines.back(),
                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  File_4.txt")
          << "the empty part's digest";
    }
#ifndef _WIN32
    EXPECT_TRUE(Sha256sumAccepts(rig.dir.Path(), "report.csv.sha256"));
#endif
  }
}

// A list that cannot be written ends the split as a part would, with the
// parts already written kept whole.
TEST(SplitOutput, AListThatCannotBeWrittenIsAnOutputOpenFailure) {
  SplitRig rig;
  fs::create_directory(rig.dir.File("src.bin.sha256"));
  rig.OpenSource(PatternBytes(250, 8));
  SplitOptions options = rig.Options(EqualSize, 100);
  options.writeChecksums = true;

  EXPECT_EQ(rig.Run(options), SplitResult::failure);

  EXPECT_TRUE(rig.window.questions.empty()) << "a folder is not a file the split replaces";
  EXPECT_EQ(rig.window.messages, Strings{kOutputOpen});
  EXPECT_EQ(ReadBytes(rig.dir.File("File_3.txt")), rig.bytes.substr(200));
}

// A stop while the last checksums are still being worked out deletes the
// last part, which is not done until its hash is, and writes no list.
TEST(SplitOutput, AStopWhileHashingDeletesTheLastPartAndWritesNoList) {
  SplitRig rig;
  rig.OpenSource(PatternBytes(300, 9));
  SplitOptions options = rig.Options(EqualSize, 100);
  options.writeChecksums = true;
  RecordingRunner runner;
  // The first Advance after the last read: the copy is over by then.
  runner.progress.stopAtBytes = 300;

  EXPECT_EQ(rig.Run(options, runner), SplitResult::cancelled);

  EXPECT_EQ(rig.splitter.DeletedPart(), rig.dir.File("File_3.txt"));
  EXPECT_EQ(rig.splitter.DeletedPartNumber(), 3u);
  EXPECT_FALSE(FileExists(rig.dir.File("File_3.txt")));
  EXPECT_EQ(ReadBytes(rig.dir.File("File_2.txt")), rig.bytes.substr(100, 100));
  EXPECT_FALSE(FileExists(rig.dir.File("src.bin.sha256")));
}

struct ListNameCase {
  const char* name;
  std::string mask;  // in the rig's folder
  int32_t incrementer;
  std::string extension;
  bool checksums;
  bool atLineEnds;
  std::string named;  // the part the message names; empty when the split runs
};

// The list of src.bin is src.bin.sha256 in the first part's folder. A part
// that would have that name, without ASCII case, is found from the options
// before anything is written or asked.
TEST(SplitOutput, APartNamedLikeTheListIsRefusedBeforeAnythingIsWritten) {
#ifdef _WIN32
  const std::string trailingDot = "src.bin.sha256";
#else
  const std::string trailingDot;  // "src.bin.sha256." is a name of its own here
#endif
  const ListNameCase cases[] = {
      {"the first part", "src.bin.sha", 256, "", true, false, "src.bin.sha256"},
      {"a later part", "src.bin.sha", 128, "", true, false, "src.bin.sha256"},
      {"past the last part", "src.bin.sha", 64, "", true, false, ""},
      {"in other letters", "SRC.BIN.Sha", 256, "", true, false, "SRC.BIN.Sha256"},
      {"an extension that ends in a dot", "src.bin.sha", 256, ".", true, false, trailingDot},
      {"without checksums", "src.bin.sha", 256, "", false, false, ""},
      // Three parts by the plan, four by the lines: found once they are counted.
      {"at line ends, past the plan's count", "src.bin.sha", 64, "", true, true, "src.bin.sha256"},
  };
  for (const ListNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    WriteBytes(rig.dir.File("File_1.txt"), "mine");
    rig.OpenSource("ab\nab\nab\nab\n");
    SplitOptions options = rig.Options(EqualSize, 4);
    options.mask = rig.dir.File(c.mask);
    options.incrementer = c.incrementer;
    options.extension = c.extension;
    options.writeChecksums = c.checksums;
    options.atLineEnds = c.atLineEnds;
    RecordingRunner runner;

    const SplitResult result = rig.Run(options, runner);

    if (c.named.empty()) {
      EXPECT_EQ(result, SplitResult::success);
      EXPECT_TRUE(rig.window.messages.empty());
      continue;
    }
    EXPECT_EQ(result, SplitResult::failure);
    EXPECT_EQ(rig.window.messages,
              Strings{"A part of this split would be named " + c.named +
                      ", like its checksum list. Change the mask or the extension."});
    EXPECT_TRUE(rig.window.questions.empty());
    EXPECT_EQ(NamesIn(rig.dir.Path()), (Strings{"File_1.txt", "src.bin"}));
    EXPECT_EQ(ReadBytes(rig.dir.File("File_1.txt")), "mine");
  }
}

struct ManyCase {
  const char* name;
  int32_t mode;
  uint64_t number;
  std::string bytes;
  bool checksums;
  bool atLineEnds;
  bool answer;
  uint64_t asked;  // the count the question names; 0 for no question
  Strings steps;   // the question, the jobs and the replace question, in order
};

std::string Lines(const std::string& line, size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += line;
  return bytes;
}

// More than a thousand files to write are put to the user before anything is
// looked up (a File_5.txt is there to be asked about) or written; No leaves
// everything as it was. At line ends by size the count the plan gives is the
// least there can be: the question comes before the walk when that is already
// too many, else after it when the walk finds too many.
TEST(SplitOutput, AsksBeforeWritingMoreThanAThousandFiles) {
  const std::string many = "many files: 1001";
  const std::string replace = "question: File_5.txt";
  const std::string begins = "job begins";
  const std::string ends = "job ends";
  const std::string x1000 = Lines("x", 1000);
  const std::string x1001 = Lines("x", 1001);
  const std::string lines = Lines("x\n", 1001);
  // 1001 lines of 3 bytes in parts of up to 4: 751 parts by the plan.
  const std::string longer = Lines("ab\n", 1001);
  const Strings walked = {begins, ends, many};
  const Strings walkedYes = {begins, ends, many, replace, begins};
  const ManyCase cases[] = {
      {"a thousand parts", EqualSize, 1, x1000, false, false, true, 0, {replace, begins}},
      {"one more, no", EqualSize, 1, x1001, false, false, false, 1001, {many}},
      {"one more, yes", EqualSize, 1, x1001, false, false, true, 1001, {many, replace, begins}},
      {"a thousand and the list", EqualSize, 1, x1000, true, false, false, 1001, {many}},
      {"by count", FileCount, 1001, Lines("x", 5000), false, false, false, 1001, {many}},
      {"by count at line ends", FileCount, 1001, lines, false, true, false, 1001, {many}},
      {"line ends, many by plan", EqualSize, 2, lines, false, true, false, 1001, {many}},
      {"line ends, many by walk", EqualSize, 4, longer, false, true, false, 1001, walked},
      {"line ends, many by walk, yes", EqualSize, 4, longer, false, true, true, 1001, walkedYes},
      {"by lines, many by their count", LinesPerFile, 1, lines, false, false, false, 1001, walked},
  };
  for (const ManyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    WriteBytes(rig.dir.File("File_5.txt"), "mine");
    rig.OpenSource(c.bytes);
    SplitOptions options = rig.Options(c.mode, c.number);
    options.writeChecksums = c.checksums;
    options.atLineEnds = c.atLineEnds;
    rig.window.manyFilesAnswer = c.answer;
    RecordingRunner runner;
    runner.events = &rig.window.events;

    const SplitResult result = rig.Run(options, runner);

    Strings steps;
    for (const std::string& event : rig.window.events) {
      if (event.rfind("many files", 0) == 0 || event.rfind("question", 0) == 0 ||
          event.rfind("job", 0) == 0) {
        steps.push_back(event);
      }
    }
    steps.resize(std::min(steps.size(), c.steps.size()));
    EXPECT_EQ(steps, c.steps);
    if (c.asked == 0) {
      EXPECT_TRUE(rig.window.manyFilesQuestions.empty());
    } else {
      ASSERT_EQ(rig.window.manyFilesQuestions.size(), 1u);
      EXPECT_EQ(rig.window.manyFilesQuestions[0].count, c.asked);
      EXPECT_EQ(rig.window.manyFilesQuestions[0].folder, FolderOf(rig));
    }
    EXPECT_TRUE(rig.window.messages.empty());
    if (c.answer) {
      EXPECT_EQ(result, SplitResult::success);
      // The fifth part, whole: "x", or a line "ab\n" at line ends.
      EXPECT_EQ(ReadBytes(rig.dir.File("File_5.txt")), c.atLineEnds ? "ab\n" : "x");
    } else {
      EXPECT_EQ(result, SplitResult::declined);
      EXPECT_EQ(NamesIn(rig.dir.Path()), (Strings{"File_5.txt", "src.bin"}));
      EXPECT_EQ(ReadBytes(rig.dir.File("File_5.txt")), "mine");
    }
  }
}

// The look-ups before the copy say which name they check, each followed by an
// Advance that may stop them; the walk at line ends before them reports the
// bytes it has walked through, growing and within the source.
TEST(SplitOutput, TheWalksBeforeTheCopyReportWhereTheyAre) {
  for (const bool atLineEnds : {false, true}) {
    SCOPED_TRACE(atLineEnds ? "at line ends" : "by size");
    SplitRig rig;
    rig.OpenSource(Lines("a\n", 1030));
    SplitOptions options = rig.Options(EqualSize, 2);
    options.atLineEnds = atLineEnds;
    RecordingRunner runner;

    ASSERT_EQ(rig.Run(options, runner), SplitResult::success);

    const Strings& log = runner.progress.log;
    const std::string begin = "begin " + std::to_string(rig.bytes.size());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], begin);
    size_t at = 1;
    if (atLineEnds) {
      uint64_t last = 0;
      for (; at < log.size() && log[at].rfind("advance ", 0) == 0; ++at) {
        const uint64_t done = std::stoull(log[at].substr(8));
        EXPECT_GE(done, last);
        EXPECT_LE(done, rig.bytes.size());
        last = done;
      }
      EXPECT_GT(at, 1u) << "the walk never asked whether to go on";
      ASSERT_LT(at, log.size());
      EXPECT_EQ(log[at++], begin);
    }
    for (uint64_t k = 1; k <= 1030; ++k) {
      ASSERT_LT(at + 1, log.size());
      EXPECT_EQ(log[at++], "check " + std::to_string(k) +
                               " of 1030: " + rig.dir.File("File_" + std::to_string(k) + ".txt"));
      EXPECT_EQ(log[at++], "advance 0");
    }
    ASSERT_LT(at + 1, log.size());
    EXPECT_EQ(log[at++], begin);
    EXPECT_EQ(log[at], "part 1 of 1030: " + rig.dir.File("File_1.txt"));
  }
}

struct LineCase {
  const char* name;
  int32_t mode;
  uint32_t number;
  std::string bytes;
  Strings parts;
};

// At line ends every part ends just after a line feed (but for a line too
// long for a part), with the parts coreutils' split -C and -n l/N make.
TEST(SplitOutput, CutsAtLineEndsWhenAsked) {
  const LineCase cases[] = {
      // The rest is a part of its own only when it is shorter than the maximum.
      {"by size", EqualSize, 6, "aaa\nbb\ncccc\nd", {"aaa\n", "bb\n", "cccc\n", "d"}},
      {"by size, the rest", EqualSize, 7, "aaa\nbb\ncccc\nd", {"aaa\nbb\n", "cccc\nd"}},
      {"by size, a long line", EqualSize, 4, "aaaaaaaaaa\nb\n", {"aaaa", "aaaa", "aa\n", "b\n"}},
      {"by size, CRLF",
       EqualSize,
       8,
       "one\r\ntwo\r\nthree\r\n",
       {"one\r\n", "two\r\n", "three\r\n"}},
      {"by count", FileCount, 3, "aaa\nbb\ncccc\nd", {"aaa\n", "bb\ncccc\n", "d"}},
      {"by count, one line", FileCount, 3, "abcdefghij", {"abcdefghij", "", ""}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRig rig;
    rig.OpenSource(c.bytes);
    SplitOptions options = rig.Options(c.mode, c.number);
    options.atLineEnds = true;
    RecordingRunner runner;

    ASSERT_EQ(rig.Run(options, runner), SplitResult::success);

    Strings parts;
    for (uint64_t k = 1; FileExists(rig.dir.File("File_" + std::to_string(k) + ".txt")); ++k) {
      parts.push_back(ReadBytes(rig.dir.File("File_" + std::to_string(k) + ".txt")));
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(rig.splitter.PartsWritten(), c.parts.size());
    // The progress knows the count before the first part.
    const std::string first =
        "part 1 of " + std::to_string(c.parts.size()) + ": " + options.mask + "1.txt";
    EXPECT_NE(std::find(runner.progress.log.begin(), runner.progress.log.end(), first),
              runner.progress.log.end());
  }
}

}  // namespace
