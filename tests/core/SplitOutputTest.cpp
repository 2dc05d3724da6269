// What a split does about the files it writes: it asks before replacing any,
// never writes one part over another (or over the source), writes the
// checksum list, and cuts at line ends when asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CFileSplitter.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "Sha256.h"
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

std::string HashOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return Sha256::Hex(hash.Finish());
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
    std::string expected;
    size_t offset = 0;
    for (uint64_t k = 1;; ++k) {
      const std::string name = c.mask + std::to_string(k) + ".txt";
      if (!FileExists(rig.dir.File(name))) break;
      const std::string part = ReadBytes(rig.dir.File(name));
      EXPECT_EQ(part, rig.bytes.substr(std::min(offset, rig.bytes.size()), part.size()));
      offset += part.size();
      expected += HashOf(part) + "  " + name + "\n";
    }
    EXPECT_EQ(ReadBytes(rig.dir.File("report.csv.sha256")), expected);
    if (c.mode == FileCount) {
      EXPECT_NE(expected.find("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  "
                              "File_4.txt\n"),
                std::string::npos)
          << "the empty part's digest";
    }
#ifndef _WIN32
    const std::string check =
        "cd '" + rig.dir.Path() + "' && sha256sum --quiet -c report.csv.sha256 >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << "sha256sum -c refused the list";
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

  EXPECT_EQ(rig.splitter.CancelledPart(), rig.dir.File("File_3.txt"));
  EXPECT_EQ(rig.splitter.CancelledPartNumber(), 3u);
  EXPECT_FALSE(FileExists(rig.dir.File("File_3.txt")));
  EXPECT_EQ(ReadBytes(rig.dir.File("File_2.txt")), rig.bytes.substr(100, 100));
  EXPECT_FALSE(FileExists(rig.dir.File("src.bin.sha256")));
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
