// Which files a chosen part belongs to: by the checksum list a split wrote,
// or else by the numbers in the parts' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JoinSet.h"
#include "TestFiles.h"

namespace {

using Strings = std::vector<std::string>;

// Two distinct lowercase hashes of 64 digits, used only as text: the tests check that a list's
// hashes come back in line order, paired with the right names. They need not match the files'
// bytes.
const std::string kHashA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kHashB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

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

// Hashes and names come back as two parallel vectors, entry i of each taken from line i. The
// marker before a name may be a second space or an asterisk, and it is not part of the name.
TEST(ChecksumList, ReadsSha256sumLines) {
  struct Case {
    std::string text;
    Strings hashes;
    Strings names;
  };
  // The same digits as kHashA in capitals. The case using it expects kHashA back, so hashes are
  // handed on in lowercase however the list spells them.
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  // Everything after the two marker characters up to the line end is the name, inner and trailing
  // spaces included. The name "..." is accepted, although "." and ".." are refused in the next
  // test.
  const Case cases[] = {
      {kHashA + "  File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {kHashA + " *File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {kHashA + "  File_1.txt\r\n" + kHashB + "  File_2.txt\r\n",
       {kHashA, kHashB},
       {"File_1.txt", "File_2.txt"}},
      {kHashA + "  a\n" + kHashB + " *b", {kHashA, kHashB}, {"a", "b"}},  // no final line end
      {upper + "  File_1.txt\n", {kHashA}, {"File_1.txt"}},
      {kHashA + "  name with  spaces \n", {kHashA}, {"name with  spaces "}},
      {kHashA + "  ...\n", {kHashA}, {"..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> hashes;
    std::vector<CString> names;
    ASSERT_TRUE(ReadChecksumList(c.text, &hashes, &names));
    EXPECT_EQ(hashes, c.hashes);
    EXPECT_EQ(names, c.names);
  }
}

TEST(ChecksumList, RefusesAnythingElse) {
  // A good line by itself, so the text that ends with it is refused for the empty line before it
  // and for nothing else.
  const std::string line2 = kHashB + "  File_2.txt\n";
  // A list is taken whole or not at all: one bad line refuses it even when the others are good.
  // Names must be plain names in the list's own folder, so separators, drive prefixes and the two
  // dot names are refused, and two names differing only in case count as a repeat.
  const std::string refused[] = {
      "",
      "\n",
      kHashA.substr(1) + "  File_1.txt\n",                    // 63 digits
      kHashA + "0  File_1.txt\n",                             // 65 digits
      "g" + kHashA.substr(1) + "  File_1.txt\n",              // not hex
      kHashA + " File_1.txt\n",                               // one space
      kHashA + "\tFile_1.txt\n",                              // a tab
      kHashA + "  \n",                                        // no name
      kHashA + "  File_1.txt\n\n" + line2,                    // an empty line
      kHashA + "  File_1.txt\n\n",                            // an empty last line
      "SHA256 (File_1.txt) = " + kHashA + "\n",               // the BSD form
      kHashA + "  File_1.txt\n" + kHashB + "  File_1.txt\n",  // a name twice
      kHashA + "  File_1.txt\n" + kHashB + "  FILE_1.TXT\n",  // the same name to Windows
      kHashA + "  .\n",
      kHashA + "  ..\n",
      kHashA + "  ..\\x\n",
      kHashA + "  /etc/passwd\n",
      kHashA + "  sub/File_1.txt\n",
      kHashA + "  C:File_1.txt\n",
      kHashA + "  File\t1.txt\n",
      "\\" + kHashA + "  File\\n1.txt\n",  // sha256sum's escaped name
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    std::vector<std::string> hashes{"kept"};
    std::vector<CString> names{"kept"};
    EXPECT_FALSE(ReadChecksumList(text, &hashes, &names));
  }
}

TEST(JoinSetByList, TheChosenListGivesItsPartsInItsOrder) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt", "File_3.txt"});
  // Its order, not the names' numbers; CRLF line ends as a Windows editor saves them.
  const std::string list =
      rig.Make("src.bin.SHA256", kHashA + "  File_2.txt\r\n" + kHashB + " *File_1.txt\r\n");

  const JoinSet set = FindJoinSet(list);

  // File_3.txt lies in the folder and would continue the numbers, but the list doesn't name it, so
  // it stays out.
  EXPECT_EQ(set.parts, rig.Paths({"File_2.txt", "File_1.txt"}));
  EXPECT_EQ(set.hashes, (Strings{kHashA, kHashB}));
  EXPECT_EQ(set.listPath, list);
  EXPECT_EQ(set.folder, rig.dir.Path());
  // The offered name is the list's own name without its extension, which is recognised in capitals
  // too.
  EXPECT_EQ(set.defaultName, "src.bin");
}

TEST(JoinSetByList, AChosenPartFindsTheFirstListBesideThatNamesIt) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt", "File_3.txt"});
  rig.Make("a.sha256", kHashA + "  other_1.txt\n");  // names other parts
  rig.Make("b.sha256", "not a list\n");
  const std::string list =
      rig.Make("c.sha256", kHashA + "  FILE_1.TXT\n" + kHashB + "  file_2.txt\n");
  // This list also names the chosen file, and in its exact spelling, but c.sha256 comes before it
  // and already matches without regard to case.
  rig.Make("d.sha256", kHashB + "  File_2.txt\n");

  const JoinSet set = FindJoinSet(rig.dir.File("File_2.txt"));

  // The list's own spelling of the names (natively a different file, then missing at the join).
  EXPECT_EQ(set.parts, rig.Paths({"FILE_1.TXT", "file_2.txt"}));
  EXPECT_EQ(set.hashes, (Strings{kHashA, kHashB}));
  EXPECT_EQ(set.listPath, list);
  EXPECT_EQ(set.defaultName, "c");
}

TEST(JoinSetByList, AListThatIsNotASplitsIsPassedOver) {
  // Each text starts with a good line naming File_1.txt, so a search that stopped at the first
  // matching line would accept it. The second line is what rules the list out.
  const std::string lists[] = {
      kHashA + "  File_1.txt\n" + "garbage\n",
      kHashA + "  File_1.txt\n" + kHashB + "  ..\\x\n",
      kHashA + "  File_1.txt\n" + kHashB + "  /etc/passwd\n",
  };
  for (const std::string& text : lists) {
    SCOPED_TRACE(text);
    JoinSetRig rig;
    rig.MakeAll({"File_1.txt", "File_2.txt"});
    const std::string list = rig.Make("src.sha256", text);

    // The same bad list is met in two ways: found beside a chosen part, and chosen directly.
    for (const std::string& chosen : {rig.dir.File("File_1.txt"), list}) {
      SCOPED_TRACE(chosen);
      const JoinSet set = FindJoinSet(chosen);
      EXPECT_TRUE(set.hashes.empty());
      EXPECT_TRUE(set.listPath.empty());
      if (chosen != list) {
        // With the list passed over, the search falls back to the numbers in the names and finds
        // both parts.
        EXPECT_EQ(set.parts, rig.Paths({"File_1.txt", "File_2.txt"}));
      } else {
        // Chosen itself, it is just a file of its own.
        EXPECT_EQ(set.parts, Strings{list});
      }
    }
  }
}

TEST(JoinSetByList, AListTooBigToBeASplitsIsNotRead) {
  JoinSetRig rig;
  rig.MakeAll({"File_1.txt", "File_2.txt"});
  std::string text = kHashA + "  File_1.txt\n";
  std::string filler;
  // The loop ends once the filler alone exceeds 16 MiB (16 * 1,048,576 = 16,777,216 bytes). The
  // counter keeps every name different, so the list is well formed and its size is the only reason
  // to pass it over.
  for (int i = 0; filler.size() <= (16u << 20); ++i) {
    filler += kHashB + "  filler_" + std::to_string(i) + ".txt\n";
  }
  const std::string list = rig.Make("src.sha256", text + filler);

  const JoinSet set = FindJoinSet(rig.dir.File("File_1.txt"));

  EXPECT_TRUE(set.listPath.empty());
  // File_2.txt is not in the list, so its presence shows that the set came from the numbers.
  EXPECT_EQ(set.parts, rig.Paths({"File_1.txt", "File_2.txt"}));
}

TEST(JoinSetByName, FindsTheRunOfNumbers) {
  struct Case {
    const char* what;
    Strings files;
    std::string chosen;
    Strings parts;
  };
  // A set runs in multiples of its first number: 5, 10, 15, 20 belong together, while 7 and 9 do
  // not, as 14 would have to follow 7. Only the last number in a name counts, so "v2_2.txt" has
  // the prefix "v2_" and "v3_1.txt" is left out. For the leftover case, a set starting at 1 would
  // need 2 next and never reach the chosen 10, so the set starts at 5.
  const Case cases[] = {
      {"incrementer 1",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File_2.txt",
       {"File_1.txt", "File_2.txt", "File_3.txt"}},
      {"incrementer 5",
       {"File_5.txt", "File_10.txt", "File_15.txt", "File_20.txt"},
       "File_5.txt",
       {"File_5.txt", "File_10.txt", "File_15.txt", "File_20.txt"}},
      {"the last part chosen",
       {"File_1.txt", "File_2.txt", "File_3.txt"},
       "File_3.txt",
       {"File_1.txt", "File_2.txt", "File_3.txt"}},
      {"a gap ends the set",
       {"File_1.txt", "File_2.txt", "File_4.txt"},
       "File_1.txt",
       {"File_1.txt", "File_2.txt"}},
      {"other names left out",
       {"File_1.txt", "File_2.txt", "File_2.txt.bak", "Other_3.txt", "File_x.txt", "File_3.log"},
       "File_1.txt",
       {"File_1.txt", "File_2.txt"}},
      {"leading zeros are no split's",
       {"File_01.txt", "File_1.txt", "File_02.txt", "File_2.txt", "File_003.txt", "File_0.txt"},
       "File_2.txt",
       {"File_1.txt", "File_2.txt"}},
      {"a number too big for 64 bits is no split's",
       {"p18446744073709551615.bin", "p18446744073709551616.bin"},
       "p18446744073709551615.bin",
       {"p18446744073709551615.bin"}},
      {"digits in the prefix",
       {"v2_1.txt", "v2_2.txt", "v3_1.txt"},
       "v2_2.txt",
       {"v2_1.txt", "v2_2.txt"}},
      {"no suffix", {"part-1", "part-2", "part-3"}, "part-1", {"part-1", "part-2", "part-3"}},
      {"no prefix", {"1", "2", "3"}, "2", {"1", "2", "3"}},
      // A leftover first part of another split does not cut the chosen file out.
      {"a leftover of another split",
       {"File_1.txt", "File_5.txt", "File_10.txt"},
       "File_10.txt",
       {"File_5.txt", "File_10.txt"}},
      {"a set of one", {"File_7.txt", "File_9.txt"}, "File_7.txt", {"File_7.txt"}},
      {"no number", {"notes.txt", "notes1.txt"}, "notes.txt", {"notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JoinSetRig rig;
    rig.MakeAll(c.files);

    const JoinSet set = FindJoinSet(rig.dir.File(c.chosen));

    // The order is checked too: by number, so File_5.txt comes before File_10.txt, although
    // sorting as text would put it after.
    EXPECT_EQ(PartNames(set, rig.dir.Path()), c.parts);
    EXPECT_TRUE(set.hashes.empty());
    EXPECT_TRUE(set.listPath.empty());
    EXPECT_EQ(set.folder, rig.dir.Path());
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

TEST(JoinSetByName, OffersTheNameWithoutTheNumber) {
  struct Case {
    std::string chosen;
    std::string defaultName;
  };
  // The number goes, together with one separator before it, and the extension stays. If nothing is
  // left in front, "joined" takes the place of the stem. Without a number, "-joined" is added
  // before the extension; the leading dot of ".profile" does not start one, so the addition goes
  // at the end.
  const Case cases[] = {
      {"File_1.txt", "File.txt"},
      {"part-1", "part"},
      {"File1.txt", "File.txt"},
      {"File__1.txt", "File_.txt"},  // one separator only
      {"_1.txt", "joined.txt"},
      {"1", "joined"},
      {"1.bin", "joined.bin"},
      {"notes.txt", "notes-joined.txt"},  // no number: never the file itself
      {"README", "README-joined"},
      {".profile", ".profile-joined"},
      {"File_01.txt", "File.txt"},  // not a split's part, but named like one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    JoinSetRig rig;
    // The chosen file is alone in its folder, so the offered name can come only from its own name.
    const std::string chosen = rig.Make(c.chosen);

    const JoinSet set = FindJoinSet(chosen);

    EXPECT_EQ(set.defaultName, c.defaultName);
    // Even a file without a usable number gives a set, holding at least one part.
    EXPECT_FALSE(set.parts.empty());
  }
}

}  // namespace
