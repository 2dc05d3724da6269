// Joining a split's parts back into the source, checked against the split's
// checksums when it wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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

// The recording progress, with the checks before the copy in its log and a
// say of the test's own as each part starts and at each Advance.
class JoinProgress : public RecordingProgress {
 public:
  void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
    RecordingProgress::BeginPart(number, count, name);
    if (onPart) onPart(number);
  }
  bool Advance(uint64_t doneBytes) override {
    const bool going = RecordingProgress::Advance(doneBytes);
    if (going && stopWhen && stopWhen(doneBytes)) stopped = true;
    return !stopped;
  }

  std::function<void(uint64_t)> onPart;
  std::function<bool(uint64_t)> stopWhen;
};

// Runs the join on a thread of its own, as the window does.
class JoinRunner : public JobRunner {
 public:
  bool Run(const std::function<void(JobProgress&)>& work) override {
    RunOnAThreadOfItsOwn(work, progress);
    return !progress.stopped && !stopAfterwards;
  }

  JoinProgress progress;
  bool stopAfterwards = false;  // a stop asked for once the job had seen its last Advance
};

// A source split into File_1.txt, File_2.txt... with src.bin.sha256 beside
// them. The sizes cross the copy's and the checksums' reads, and the last
// part is empty, as a split into a count of parts may leave it.
struct JoinRig {
  TempDir dir;
  std::string source;
  Strings names;
  std::vector<uint64_t> starts;  // each part's first byte in the source, and the end
  std::string list;
  JoinRunner runner;

  explicit JoinRig(const std::vector<size_t>& sizes = {300000, 1100000, 5, 0}) {
    size_t total = 0;
    for (size_t size : sizes) total += size;
    source = PatternBytes(total, 7);
    size_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
      names.push_back("File_" + std::to_string(k + 1) + ".txt");
      WriteBytes(dir.File(names.back()), source.substr(at, sizes[k]));
      starts.push_back(at);
      at += sizes[k];
    }
    starts.push_back(at);
    list = dir.File("src.bin.sha256");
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
  JoinOutcome Join(bool byList, const std::string& output, CFileJoiner joiner = CFileJoiner()) {
    if (!byList && FileExists(list)) CFile::Remove(list.c_str());
    const JoinSet set = FindJoinSet(byList ? list : Part(1));
    EXPECT_EQ(set.parts.size(), names.size());
    EXPECT_EQ(set.hashes.empty(), !byList);
    return joiner.Join(set, output, runner);
  }
  JoinOutcome Join(bool byList = true) { return Join(byList, Output()); }

  // What the progress heard but the bytes done.
  Strings Steps() const {
    Strings steps;
    for (const std::string& entry : runner.progress.log) {
      if (entry.compare(0, 8, "advance ") != 0) steps.push_back(entry);
    }
    return steps;
  }
  // Whether the copy began: a part was opened for it.
  bool CopyBegan() const {
    const Strings steps = Steps();
    return std::any_of(steps.begin(), steps.end(),
                       [](const std::string& step) { return step.compare(0, 5, "part ") == 0; });
  }

  // The files in the folder that are neither a part nor the list nor the
  // files given: what the join made or left.
  Strings Others(const Strings& expected = {}) const {
    Strings others;
    for (const std::string& name : NamesIn(dir.Path())) {
      const bool known = std::find(names.begin(), names.end(), name) != names.end() ||
                         dir.File(name) == list ||
                         std::find(expected.begin(), expected.end(), name) != expected.end();
      if (!known) others.push_back(name);
    }
    return others;
  }
};

// Flips one byte of the file at path.
void Damage(const std::string& path, uint64_t at) {
  const std::string bytes = ReadBytes(path);
  WriteBytesAt(path, at, std::string(1, static_cast<char>(bytes[at] ^ 0x20)));
}

// What an output there before the join holds: nothing, or some bytes.
enum class Before { none, empty, longer };

std::string BeforeName(Before before) {
  return before == Before::none    ? "to a new file"
         : before == Before::empty ? "over an empty file"
                                   : "over a longer file";
}

void MakeBefore(const JoinRig& rig, Before before) {
  if (before == Before::empty) WriteBytes(rig.Output(), "");
  if (before == Before::longer) WriteBytes(rig.Output(), PatternBytes(rig.source.size() + 5000, 3));
}

// The output as it was before a join that did not finish.
void ExpectOutputAsBefore(const JoinRig& rig, Before before) {
  EXPECT_EQ(FileExists(rig.Output()), before != Before::none);
  if (before == Before::empty) {
    EXPECT_EQ(FileSizeOf(rig.Output()), 0u);
  }
  if (before == Before::longer) {
    EXPECT_TRUE(ReadBytes(rig.Output()) == PatternBytes(rig.source.size() + 5000, 3));
  }
  EXPECT_EQ(rig.Others({"joined.bin"}), Strings{}) << "left behind";
}

TEST(Joiner, PutsTheSourceBackTogether) {
  for (const bool byList : {true, false}) {
    for (const Before before : {Before::none, Before::empty, Before::longer}) {
      SCOPED_TRACE(std::string(byList ? "by list, " : "by name, ") + BeforeName(before));
      JoinRig rig;
      MakeBefore(rig, before);

      const JoinOutcome outcome = rig.Join(byList);

      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_EQ(outcome.parts, 4u);
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
      EXPECT_EQ(rig.Others({"joined.bin"}), Strings{}) << "left behind";
      EXPECT_EQ(rig.Steps(),
                (Strings{"begin 0", "check 1 of 4: File_1.txt", "check 2 of 4: File_2.txt",
                         "check 3 of 4: File_3.txt", "check 4 of 4: File_4.txt", "begin 1400005",
                         "part 1 of 4: File_1.txt", "part 2 of 4: File_2.txt",
                         "part 3 of 4: File_3.txt", "part 4 of 4: File_4.txt"}));
      // What the bar shows: nothing while the parts are checked, then bytes
      // that only grow, within the part being copied, up to the total.
      uint64_t last = 0;
      size_t part = 0;
      for (const std::string& entry : rig.runner.progress.log) {
        if (entry.compare(0, 5, "part ") == 0) part = std::stoul(entry.substr(5));
        if (entry.compare(0, 8, "advance ") != 0) continue;
        const uint64_t done = std::stoull(entry.substr(8));
        EXPECT_GE(done, last);
        last = done;
        if (part == 0) {
          EXPECT_EQ(done, 0u);
        } else {
          EXPECT_GE(done, rig.starts[part - 1]) << entry << " in part " << part;
          EXPECT_LE(done, rig.starts[part]) << entry << " in part " << part;
        }
      }
      EXPECT_EQ(last, 1400005u);
    }
  }
}

// Every form of list that sha256sum writes or reads, and what people add by
// hand: each gives the set, and each part is checked against it.
TEST(Joiner, JoinsAndChecksByEveryFormOfList) {
  struct Form {
    const char* what;
    std::string start;
    std::string (*line)(const std::string& hash, const std::string& name);
    std::string end;
  };
  const Form forms[] = {
      {"text mode", "",
       [](const std::string& h, const std::string& n) { return h + "  " + n + "\n"; }, ""},
      {"the binary marker", "",
       [](const std::string& h, const std::string& n) { return h + " *" + n + "\n"; }, ""},
      {"a UTF-8 mark and CRLF", "\xEF\xBB\xBF",
       [](const std::string& h, const std::string& n) { return h + "  " + n + "\r\n"; }, ""},
      {"blank lines and a trailing one", "\n",
       [](const std::string& h, const std::string& n) { return h + "  " + n + "\n\n"; }, "\n"},
      {"comments", "# parts of src.bin\n",
       [](const std::string& h, const std::string& n) { return "# next\n" + h + "  " + n + "\n"; },
       "# end\n"},
      {"upper-case hex", "",
       [](const std::string& h, const std::string& n) {
         std::string upper = h;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper + "  " + n + "\n";
       },
       ""},
      {"the tag form", "",
       [](const std::string& h, const std::string& n) {
         return "SHA256 (" + n + ") = " + h + "\n";
       },
       ""},
      {"escaped lines", "",
       [](const std::string& h, const std::string& n) { return "\\" + h + "  " + n + "\n"; }, ""},
  };
  for (const Form& form : forms) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(std::string(form.what) + (damaged ? ", a part damaged" : ""));
      JoinRig rig({70000, 1000, 3});
      std::string text = form.start;
      for (const std::string& name : rig.names) {
        text += form.line(HexOf(ReadBytes(rig.dir.File(name))), name);
      }
      WriteBytes(rig.list, text + form.end);
      if (damaged) Damage(rig.Part(2), 999);

      const JoinOutcome outcome = rig.Join();

      if (damaged) {
        EXPECT_EQ(outcome.kind, Kind::damagedPart);
        EXPECT_EQ(outcome.name, "File_2.txt");
        EXPECT_FALSE(FileExists(rig.Output()));
      } else {
        EXPECT_EQ(outcome.kind, Kind::joined);
        EXPECT_EQ(outcome.parts, 3u);
        EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
      }
    }
  }
}

TEST(Joiner, AnOutputNameAsLongAsANameCanBeWorks) {
  for (const size_t length : {248u, 255u}) {
    for (const bool there : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (there ? " characters, over a file" : " characters"));
      JoinRig rig;
      const std::string name = std::string(length - 4, 'j') + ".bin";
      const std::string output = rig.dir.File(name);
      if (there) WriteBytes(output, "old");

      EXPECT_EQ(rig.Join(true, output).kind, Kind::joined);

      EXPECT_TRUE(ReadBytes(output) == rig.source);
      EXPECT_EQ(rig.Others({name}), Strings{}) << "left behind";
    }
  }
}

TEST(Joiner, AMissingPartWritesNothing) {
  for (const Before before : {Before::none, Before::empty, Before::longer}) {
    SCOPED_TRACE(BeforeName(before));
    JoinRig rig;
    MakeBefore(rig, before);
    const JoinSet set = FindJoinSet(rig.list);
    ASSERT_TRUE(CFile::Remove(rig.Part(3).c_str()));

    const JoinOutcome outcome = CFileJoiner().Join(set, rig.Output(), rig.runner);

    EXPECT_EQ(outcome.kind, Kind::missingPart);
    EXPECT_EQ(outcome.name, "File_3.txt");
    EXPECT_EQ(rig.Steps(), (Strings{"begin 0", "check 1 of 4: File_1.txt",
                                    "check 2 of 4: File_2.txt", "check 3 of 4: File_3.txt"}));
    ExpectOutputAsBefore(rig, before);
  }
}

// Whatever is found wrong, the join names the first part in join order that
// is wrong: a part that differs from its line, or one gone during the copy.
TEST(Joiner, NamesTheFirstPartThatIsWrong) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint64_t>> damage;  // part, byte
    size_t goneAtPart;  // removed as the part before it starts; 0: none
    Kind kind;
    std::string named;
  };
  const Case cases[] = {
      {"the first part", {{1, 0}}, 0, Kind::damagedPart, "File_1.txt"},
      {"a byte late in a long part", {{2, 1099999}}, 0, Kind::damagedPart, "File_2.txt"},
      {"a short last part", {{3, 4}}, 0, Kind::damagedPart, "File_3.txt"},
      {"two parts", {{2, 500000}, {3, 0}}, 0, Kind::damagedPart, "File_2.txt"},
      {"the first and a later one", {{1, 299999}, {3, 2}}, 0, Kind::damagedPart, "File_1.txt"},
      {"one gone during the copy", {}, 3, Kind::missingPart, "File_3.txt"},
      {"one damaged before one gone", {{2, 7}}, 3, Kind::damagedPart, "File_2.txt"},
      {"one gone before one damaged", {{3, 1}}, 2, Kind::missingPart, "File_2.txt"},
  };
  for (const Case& c : cases) {
    for (const Before before : {Before::none, Before::longer}) {
      SCOPED_TRACE(std::string(c.what) + ", " + BeforeName(before));
      JoinRig rig;
      // The file the user agreed to replace is replaced only by a whole join.
      MakeBefore(rig, before);
      for (const auto& [part, at] : c.damage) Damage(rig.Part(part), at);
      if (c.goneAtPart != 0) {
        rig.runner.progress.onPart = [&](uint64_t number) {
          if (number + 1 == c.goneAtPart) CFile::Remove(rig.Part(c.goneAtPart).c_str());
        };
      }

      const JoinOutcome outcome = rig.Join();

      EXPECT_EQ(outcome.kind, c.kind);
      EXPECT_EQ(outcome.name, c.named);
      ExpectOutputAsBefore(rig, before);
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

// The hash is of the bytes copied: a part changed after the parts were
// checked and before the copy reaches it, to bytes of the same length, is
// damaged, never joined.
TEST(Joiner, APartRewrittenBeforeTheCopyReachesItIsDamaged) {
  for (const size_t rewritten : {size_t{2}, size_t{3}}) {
    SCOPED_TRACE("part " + std::to_string(rewritten));
    JoinRig rig;
    const uint64_t size = FileSizeOf(rig.Part(rewritten));
    rig.runner.progress.onPart = [&](uint64_t number) {
      if (number + 1 == rewritten) WriteBytes(rig.Part(rewritten), PatternBytes(size, 1234));
    };

    const JoinOutcome outcome = rig.Join();

    EXPECT_EQ(outcome.kind, Kind::damagedPart);
    EXPECT_EQ(outcome.name, rig.names[rewritten - 1]);
    EXPECT_EQ(rig.Others(), Strings{}) << "left behind";
  }
}

// While the join writes, its output is its own: a short name beside the
// chosen one, which no other open may write or read.
TEST(Joiner, TheOutputIsTheJoinsAloneUntilItIsWhole) {
  for (const bool byList : {true, false}) {
    SCOPED_TRACE(byList ? "by list" : "by name");
    JoinRig rig;
    Strings during;
    bool writerRefused = false, readerRefused = false;
    rig.runner.progress.onPart = [&](uint64_t number) {
      if (number != 2) return;
      during = rig.Others();
      if (during.size() != 1) return;
      CFile other;
      CFileException error;
      writerRefused = !other.Open(rig.dir.File(during[0]).c_str(), CFile::modeWrite, &error) &&
                      error.m_cause == CFileException::sharingViolation;
      readerRefused = !other.Open(rig.dir.File(during[0]).c_str(),
                                  CFile::modeRead | CFile::shareDenyWrite, &error) &&
                      error.m_cause == CFileException::sharingViolation;
    };

    EXPECT_EQ(rig.Join(byList).kind, Kind::joined);

    ASSERT_EQ(during.size(), 1u);
    EXPECT_LT(during[0].size(), 32u) << during[0];
    EXPECT_TRUE(writerRefused);
    EXPECT_TRUE(readerRefused);
    EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
  }
}

TEST(Joiner, NeverWritesOverAPart) {
  struct Spelling {
    const char* what;
    std::string (*output)(const JoinRig& rig);
  };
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
      const std::string output = spelling.output(rig);
      const std::string before = ReadBytes(rig.Part(2));

      const JoinOutcome outcome = rig.Join(byList, output);

      EXPECT_EQ(outcome.kind, Kind::outputIsPart);
      EXPECT_FALSE(rig.CopyBegan());
      EXPECT_TRUE(ReadBytes(rig.Part(2)) == before);
      EXPECT_TRUE(FileExists(output));
      EXPECT_EQ(rig.Others({"link.bin"}), Strings{}) << "left behind";
    }
  }
}

TEST(Joiner, AnOutputSomeoneHoldsIsAnErrorAndLeftAlone) {
  JoinRig rig;
  WriteBytes(rig.Output(), "held");
  CFile viewer;
  ASSERT_TRUE(viewer.Open(rig.Output().c_str(), CFile::modeRead | CFile::shareDenyWrite));

  try {
    rig.Join();
    ADD_FAILURE() << "the join went ahead";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(PathAsOpened(error.m_strFileName), PathAsOpened(rig.Output()));
  }
  EXPECT_FALSE(rig.CopyBegan());
  viewer.Close();
  EXPECT_EQ(ReadBytes(rig.Output()), "held");
  EXPECT_EQ(rig.Others({"joined.bin"}), Strings{}) << "left behind";
}

// The copy goes to a file of the join's own until it is whole, but a full
// disk is told by the name the user chose, and nothing is left in its folder.
TEST(Joiner, AFullDiskNamesTheChosenOutputAndLeavesNothing) {
  const std::string full = SmallFileSystemDir();
  if (full.empty()) GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";
  JoinRig rig;
  const std::string folder = full + PathSeparator() + "core-join-" +
                             std::filesystem::path(rig.dir.Path()).filename().string();
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::path(folder)));
  const std::string output = folder + PathSeparator() + "joined.bin";
  bool thrown = false;
  try {
    rig.Join(true, output);
  } catch (const CFileException& error) {
    thrown = true;
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(PathAsOpened(error.m_strFileName), PathAsOpened(output));
  }
  EXPECT_TRUE(thrown) << "the join did not fail on a full disk";
  EXPECT_EQ(NamesIn(folder), Strings{}) << "left behind";
  std::filesystem::remove_all(std::filesystem::path(folder));
}

TEST(Joiner, APartSomeoneHoldsIsAnErrorBeforeAnythingIsWritten) {
  for (const bool byList : {true, false}) {
    SCOPED_TRACE(byList ? "by list" : "by name");
    JoinRig rig;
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
    EXPECT_FALSE(rig.CopyBegan());
    EXPECT_EQ(rig.Others(), Strings{}) << "left behind";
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

TEST(Joiner, AStopLeavesNothingWritten) {
  struct Case {
    const char* what;
    uint64_t stopAtCall;
    uint64_t stopAtBytes;
  };
  const Case cases[] = {
      {"while the parts are checked", 2, UINT64_MAX},
      {"before the first read", 5, UINT64_MAX},  // after the checks of the four parts
      {"inside a part", 0, 400000},
      {"at the last part's end", 0, 1400005},
  };
  for (const Case& c : cases) {
    for (const bool byList : {true, false}) {
      for (const Before before : {Before::none, Before::empty}) {
        SCOPED_TRACE(std::string(c.what) + (byList ? ", by list, " : ", by name, ") +
                     BeforeName(before));
        JoinRig rig;
        MakeBefore(rig, before);
        rig.runner.progress.stopAtCall = c.stopAtCall;
        rig.runner.progress.stopAtBytes = c.stopAtBytes;

        const JoinOutcome outcome = rig.Join(byList);

        EXPECT_EQ(outcome.kind, Kind::cancelled);
        ExpectOutputAsBefore(rig, before);
        // Nothing more is asked once the stop is.
        const std::vector<uint64_t>& advances = rig.runner.progress.advances;
        size_t stop = 0;
        while (stop < advances.size() && stop + 1 != c.stopAtCall &&
               advances[stop] < c.stopAtBytes) {
          ++stop;
        }
        EXPECT_EQ(advances.size(), stop + 1);
      }
    }
  }
}

// Holds the join's hashing until the test lets it go.
class HashHold {
 public:
  // What the joiner calls before each piece it hashes. A hold nobody lets go
  // gives up after a minute, so that a broken join fails instead of hanging.
  std::function<void()> Hook() {
    return [this] {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_held = true;
      if (!m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; })) {
        m_gaveUp = m_released = true;
      }
    };
  }
  bool GaveUp() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gaveUp;
  }
  bool Holding() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held && !m_released;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_released = false;
  bool m_gaveUp = false;
};

// Once every byte is copied, the join waits for the last hashes, the bar at
// the total: a stop then still leaves nothing; a hash that comes ends it.
TEST(Joiner, WaitsForTheLastChecksumsAndAStopThenLeavesNothing) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "let go");
    JoinRig rig;
    HashHold hold;
    // Seen: every byte in the join's own file, no part open any more (each
    // opens for writing), and the hashing held.
    bool copied = false;
    rig.runner.progress.stopWhen = [&](uint64_t done) {
      if (done != rig.source.size() || !hold.Holding()) return false;
      const Strings others = rig.Others();
      copied = others.size() == 1 && FileSizeOf(rig.dir.File(others[0])) == rig.source.size();
      for (size_t k = 1; k <= rig.names.size() && copied; ++k) {
        CFile part;
        copied = part.Open(rig.Part(k).c_str(), CFile::modeWrite);
      }
      if (!copied) return false;
      hold.Release();
      return stop;
    };

    const JoinOutcome outcome = rig.Join(true, rig.Output(), CFileJoiner(hold.Hook()));

    EXPECT_TRUE(copied);
    EXPECT_FALSE(hold.GaveUp()) << "the copy was never seen over with the hashing held";
    if (stop) {
      EXPECT_EQ(outcome.kind, Kind::cancelled);
      EXPECT_EQ(rig.Others(), Strings{}) << "left behind";
    } else {
      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
    }
    hold.Release();
  }
}

TEST(Joiner, AStopAfterTheJoinIsDoneComesTooLate) {
  JoinRig rig;
  // Set on the runner and not on its progress, so no advance asks for this stop and the finished
  // output must stay.
  rig.runner.stopAfterwards = true;

  EXPECT_EQ(rig.Join().kind, Kind::joined);

  EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
}

// Many small parts: every one is found and opened inside the job, each said
// as it is checked, and a stop during that walk writes nothing.
TEST(Joiner, ManyPartsAreCheckedInsideTheJob) {
  const size_t count = 1500;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped during the checks" : "to the end");
    JoinRig rig(std::vector<size_t>(count, 1));
    if (stop) rig.runner.progress.stopAtCall = 1200;

    const JoinOutcome outcome = rig.Join(false);

    const Strings steps = rig.Steps();
    ASSERT_GE(steps.size(), 1201u);
    EXPECT_EQ(steps[1], "check 1 of 1500: File_1.txt");
    EXPECT_EQ(steps[1200], "check 1200 of 1500: File_1200.txt");
    if (stop) {
      EXPECT_EQ(outcome.kind, Kind::cancelled);
      EXPECT_EQ(steps.size(), 1201u);
      EXPECT_EQ(rig.Others(), Strings{}) << "left behind";
    } else {
      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_EQ(outcome.parts, count);
      EXPECT_EQ(steps[1500], "check 1500 of 1500: File_1500.txt");
      EXPECT_EQ(steps[1501], "begin 1500");
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source);
    }
  }
}

// A source of CSV rows split as a split that repeats its header line writes
// it: the first part holds the source's first rows, header included, and every later part
// the header and the next rows, as big.csv.001, big.csv.002, ... The list
// beside them says so and has the digests of the parts as stored.
struct HeaderRig {
  TempDir dir;
  std::string header;
  std::string source;
  Strings names;
  std::vector<uint64_t> starts;  // where each part's rows begin in the source, and the end
  std::string list;
  JoinRunner runner;

  HeaderRig(const std::string& headerLine, const std::vector<size_t>& rows) : header(headerLine) {
    source = header;
    std::vector<std::string> bodies;
    size_t row = 0;
    for (size_t count : rows) {
      std::string body;
      for (size_t k = 0; k < count; ++k, ++row) {
        body += std::to_string(row) + ",name " + std::to_string(row * 7) +
                std::string(60 + row % 37, 'x') + "\n";
      }
      bodies.push_back(body);
    }
    for (size_t k = 0; k < bodies.size(); ++k) {
      names.push_back("big.csv.00" + std::to_string(k + 1));
      starts.push_back(k == 0 ? 0 : source.size());
      WriteBytes(dir.File(names.back()), header + bodies[k]);
      source += bodies[k];
    }
    starts.push_back(source.size());
    list = dir.File("big.csv.sha256");
    WriteList(header.size());
  }

  // The list of the parts as they are now, saying that header bytes repeat.
  void WriteList(size_t said) const {
    std::string text = "# header: " + std::to_string(said) +
                       " bytes repeated at the start of every part after the first\n";
    for (const std::string& name : names) {
      text += HexOf(ReadBytes(dir.File(name))) + "  " + name + "\n";
    }
    WriteBytes(list, text);
  }

  std::string Part(size_t k) const { return dir.File(names[k - 1]); }
  std::string Output() const { return dir.File("joined.csv"); }

  // By the list, or by name with the question answered Yes.
  JoinSet Set(bool byList) const {
    if (byList) return FindJoinSet(list);
    CFile::Remove(list.c_str());
    JoinSet set = FindJoinSet(Part(1));
    const std::string line = FirstLineOf(set.parts.front());
    RecordingProgress progress;
    EXPECT_TRUE(LaterPartsBeginWith(set.parts, line, progress));
    set.headerBytes = static_cast<uint32_t>(line.size());
    return set;
  }
};

TEST(Joiner, TakesTheHeaderOffThePartsAfterTheFirst) {
  struct Case {
    const char* what;
    std::string header;
    std::vector<size_t> rows;
  };
  const Case cases[] = {
      // The second part crosses the copy's pieces; the last holds the header alone.
      {"a CSV header", "id,name,comment\n", {3, 4000, 2, 0}},
      {"CRLF", "id;name\r\n", {1, 1, 1}},
      {"an empty first line", "\n", {2, 3}},
      {"the longest header", std::string(65535, 'h') + "\n", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    for (const bool byList : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (byList ? ", by list" : ", by name"));
      HeaderRig rig(c.header, c.rows);
      const JoinSet set = rig.Set(byList);
      ASSERT_EQ(set.headerBytes, c.header.size());
      ASSERT_EQ(set.hashes.size(), byList ? c.rows.size() : 0u);

      const JoinOutcome outcome = CFileJoiner().Join(set, rig.Output(), rig.runner);

      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_EQ(outcome.parts, c.rows.size());
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source) << "not the source";
      for (size_t k = 2; k <= c.rows.size(); ++k) {
        EXPECT_EQ(ReadBytes(rig.Part(k)).compare(0, c.header.size(), c.header), 0) << "a part";
      }
      // The bar counts what is written: within each part's rows, up to the source's size.
      const std::vector<std::string>& log = rig.runner.progress.log;
      EXPECT_NE(std::find(log.begin(), log.end(), "begin " + std::to_string(rig.source.size())),
                log.end());
      uint64_t last = 0;
      size_t part = 0;
      for (const std::string& entry : log) {
        if (entry.compare(0, 5, "part ") == 0) part = std::stoul(entry.substr(5));
        if (entry.compare(0, 8, "advance ") != 0 || part == 0) continue;
        last = std::stoull(entry.substr(8));
        EXPECT_GE(last, rig.starts[part - 1]) << entry << " in part " << part;
        EXPECT_LE(last, rig.starts[part]) << entry << " in part " << part;
      }
      EXPECT_EQ(last, rig.source.size());
    }
  }
}

// A source of one line without a line feed is its own header: the first
// part holds it whole, and the parts after it (by number, at line ends) hold
// only the header.
TEST(Joiner, TakesOffAHeaderWithoutALineFeedThatIsTheWholeFirstPart) {
  for (const size_t parts : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(std::to_string(parts) + " parts");
    HeaderRig rig("id,name", std::vector<size_t>(parts, 0));
    const JoinSet set = rig.Set(true);
    ASSERT_EQ(set.headerBytes, 7u);

    const JoinOutcome outcome = CFileJoiner().Join(set, rig.Output(), rig.runner);

    EXPECT_EQ(outcome.kind, Kind::joined);
    EXPECT_TRUE(ReadBytes(rig.Output()) == "id,name") << "not the source";
  }
}

// A part that does not begin as the header says is damaged, even where its
// checksum matches (the list written again from the parts as spoiled), and
// nothing written is left.
TEST(Joiner, APartWithoutTheHeaderIsDamaged) {
  struct Case {
    const char* what;
    void (*spoil)(HeaderRig& rig);
    bool byList;
    std::string named;
  };
  const Case cases[] = {
      {"a later part's first line differs",
       [](HeaderRig& rig) {
         WriteBytesAt(rig.Part(3), 3, "N");
         rig.WriteList(rig.header.size());
       },
       true, "big.csv.003"},
      {"a later part shorter than the header",
       [](HeaderRig& rig) {
         WriteBytes(rig.Part(2), rig.header.substr(0, 5));
         rig.WriteList(rig.header.size());
       },
       true, "big.csv.002"},
      {"a later part without it",
       [](HeaderRig& rig) {
         WriteBytes(rig.Part(2), ReadBytes(rig.Part(2)).substr(rig.header.size()));
         rig.WriteList(rig.header.size());
       },
       true, "big.csv.002"},
      {"the first part's first line longer than said",
       [](HeaderRig& rig) { rig.WriteList(rig.header.size() - 1); }, true, "big.csv.001"},
      {"the first part's first line shorter than said",
       [](HeaderRig& rig) { rig.WriteList(rig.header.size() + 1); }, true, "big.csv.001"},
      {"a byte past the header", [](HeaderRig& rig) { WriteBytesAt(rig.Part(2), 900, "#"); }, true,
       "big.csv.002"},
      // The first wrong part in join order, whatever is wrong with it.
      {"a damaged part before one without the header",
       [](HeaderRig& rig) {
         WriteBytesAt(rig.Part(3), 0, "X");
         rig.WriteList(rig.header.size());
         WriteBytesAt(rig.Part(2), 900, "#");
       },
       true, "big.csv.002"},
      {"by name, a part changed after the question",
       [](HeaderRig& rig) { WriteBytesAt(rig.Part(3), 0, "X"); }, false, "big.csv.003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeaderRig rig("id,name,comment\n", {3, 4000, 2, 5});
    // By name the question comes first, and the part changes after it.
    std::optional<JoinSet> set;
    if (!c.byList) set = rig.Set(false);
    c.spoil(rig);
    if (c.byList) set = rig.Set(true);
    const Strings namesBefore = NamesIn(rig.dir.Path());

    const JoinOutcome outcome = CFileJoiner().Join(*set, rig.Output(), rig.runner);

    EXPECT_EQ(outcome.kind, Kind::damagedPart);
    EXPECT_EQ(outcome.name, c.named);
    EXPECT_EQ(NamesIn(rig.dir.Path()), namesBefore) << "something written was left";
  }
}

// With the hashing held, parts past the hashing's backlog are read back from
// the join's own output, where a part lacks the header its digest begins
// with: the digests must still be of the parts as stored, and a damaged byte
// in a part read back is still found.
TEST(Joiner, HeaderPartsReadBackForTheirChecksumsAreCheckedAsStored) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a byte damaged in a part read back" : "whole");
    // About 9 MiB a part: more than the backlog of pieces the hashing keeps.
    HeaderRig rig("id,name,comment\n", {3, 90000, 90000, 2});
    if (damaged) WriteBytesAt(rig.Part(3), 5000000, "#");
    const JoinSet set = rig.Set(true);
    HashHold hold;
    // Let go once every byte is copied: by then the later parts spilled.
    rig.runner.progress.stopWhen = [&](uint64_t done) {
      if (done == rig.source.size()) hold.Release();
      return false;
    };

    const JoinOutcome outcome = CFileJoiner(hold.Hook()).Join(set, rig.Output(), rig.runner);

    hold.Release();
    EXPECT_FALSE(hold.GaveUp());
    if (damaged) {
      EXPECT_EQ(outcome.kind, Kind::damagedPart);
      EXPECT_EQ(outcome.name, "big.csv.003");
    } else {
      EXPECT_EQ(outcome.kind, Kind::joined);
      EXPECT_TRUE(ReadBytes(rig.Output()) == rig.source) << "not the source";
    }
  }
}

// Names like the source's with a number of fixed width (7-Zip's and HJSplit's
// big.log.001, or a mask's digits, File_001.txt) are found by that rule, in
// a folder of their own too, and join back to the source.
TEST(Joiner, JoinsNamesAfterTheSourceAndPaddedNumbers) {
  struct Case {
    const char* what;
    std::string stem, ending;
    size_t width, count;
    bool ownFolder;
    std::string offered;
  };
  const Case cases[] = {
      {"after the source", "big.log.", "", 3, 3, false, "big.log"},
      {"after the source, in a folder of their own", "big.log.", "", 3, 12, true, "big.log"},
      {"three digits", "File_", ".txt", 3, 12, false, "File.txt"},
      {"three digits in a folder of their own", "File_", ".txt", 3, 12, true, "File.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = c.ownFolder ? dir.File("parts") : dir.Path();
    if (c.ownFolder) MakeFolders(folder);
    const std::string source = PatternBytes(c.count * 1000 - 300, 11);
    std::vector<std::string> parts;
    for (size_t k = 1; k <= c.count; ++k) {
      std::string number = std::to_string(k);
      number.insert(0, c.width - number.size(), '0');
      parts.push_back(folder + PathSeparator() + c.stem + number + c.ending);
      WriteBytes(parts.back(), source.substr((k - 1) * 1000, 1000));
    }
    // A file of the same stem that is no part stays out.
    WriteBytes(folder + PathSeparator() + c.stem + "1" + c.ending, "another split's");

    const JoinSet set = FindJoinSet(parts[c.count / 2]);
    ASSERT_EQ(Strings(set.parts.begin(), set.parts.end()), parts);
    EXPECT_EQ(set.defaultName, c.offered);
    JoinRunner runner;
    const JoinOutcome outcome = CFileJoiner().Join(set, dir.File("joined"), runner);

    EXPECT_EQ(outcome.kind, Kind::joined);
    EXPECT_TRUE(ReadBytes(dir.File("joined")) == source);
  }
}

}  // namespace
