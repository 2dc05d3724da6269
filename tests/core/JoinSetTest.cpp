// Which files a chosen part belongs to: by the checksum list a split wrote,
// or else by the names the program or other tools give parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "JoinSet.h"
#include "RecordingRunner.h"
#include "TestFiles.h"

namespace {

using Strings = std::vector<std::string>;
using Problem = JoinSet::Problem;

const std::string kHashA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kHashB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kUpperA = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// A folder of small files for FindJoinSet to search. Each test, or each case within one, builds
// its own, so files left by one case cannot join the set of the next.
struct JoinSetRig {
  TempDir dir;

  // The content defaults to one byte because finding a set depends on names and on lists, not on
  // what the parts hold. The full path comes back, ready to be the chosen file.
  std::string Make(const std::string& name, const std::string& bytes = "x") {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    return path;
  }
  void MakeAll(const Strings& names) {
    for (const std::string& name : names) Make(name);
  }
  // Full paths in the order given, so comparing them with set.parts checks the order as well as
  // the members. Nothing is created or looked up here, so a path may be spelled differently from
  // the file on disk.
  Strings Paths(const Strings& names) const {
    Strings paths;
    for (const std::string& name : names) paths.push_back(dir.File(name));
    return paths;
  }
};

// The names of the parts, without their folder.
Strings PartNames(const JoinSet& set, const std::string& folder) {
  Strings names;
  for (const CString& part : set.parts) {
    // The extra 1 skips the separator after the folder: with folder "/t/a", "/t/a/File_1.txt"
    // becomes "File_1.txt". A part that doesn't begin with the folder keeps its full path behind a
    // marker, so the comparison fails with a readable message.
    names.push_back(part.compare(0, folder.size(), folder) == 0 ? part.substr(folder.size() + 1)
                                                                : "(elsewhere) " + part);
  }
  return names;
}

TEST(ChecksumList, ReadsTheFormsPeopleWrite) {
  struct Case {
    const char* what;
    std::string text;
    Strings hashes;
    Strings names;
  };
  const Case cases[] = {
      {"text mode", kHashA + "  File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {"the binary marker", kHashA + " *File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {"CRLF",
       kHashA + "  File_1.txt\r\n" + kHashB + "  File_2.txt\r\n",
       {kHashA, kHashB},
       {"File_1.txt", "File_2.txt"}},
      {"no final line end", kHashA + "  a\n" + kHashB + " *b", {kHashA, kHashB}, {"a", "b"}},
      {"upper-case hex", kUpperA + "  File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {"blanks in the name", kHashA + "  name with  spaces \n", {kHashA}, {"name with  spaces "}},
      {"dots only", kHashA + "  ...\n", {kHashA}, {"..."}},
      {"a UTF-8 mark", "\xEF\xBB\xBF" + kHashA + "  File_1.txt\r\n", {kHashA}, {"File_1.txt"}},
      {"blank lines anywhere",
       "\n  \n" + kHashA + "  a\n\n\t\r\n" + kHashB + "  b\n\n",
       {kHashA, kHashB},
       {"a", "b"}},
      {"comments", "# made by hand\n" + kHashA + "  a\n#" + kHashB + "  b\n", {kHashA}, {"a"}},
      {"the tag form",
       "SHA256 (File_1.txt) = " + kHashA + "\nSHA256 (a) b) = " + kUpperA + "\r\n",
       {kHashA, kHashA},
       {"File_1.txt", "a) b"}},
      {"an escaped line without escapes",
       "\\" + kHashA + "  File_1.txt\n",
       {kHashA},
       {"File_1.txt"}},
      {"an escaped tag line", "\\SHA256 (File_1.txt) = " + kHashA + "\n", {kHashA}, {"File_1.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> hashes;
    std::vector<CString> names;
    uint64_t badLine = 0;
    ASSERT_TRUE(ReadChecksumList(c.text, &hashes, &names, &badLine));
    EXPECT_EQ(hashes, c.hashes);
    EXPECT_EQ(names, c.names);
  }
}

TEST(ChecksumList, NamesTheFirstLineItCannotRead) {
  struct Case {
    const char* what;
    std::string text;
    uint64_t line;
  };
  const std::string line1 = kHashA + "  File_1.txt\n";
  const Case cases[] = {
      {"nothing", "", 1},
      {"a blank line only", "\n", 2},
      {"comments only", "# one\n# two\n", 3},
      {"63 digits", kHashA.substr(1) + "  File_1.txt\n", 1},
      {"65 digits", line1 + kHashA + "0  File_2.txt\n", 2},
      {"not hex", line1 + line1.substr(0, 60) + "g" + line1.substr(61), 2},
      {"one space", kHashA + " File_1.txt\n", 1},
      {"a tab", kHashA + "\tFile_1.txt\n", 1},
      {"no name", kHashA + "  \n", 1},
      {"a mark past the start", line1 + "\xEF\xBB\xBF" + kHashB + "  b\n", 2},
      {"a comment not at the line's start", line1 + " # note\n", 2},
      {"the tag form with 63 digits", "SHA256 (a) = " + kHashA.substr(1) + "\n", 1},
      {"the tag form without its equals", "SHA256 (a) " + kHashA + "\n", 1},
      {"another hash's tag", "MD5 (a) = " + kHashA + "\n", 1},
      {"the tag form without a name", "SHA256 () = " + kHashA + "\n", 1},
      {"a name twice", line1 + "\n" + kHashB + "  File_1.txt\n", 3},
      {"the same name to Windows", line1 + kHashB + "  FILE_1.TXT\n", 2},
      {"a folder's dot", kHashA + "  .\n", 1},
      {"the folder above", line1 + kHashA + "  ..\n", 2},
      {"up and out", kHashA + "  ..\\x\n", 1},
      {"a full path", kHashA + "  /etc/passwd\n", 1},
      {"a folder", kHashA + "  sub/File_1.txt\n", 1},
      {"a drive", kHashA + "  C:File_1.txt\n", 1},
      {"a control character", kHashA + "  File\t1.txt\n", 1},
      {"a backslash unescaped", kHashA + "  File\\n1.txt\n", 1},
      {"an escaped backslash", line1 + "\\" + kHashB + "  sub\\\\x\n", 2},
      {"an escaped line end", "\\" + kHashA + "  File\\n1.txt\n", 1},
      {"an escaped line end in the tag form", "\\SHA256 (a\\nb) = " + kHashA + "\n", 1},
      {"an unknown escape", "\\" + kHashA + "  File\\t1.txt\n", 1},
      {"an escape cut short", "\\" + kHashA + "  File\\\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> hashes{"kept"};
    std::vector<CString> names{"kept"};
    uint64_t badLine = 0;
    EXPECT_FALSE(ReadChecksumList(c.text, &hashes, &names, &badLine));
    EXPECT_EQ(badLine, c.line);
    EXPECT_EQ(hashes, Strings{"kept"});
    EXPECT_EQ(names, Strings{"kept"});
  }
}

// The comment a split writes when it repeats the source's header line: only
// its exact form counts, anywhere among the comments; anything else is a
// comment like any other.
TEST(ChecksumList, ReadsTheHeaderComment) {
  const std::string entry = kHashA + "  File_1.txt\n";
  auto said = [](const std::string& n) {
    return "# header: " + n + " bytes repeated at the start of every part after the first\n";
  };
  struct Case {
    const char* what;
    std::string text;
    uint32_t header;
  };
  const Case cases[] = {
      {"none", entry, 0},
      {"the first line", said("42") + entry, 42},
      {"after a mark and a comment of one's own, CRLF",
       "\xEF\xBB\xBF# parts of big.csv\r\n" + said("42").insert(said("42").size() - 1, "\r") +
           entry,
       42},
      {"after the entries", entry + said("42"), 42},
      {"one byte", said("1") + entry, 1},
      {"the longest", said("65536") + entry, 65536},
      {"twice alike", said("42") + said("42") + entry, 42},
      {"zero is none", said("0") + entry, 0},
      {"one past the longest is none", said("65537") + entry, 0},
      {"seven digits are none", said("0000042") + entry, 0},
      {"a sign", said("+42") + entry, 0},
      {"not a number", said("4x2") + entry, 0},
      {"two blanks", said(" 42") + entry, 0},
      {"no number", said("") + entry, 0},
      {"cut short", "# header: 42 bytes\n" + entry, 0},
      {"a full stop after it", said("42").insert(said("42").size() - 1, ".") + entry, 0},
      {"another case",
       "# Header: 42 bytes repeated at the start of every part after the first\n" + entry, 0},
      {"no blank after the mark",
       "#header: 42 bytes repeated at the start of every part after the first\n" + entry, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> hashes;
    std::vector<CString> names;
    uint32_t header = 7;
    ASSERT_TRUE(ReadChecksumList(c.text, &hashes, &names, nullptr, &header));
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(names, Strings{"File_1.txt"});
  }

  // Two that differ: no join could be right for both.
  uint64_t badLine = 0;
  std::vector<std::string> hashes;
  std::vector<CString> names;
  EXPECT_FALSE(ReadChecksumList(said("42") + entry + said("43"), &hashes, &names, &badLine));
  EXPECT_EQ(badLine, 3u);
}

// The header comes with the set whichever way its list is reached.
TEST(JoinSetByList, TheHeaderCommentComesWithTheSet) {
  JoinSetRig rig;
  rig.MakeAll({"big.csv.001", "big.csv.002"});
  const std::string list = rig.Make(
      "big.csv.sha256", "# header: 12 bytes repeated at the start of every part after the first\n" +
                            kHashA + "  big.csv.001\n" + kHashB + "  big.csv.002\n");

  for (const std::string& chosen : {list, rig.dir.File("big.csv.002")}) {
    SCOPED_TRACE(chosen);
    const JoinSet set = FindJoinSet(chosen);

    EXPECT_EQ(set.problem, Problem::none);
    EXPECT_EQ(set.parts, rig.Paths({"big.csv.001", "big.csv.002"}));
    EXPECT_EQ(set.headerBytes, 12u);
  }
  rig.MakeAll({"x_1.txt", "x_2.txt"});
  EXPECT_EQ(FindJoinSet(rig.dir.File("x_1.txt")).headerBytes, 0u) << "found by name";
}

// The length of the first line every part begins with, as the join by name
// finds it before it asks; 0 for none.
uint32_t SharedFirstLine(const std::vector<CString>& parts) {
  const std::string line = FirstLineOf(parts.front());
  RecordingProgress progress;
  return !line.empty() && LaterPartsBeginWith(parts, line, progress)
             ? static_cast<uint32_t>(line.size())
             : 0;
}

TEST(SharedFirstLine, IsFoundOnlyWhenEveryPartBeginsWithIt) {
  const std::string longest = std::string(65535, 'h') + "\n";
  struct Case {
    const char* what;
    Strings parts;  // contents; "(missing)" for none
    uint32_t bytes;
  };
  const Case cases[] = {
      {"a CSV's header", {"id,name\n1,a\n", "id,name\n2,b\n", "id,name\n3,c"}, 8},
      {"CRLF", {"id\r\n1\r\n", "id\r\n2\r\n"}, 4},
      {"a part of the header alone", {"id\n1\n", "id\n"}, 3},
      {"an empty first line", {"\n1\n", "\n2\n"}, 1},
      {"the longest", {longest + "1\n", longest + "2\n"}, 65536},
      {"the last part differs", {"id,name\n1\n", "id,name\n2\n", "id,nams\n3\n"}, 0},
      {"a part shorter than the line", {"id,name\n1\n", "id,na"}, 0},
      {"a longer line that begins alike", {"id\n1\n", "idx\n2\n"}, 0},
      {"no line feed", {"abc", "abc"}, 0},
      {"a first line too long", {"h" + longest + "1\n", "h" + longest + "2\n"}, 0},
      {"a part missing", {"id\n1\n", "(missing)", "id\n3\n"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JoinSetRig rig;
    std::vector<CString> paths;
    for (size_t k = 0; k < c.parts.size(); ++k) {
      const std::string name = "p_" + std::to_string(k + 1);
      paths.push_back(c.parts[k] == "(missing)" ? rig.dir.File(name) : rig.Make(name, c.parts[k]));
    }
    EXPECT_EQ(SharedFirstLine(paths), c.bytes);
  }
}

// It runs as a job: each part after the first said as it is opened, and a
// stop ends it.
TEST(SharedFirstLine, SaysEachPartAndStopsWhenAsked) {
  JoinSetRig rig;
  const std::vector<CString> paths = {rig.Make("p_1", "id\n1\n"), rig.Make("p_2", "id\n2\n"),
                                      rig.Make("p_3", "id\n3\n")};
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    RecordingProgress progress;
    if (stop) progress.stopAtCall = 1;

    EXPECT_EQ(LaterPartsBeginWith(paths, "id\n", progress), !stop);

    const Strings steps = {"begin 0", "check 2 of 3: p_2", "advance 0", "check 3 of 3: p_3",
                           "advance 0"};
    EXPECT_EQ(progress.log, Strings(steps.begin(), steps.begin() + (stop ? 3 : 5)));
  }
}

TEST(JoinSetByList, TheChosenListGivesItsPartsInItsOrder) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt", "File_3.txt"});
  // Its order, not the names' numbers; CRLF line ends as a Windows editor saves them.
  const std::string list =
      rig.Make("src.bin.SHA256", kHashA + "  File_2.txt\r\n" + kHashB + " *File_1.txt\r\n");

  const JoinSet set = FindJoinSet(list);

  EXPECT_EQ(set.problem, Problem::none);
  EXPECT_EQ(set.parts, rig.Paths({"File_2.txt", "File_1.txt"}));
  EXPECT_EQ(set.hashes, (Strings{kHashA, kHashB}));
  EXPECT_EQ(set.listPath, list);
  EXPECT_EQ(set.folder, rig.dir.Path());
  EXPECT_EQ(set.defaultName, "src.bin");
}

TEST(JoinSetByList, AListOfOneLineIsASetOfOne) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt"});
  const std::string list = rig.Make("src.bin.sha256", kHashA + "  File_1.txt\n");

  for (const std::string& chosen : {list, rig.dir.File("File_1.txt")}) {
    SCOPED_TRACE(chosen);
    const JoinSet set = FindJoinSet(chosen);

    EXPECT_EQ(set.problem, Problem::none);
    EXPECT_EQ(set.parts, rig.Paths({"File_1.txt"}));
    EXPECT_EQ(set.hashes, Strings{kHashA});
  }
}

TEST(JoinSetByList, AChosenPartFindsTheFirstListBesideThatNamesIt) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt", "File_3.txt"});
  rig.Make("a.sha256", kHashA + "  other_1.txt\n");  // names other parts
  rig.Make("b.sha256", "not a list\n");              // names nothing
  // Cannot be read, and names it: passed over for one that can be read.
  rig.Make("b2.sha256", kHashA + "  File_1.txt\n" + kHashB + "  File_2.txt\nbroken\n");
  const std::string list =
      rig.Make("c.sha256", kHashA + "  FILE_1.TXT\n" + kHashB + "  file_2.txt\n");
  rig.Make("d.sha256", kHashB + "  File_2.txt\n");

  const JoinSet set = FindJoinSet(rig.dir.File("File_2.txt"));

  // The list's own spelling of the names (natively a different file, then missing at the join).
  EXPECT_EQ(set.problem, Problem::none);
  EXPECT_EQ(set.parts, rig.Paths({"FILE_1.TXT", "file_2.txt"}));
  EXPECT_EQ(set.hashes, (Strings{kHashA, kHashB}));
  EXPECT_EQ(set.listPath, list);
  EXPECT_EQ(set.defaultName, "c");
}

TEST(JoinSetByList, AListThatCannotBeReadIsSaidWithItsLine) {
  struct Case {
    const char* what;
    std::string text;
    uint64_t line;
    bool namesFile1;  // as the chosen part beside it sees it
  };
  const Case cases[] = {
      {"a line of rubbish", kHashA + "  File_1.txt\n" + "garbage\n", 2, true},
      {"a name out of its folder", kHashB + "  ..\\x\n" + kHashA + "  File_1.txt\n", 1, true},
      {"the tag form's name", "SHA256 (File_1.txt) = 123\n", 1, true},
      {"a binary name", "\\" + kHashA + "  File\\q\n" + kHashA + " *File_1.txt", 1, true},
      {"another part's name only", kHashA + "  File_11.txt\nrubbish\n", 2, false},
      {"the name inside another", kHashA + "  old_File_1.txt.bak\nrubbish\n", 2, false},
      {"empty", "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JoinSetRig rig;
    rig.MakeAll({"File_1.txt", "File_2.txt"});
    const std::string list = rig.Make("src.sha256", c.text);

    const JoinSet chosenList = FindJoinSet(list);
    EXPECT_EQ(chosenList.problem, Problem::unreadableList);
    EXPECT_EQ(chosenList.problemName, "src.sha256");
    EXPECT_EQ(chosenList.problemLine, c.line);
    EXPECT_TRUE(chosenList.parts.empty());

    const JoinSet chosenPart = FindJoinSet(rig.dir.File("File_1.txt"));
    if (c.namesFile1) {
      EXPECT_EQ(chosenPart.problem, Problem::unreadableList);
      EXPECT_EQ(chosenPart.problemName, "src.sha256");
      EXPECT_EQ(chosenPart.problemLine, c.line);
      EXPECT_TRUE(chosenPart.parts.empty());
    } else {
      // Not the part's list: the parts by name.
      EXPECT_EQ(chosenPart.problem, Problem::none);
      EXPECT_EQ(chosenPart.parts, rig.Paths({"File_1.txt", "File_2.txt"}));
      EXPECT_TRUE(chosenPart.hashes.empty());
    }
  }
}

TEST(JoinSetByList, AListTooBigToBeASplitsCannotBeRead) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt"});
  std::string text = kHashA + "  File_1.txt\n";
  for (int i = 0; text.size() <= (16u << 20); ++i) {
    text += kHashB + "  filler_" + std::to_string(i) + ".txt\n";
  }
  // Every line is good: the first not read is the one that crosses 16 MiB.
  uint64_t wholeLines = 0;
  for (size_t at = 0; at < (16u << 20); ++at) wholeLines += text[at] == '\n';
  rig.Make("src.sha256", text);

  const JoinSet set = FindJoinSet(rig.dir.File("File_1.txt"));

  EXPECT_EQ(set.problem, Problem::unreadableList);
  EXPECT_EQ(set.problemLine, wholeLines + 1);
  EXPECT_TRUE(set.parts.empty());
}

TEST(JoinSetByName, FindsTheRun) {
  struct Case {
    const char* what;
    Strings files;
    std::string chosen;
    Strings parts;  // empty: the chosen file is the only part
    std::string defaultName;
  };
  const Case cases[] = {
      {"incrementer 1",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File_2.txt",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File.txt"},
      {"incrementer 5",
       {"File_5.txt", "File_10.txt", "File_15.txt", "File_20.txt"},
       "File_5.txt",
       {"File_5.txt", "File_10.txt", "File_15.txt", "File_20.txt"},
       "File.txt"},
      {"the last part chosen",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File_3.txt",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File.txt"},
      {"a gap ends the set",
       {"File_1.txt", "File_2.txt", "File_4.txt"},
       "File_1.txt",
       {"File_1.txt", "File_2.txt"},
       "File.txt"},
      {"other names left out",
       {"File_1.txt", "File_2.txt", "File_2.txt.bak", "Other_3.txt", "File_x.txt", "File_3.log"},
       "File_1.txt",
       {"File_1.txt", "File_2.txt"},
       "File.txt"},
      {"digits in the prefix",
       {"v2_1.txt", "v2_2.txt", "v3_1.txt"},
       "v2_2.txt",
       {"v2_1.txt", "v2_2.txt"},
       "v2.txt"},
      {"no suffix",
       {"part-1", "part-2", "part-3"},
       "part-1",
       {"part-1", "part-2", "part-3"},
       "part"},
      {"no prefix", {"1", "2", "3"}, "2", {"1", "2", "3"}, "joined"},
      {"only a separator before the number",
       {"_1.txt", "_2.txt"},
       "_1.txt",
       {"_1.txt", "_2.txt"},
       "joined.txt"},
      {"one separator taken off",
       {"File__1.txt", "File__2.txt"},
       "File__2.txt",
       {"File__1.txt", "File__2.txt"},
       "File_.txt"},
      {"a leftover of another split",
       {"File_1.txt", "File_5.txt", "File_10.txt"},
       "File_10.txt",
       {"File_5.txt", "File_10.txt"},
       "File.txt"},
      {"fixed width from 0", {"x00", "x01", "x02", "x04"}, "x02", {"x00", "x01", "x02"}, "x"},
      {"fixed width from 1",
       {"big.log.001", "big.log.002", "big.log.003"},
       "big.log.003",
       {"big.log.001", "big.log.002", "big.log.003"},
       "big.log"},
      {"fixed width with a suffix past 9",
       {"File_01.txt", "File_02.txt", "File_03.txt", "File_04.txt", "File_05.txt", "File_06.txt",
        "File_07.txt", "File_08.txt", "File_09.txt", "File_10.txt", "File_11.txt"},
       "File_10.txt",
       {"File_01.txt", "File_02.txt", "File_03.txt", "File_04.txt", "File_05.txt", "File_06.txt",
        "File_07.txt", "File_08.txt", "File_09.txt", "File_10.txt", "File_11.txt"},
       "File.txt"},
      {"0 before 1 at width one", {"p0", "p1", "p2"}, "p1", {"p0", "p1", "p2"}, "p"},
      {"another width is another set",
       {"File_01.txt", "File_1.txt", "File_02.txt", "File_2.txt", "File_003.txt"},
       "File_02.txt",
       {"File_01.txt", "File_02.txt"},
       "File.txt"},
      {"letters", {"xaa", "xab", "xac", "xae"}, "xac", {"xaa", "xab", "xac"}, "x"},
      {"letters of a given width",
       {"big.log.aaa", "big.log.aab", "big.log.aac"},
       "big.log.aab",
       {"big.log.aaa", "big.log.aab", "big.log.aac"},
       "big.log"},
      {"letters need the first two", {"xab", "xac"}, "xab", {}, ""},
      {"upper-case letters are no suffix", {"xAA", "xAB"}, "xAA", {}, ""},
      {"a set of one", {"File_7.txt", "File_9.txt"}, "File_7.txt", {}, ""},
      {"no number", {"notes.txt", "notes1.txt"}, "notes.txt", {}, ""},
      {"a number too big for 64 bits",
       {"p18446744073709551615.bin", "p18446744073709551616.bin"},
       "p18446744073709551615.bin",
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JoinSetRig rig;
    rig.MakeAll(c.files);

    const JoinSet set = FindJoinSet(rig.dir.File(c.chosen));

    EXPECT_EQ(PartNames(set, rig.dir.Path()), c.parts);
    EXPECT_TRUE(set.hashes.empty());
    EXPECT_TRUE(set.listPath.empty());
    EXPECT_EQ(set.folder, rig.dir.Path());
    if (c.parts.empty()) {
      EXPECT_EQ(set.problem, Problem::onlyPart);
      EXPECT_EQ(set.problemName, c.chosen);
    } else {
      EXPECT_EQ(set.problem, Problem::none);
      EXPECT_EQ(set.defaultName, c.defaultName);
    }
  }
}

TEST(JoinSetByName, MatchesNamesAsWindowsDoesWithoutCase) {
  JoinSetRig rig;
  // Prefix and suffix both vary in case, so each has to be compared without it for the three to
  // form one set.
  rig.MakeAll({"File_1.txt", "FILE_2.TXT", "file_3.Txt"});

  const JoinSet set = FindJoinSet(rig.dir.File("File_1.txt"));

  // Each by the name it has on disk, so that a case-sensitive system opens it.
  EXPECT_EQ(set.parts, rig.Paths({"File_1.txt", "FILE_2.TXT", "file_3.Txt"}));
  EXPECT_EQ(set.defaultName, "File.txt");
}

// coreutils' widening order, written here without coreutils: 650 names of
// two letters, then four from zaaa.
TEST(JoinSetByName, FollowsLettersPastYz) {
  JoinSetRig rig;
  Strings names;
  for (char first = 'a'; first <= 'y'; ++first) {
    for (char second = 'a'; second <= 'z'; ++second)
      names.push_back(std::string("x") + first + second);
  }
  names.insert(names.end(), {"xzaaa", "xzaab"});
  rig.MakeAll(names);
  rig.Make("xzaad");

  for (const char* chosen : {"xaa", "xyz", "xzaab"}) {
    SCOPED_TRACE(chosen);
    const JoinSet set = FindJoinSet(rig.dir.File(chosen));
    EXPECT_EQ(PartNames(set, rig.dir.Path()), names);
    EXPECT_EQ(set.defaultName, "x");
  }
}

#ifndef _WIN32
// The names coreutils' split really writes, against the set found from
// each of a few of them.
TEST(JoinSetByName, FindsWhatCoreutilsSplitWrote) {
  struct Case {
    const char* options;
    size_t parts;
    std::string prefix;
    std::string defaultName;
  };
  const Case cases[] = {
      {"-d", 12, "big.log.", "big.log"},
      {"--numeric-suffixes=1 -a 3", 12, "big.log.", "big.log"},
      {"-d", 130, "big.log.", "big.log"},  // 00 ... 89, 9000 ...
      {"", 700, "big.log.", "big.log"},    // aa ... yz, zaaa ...
      {"-a 1", 26, "big.log.", "big.log"},
      {"--additional-suffix=.part -d", 12, "big.log.", "big.log.part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + ", " + std::to_string(c.parts) + " parts");
    JoinSetRig rig;
    rig.Make("big.log", PatternBytes(c.parts, 3));
    const std::string command = "cd '" + rig.dir.Path() + "' && split -b 1 " + c.options +
                                " big.log " + c.prefix + " && rm big.log";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Strings written = NamesIn(rig.dir.Path());  // in coreutils' order, as it sorts
    ASSERT_EQ(written.size(), c.parts);

    for (const size_t pick : {size_t{0}, c.parts / 2, c.parts - 1}) {
      SCOPED_TRACE(written[pick]);
      const JoinSet set = FindJoinSet(rig.dir.File(written[pick]));
      EXPECT_EQ(set.problem, Problem::none);
      EXPECT_EQ(PartNames(set, rig.dir.Path()), written);
      EXPECT_EQ(set.defaultName, c.defaultName);
    }
  }
}
#endif

}  // namespace
