// Joining a split's parts back into the source, checked against the split's
// checksums when it wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CFile.h"
#include "CFileJoiner.h"
#include "JoinSet.h"
#include "RecordingRunner.h"
#include "Sha256.h"
#include "TestFiles.h"

namespace {

using Strings = std::vector<std::string>;
using Kind = JoinOutcome::Kind;

// Hashes bytes already in memory in one go; WriteList falls back on it where the sha256sum tool
// can't be used.
std::string HexOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return Sha256::Hex(hash.Finish());
}

// A source split into File_1.txt, File_2.txt... with src.bin.sha256 beside
// them. The sizes cross the copy's and the checksums' reads, and the last
// part is empty, as a split into a count of parts may leave it.
struct JoinRig {
  TempDir dir;
  std::string source;
  Strings names;
  std::string list;
  RecordingRunner runner;

  // Lays the whole set out on disk: one patterned source is cut at the given sizes, so the parts
  // in order are the source by construction. With the default sizes the parts start at 0, 300000,
  // 1400000 and 1400005.
  explicit JoinRig(const std::vector<size_t>& sizes = {300000, 1100000, 5, 0}) {
    size_t total = 0;
    for (size_t size : sizes) total += size;
    source = PatternBytes(total, 7);
    size_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
      names.push_back("File_" + std::to_string(k + 1) + ".txt");
      WriteBytes(dir.File(names.back()), source.substr(at, sizes[k]));
      at += sizes[k];
    }
    list = dir.File("src.bin.sha256");
    // Comes after the last part is written, because the checksums are taken from the files on
    // disk. Whatever a test changes in a part afterwards therefore disagrees with the list.
    WriteList();
  }

  void WriteList() {
#ifndef _WIN32
    // The list as the tool itself writes it, when it is there.
    if (std::system("sha256sum --version >/dev/null 2>&1") == 0) {
      // Runs inside the folder so that the list holds bare names, as the fallback below writes
      // them, and not full paths.
      std::string command = "cd '" + dir.Path() + "' && sha256sum";
      for (const std::string& name : names) command += " '" + name + "'";
      if (std::system((command + " > src.bin.sha256").c_str()) == 0) return;
    }
#endif
    // Reached on Windows, without the tool, or when its run failed; WriteBytes then puts a
    // complete list at the same path. Two spaces part the checksum from the name, as in
    // sha256sum's own text form.
    std::string text;
    for (const std::string& name : names)
      text += HexOf(ReadBytes(dir.File(name))) + "  " + name + "\n";
    WriteBytes(list, text);
  }

  // Parts count from 1 here, as in their file names, while names is indexed from 0: Part(2) is
  // names[1].
  std::string Part(size_t k) const { return dir.File(names[k - 1]); }
  std::string Output() const { return dir.File("joined.bin"); }

  // By name: as if the split had written no list.
  JoinOutcome Join(bool byList, const std::string& output) {
    // The list is gone for good after this, so a rig that has joined by name can't join by list
    // later. The tests build a new rig for each way.
    if (!byList && FileExists(list)) CFile::Remove(list.c_str());
    const JoinSet set = FindJoinSet(byList ? list : Part(1));
    // Guards the tests' premise: both ways must find the same parts, the empty last one too, and
    // only the list brings checksums along.
    EXPECT_EQ(set.parts.size(), names.size());
    EXPECT_EQ(set.hashes.empty(), !byList);
    return CFileJoiner().Join(set, output, runner);
  }
  JoinOutcome Join(bool byList = true) { return Join(byList, Output()); }

  // What the progress heard but the bytes done.
  Strings Steps() const {
    Strings steps;
    for (const std::string& entry : runner.progress.log) {
      // Advances are left out because their number varies with how long the last checksums take;
      // the tests look at progress.advances for those.
      if (entry.compare(0, 8, "advance ") != 0) steps.push_back(entry);
    }
    return steps;
  }
};

// Flips one byte of the file at path.
void Damage(const std::string& path, uint64_t at) {
  const std::string bytes = ReadBytes(path);
  WriteBytesAt(path, at, std::string(1, static_cast<char>(bytes[at] ^ 0x20)));
}

TEST(Joiner, PutsTheSourceBackTogether) {
  for (const bool byList : {true, false}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(byList ? "by list" : "by name") +
                   (replacing ? ", over a longer file" : ""));
      JoinRig rig;
      // The old file is 5000 bytes longer than the source, so a join that wrote over it without
      // cutting it short would leave a tail and fail the comparison.
      if (replacing) WriteBytes(rig.Output(), PatternBytes(rig.source.size() + 5000, 3));

      const JoinOutcome outcome = rig.Join(byList);

      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_EQ(outcome.parts, 4u);
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
      // The join's working file has .joining in its name; once the join returns, only the finished
      // output may remain.
      for (const std::string& name : NamesIn(rig.dir.Path())) {
        EXPECT_EQ(name.find(".joining"), std::string::npos) << name << " was left behind";
      }
      EXPECT_EQ(rig.Steps(),
                (Strings{"begin 1400005", "part 1 of 4: File_1.txt", "part 2 of 4: File_2.txt",
                         "part 3 of 4: File_3.txt", "part 4 of 4: File_4.txt"}));
      // Before each read of 256 KiB, the read that finds a part's end
      // included; then the total while the last checksums are awaited.
      const std::vector<uint64_t> beforeReads = {0,       262144,  300000,  300000,
                                                 562144,  824288,  1086432, 1348576,
                                                 1400000, 1400000, 1400005, 1400005};
      // Part 1 accounts for 0, 262144 and 300000, the last being the read that finds its end. Part
      // 2 starts again at 300000 and takes six, part 3 takes two and the empty part 4 one: twelve
      // in all.
      std::vector<uint64_t> advances = rig.runner.progress.advances;
      // Must stop the test when it fails, since the lines below step that many entries into the
      // vector.
      ASSERT_GE(advances.size(), beforeReads.size());
      EXPECT_TRUE(std::all_of(advances.begin() + beforeReads.size(), advances.end(),
                              [](uint64_t done) { return done == 1400005; }));
      advances.resize(beforeReads.size());
      EXPECT_EQ(advances, beforeReads);
    }
  }
}

TEST(Joiner, AMissingPartWritesNothing) {
  for (const bool outputThere : {false, true}) {
    SCOPED_TRACE(outputThere ? "over an existing file" : "to a new file");
    JoinRig rig;
    if (outputThere) WriteBytes(rig.Output(), "kept as it was");
    // The set is found while part 3 is still there, so it lists a file that is gone by the time
    // Join runs, and Join itself has to notice.
    const JoinSet set = FindJoinSet(rig.list);
    ASSERT_TRUE(CFile::Remove(rig.Part(3).c_str()));

    const JoinOutcome outcome = CFileJoiner().Join(set, rig.Output(), rig.runner);

    EXPECT_EQ(outcome.kind, Kind::missingPart);
    EXPECT_EQ(outcome.name, "File_3.txt");
    // Not even the begin is heard: the parts are checked before any progress is reported.
    EXPECT_TRUE(rig.runner.progress.log.empty());
    EXPECT_EQ(FileExists(rig.Output()), outputThere);
    if (outputThere) {
      EXPECT_EQ(ReadBytes(rig.Output()), "kept as it was");
    }
  }
}

TEST(Joiner, NamesTheFirstPartThatDiffersFromItsChecksum) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint64_t>> damage;  // part, byte
    std::string named;
  };
  // Offsets 299999, 1099999 and 4 are the last bytes of parts 1, 2 and 3, so a checksum that
  // missed the end of a part would show. Where two parts are damaged, the earlier one must be
  // named, whichever checksum is finished first.
  const Case cases[] = {
      {"the first part", {{1, 0}}, "File_1.txt"},
      {"a byte late in a long part", {{2, 1099999}}, "File_2.txt"},
      {"a short last part", {{3, 4}}, "File_3.txt"},
      {"two parts", {{2, 500000}, {3, 0}}, "File_2.txt"},
      {"the first and a later one", {{1, 299999}, {3, 2}}, "File_1.txt"},
  };
  for (const Case& c : cases) {
    for (const bool outputThere : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (outputThere ? ", over an existing file" : ""));
      JoinRig rig;
      // The file the user agreed to replace is replaced only by a whole join.
      if (outputThere) WriteBytes(rig.Output(), "kept as it was");
      for (const auto& [part, at] : c.damage) Damage(rig.Part(part), at);

      const JoinOutcome outcome = rig.Join();

      EXPECT_EQ(outcome.kind, Kind::damagedPart);
      EXPECT_EQ(outcome.name, c.named);
      EXPECT_EQ(FileExists(rig.Output()), outputThere);
      if (outputThere) {
        EXPECT_EQ(ReadBytes(rig.Output()), "kept as it was");
      }
      for (const std::string& name : NamesIn(rig.dir.Path())) {
        EXPECT_EQ(name.find(".joining"), std::string::npos) << name << " was left behind";
      }
    }
  }
}

TEST(Joiner, APartOfAnotherSplitIsDamaged) {
  JoinRig rig;
  // The same name, written by a split of another file into parts of another size.
  WriteBytes(rig.Part(2), PatternBytes(700000, 99));

  // Part 2 now has 700000 bytes where the split wrote 1100000. The outcome is still a damaged
  // part, and no output is left.
  const JoinOutcome outcome = rig.Join();

  EXPECT_EQ(outcome.kind, Kind::damagedPart);
  EXPECT_EQ(outcome.name, "File_2.txt");
  EXPECT_FALSE(FileExists(rig.Output()));
}

TEST(Joiner, NeverWritesOverAPart) {
  struct Spelling {
    const char* what;
    // Takes the rig because each path lies in that rig's own temporary folder, which differs from
    // case to case.
    std::string (*output)(const JoinRig& rig);
  };
  // Each spelling reaches part 2 by a path whose text may differ from the one in the set. The hard
  // link shares no name with it at all, so comparing paths as text would not be enough.
  const Spelling spellings[] = {
      {"its own path", [](const JoinRig& rig) { return rig.Part(2); }},
      {"through its folder's \".\"",
       [](const JoinRig& rig) {
         return rig.dir.Path() + PathSeparator() + "." + PathSeparator() + rig.names[1];
       }},
#ifdef _WIN32
      {"in other case", [](const JoinRig& rig) { return rig.dir.File("FILE_2.TXT"); }},
#endif
      {"through a hard link",
       [](const JoinRig& rig) {
         const std::string link = rig.dir.File("link.bin");
         std::filesystem::create_hard_link(std::filesystem::u8path(rig.Part(2)),
                                           std::filesystem::u8path(link));
         return link;
       }},
  };
  for (const Spelling& spelling : spellings) {
    for (const bool byList : {true, false}) {
      SCOPED_TRACE(std::string(spelling.what) + (byList ? ", by list" : ", by name"));
      JoinRig rig;
      // Made before the join, since the hard link has to exist by then to be recognised as the
      // part.
      const std::string output = spelling.output(rig);
      const std::string before = ReadBytes(rig.Part(2));

      const JoinOutcome outcome = rig.Join(byList, output);

      EXPECT_EQ(outcome.kind, Kind::outputIsPart);
      EXPECT_TRUE(rig.runner.progress.log.empty());
      EXPECT_TRUE(ReadBytes(rig.Part(2)) == before);
      // The output is another name for the part here, so the usual clearing away of an unfinished
      // output must not touch it.
      EXPECT_TRUE(FileExists(output));
    }
  }
}

TEST(Joiner, AnOutputSomeoneHoldsIsAnErrorAndLeftAlone) {
  JoinRig rig;
  WriteBytes(rig.Output(), "held");
  CFile viewer;
  // This sharing mode lets others read the file but not write to it, which is what stands in the
  // way of replacing it.
  ASSERT_TRUE(viewer.Open(rig.Output().c_str(), CFile::modeRead | CFile::shareDenyWrite));

  try {
    rig.Join();
    ADD_FAILURE() << "the join went ahead";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // Both names go through PathAsOpened, so they are compared in one form.
    EXPECT_EQ(PathAsOpened(error.m_strFileName), PathAsOpened(rig.Output()));
  }
  viewer.Close();
  EXPECT_EQ(ReadBytes(rig.Output()), "held");
}

TEST(Joiner, APartSomeoneHoldsIsAnErrorBeforeAnythingIsWritten) {
  for (const bool byList : {true, false}) {
    SCOPED_TRACE(byList ? "by list" : "by name");
    JoinRig rig;
    // Found before the part is held, so the sharing error can only come from Join.
    const JoinSet set = FindJoinSet(byList ? rig.list : rig.Part(1));
    const HeldFile writer(rig.Part(2));
    ASSERT_TRUE(writer.IsHeld());

    try {
      CFileJoiner().Join(set, rig.Output(), rig.runner);
      ADD_FAILURE() << "the join went ahead";
    } catch (const CFileException& error) {
      EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
      EXPECT_EQ(PathAsOpened(error.m_strFileName), PathAsOpened(rig.Part(2)));
    }
    EXPECT_FALSE(FileExists(rig.Output()));
    // Part 2 is the held one, yet part 1 has not been started either: a part that can't be opened
    // is found out before the copy begins.
    EXPECT_TRUE(rig.runner.progress.log.empty());
  }
}

TEST(Joiner, JoinsWhileTheViewerReadsAPart) {
  JoinRig rig;
  CFile viewer;
  // The join only reads its parts, so a reader that denies writing doesn't get in its way, unlike
  // the holder in the test above.
  ASSERT_TRUE(viewer.Open(rig.Part(2).c_str(), CFile::modeRead | CFile::shareDenyWrite));

  EXPECT_EQ(rig.Join().kind, Kind::joined);

  EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
}

TEST(Joiner, AStopDeletesTheOutput) {
  struct Case {
    const char* what;
    uint64_t stopAtCall;
    uint64_t stopAtBytes;
  };
  // A call number of 0 and a byte count of UINT64_MAX each mean that limit is not used. Stopping
  // at 400000 takes effect at the fifth advance: 0, 262144, 300000 and 300000 are below it, 562144
  // is not.
  const Case cases[] = {
      {"before the first read", 1, UINT64_MAX},
      {"inside a part", 0, 400000},
      {"at the last part's end", 0, 1400005},
  };
  for (const Case& c : cases) {
    for (const bool byList : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (byList ? ", by list" : ", by name"));
      JoinRig rig;
      rig.runner.progress.stopAtCall = c.stopAtCall;
      rig.runner.progress.stopAtBytes = c.stopAtBytes;

      const JoinOutcome outcome = rig.Join(byList);

      EXPECT_EQ(outcome.kind, Kind::cancelled);
      EXPECT_FALSE(FileExists(rig.Output()));
      // Nothing more is asked once the stop is.
      const std::vector<uint64_t>& advances = rig.runner.progress.advances;
      size_t stop = 0;
      // Finds the advance at which the stop was due, by call number or by bytes. If none
      // qualifies, stop ends equal to the size and the check below fails, so a stop that was not
      // asked for can't pass unnoticed.
      while (stop < advances.size() && stop + 1 != c.stopAtCall && advances[stop] < c.stopAtBytes) {
        ++stop;
      }
      EXPECT_EQ(advances.size(), stop + 1);
    }
  }
}

TEST(Joiner, AStopWhileTheLastChecksumsAreWorkedOutDeletesTheOutput) {
  // Windows' hashing is several times slower than a copy, so the copy of a
  // long part is done well before its checksum. (OpenSSL on a processor with
  // SHA instructions may be done first: then there is nothing to wait for.)
  JoinRig rig({1u << 20, 40u << 20});
  const uint64_t total = 41u << 20;
  const uint64_t copyAdvances = (4 + 1) + (160 + 1);  // a read of 256 KiB each, and the end's
  // The copy makes 5 + 161 = 166 advances, so call 167 is the first that can only come from
  // waiting for the checksums.
  rig.runner.progress.stopAtCall = copyAdvances + 1;

  const JoinOutcome outcome = rig.Join();

  const std::vector<uint64_t>& advances = rig.runner.progress.advances;
  // No wait means no call 167, so the stop was not asked for and the join rightly finished. The
  // test is skipped, as it has shown nothing about stopping.
  if (outcome.kind == Kind::joined) {
    EXPECT_EQ(advances.size(), copyAdvances);
    GTEST_SKIP() << "the checksums were done before the copy";
  }
  EXPECT_EQ(outcome.kind, Kind::cancelled);
  EXPECT_FALSE(FileExists(rig.Output()));
  ASSERT_EQ(advances.size(), copyAdvances + 1);
  // The copy's last advance comes before the read that finds the end, with all bytes already
  // counted; the wait then repeats the same total.
  EXPECT_EQ(advances[copyAdvances - 1], total);
  EXPECT_EQ(advances[copyAdvances], total);
}

TEST(Joiner, AStopAfterTheJoinIsDoneComesTooLate) {
  JoinRig rig;
  // Set on the runner and not on its progress, so no advance asks for this stop and the finished
  // output must stay.
  rig.runner.stopAfterwards = true;

  EXPECT_EQ(rig.Join().kind, Kind::joined);

  EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
}

}  // namespace
