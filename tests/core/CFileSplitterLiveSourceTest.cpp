// A split of a file that another program changes while it runs: it copies
// the size measured when it started, tells whether the file grew meanwhile,
// and stops, deleting the part it could not fill, when the file came to its
// end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CFileSplitter.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "SplitChecks.h"

namespace {

using Strings = std::vector<std::string>;

// Changes the source from the job's thread, as another program would while
// the copy runs: at the copy's first Advance that reports at least at bytes
// done (the walks before the copy never reach it).
class ChangingRunner : public JobRunner {
 public:
  bool Run(const std::function<void(JobProgress&)>& work) override {
    RunOnAThreadOfItsOwn(work, m_progress);
    return true;
  }

  uint64_t at = 0;
  std::function<void()> change;

 private:
  class Progress final : public RecordingProgress {
   public:
    explicit Progress(ChangingRunner& runner) : m_runner(runner) {}
    void BeginPart(uint64_t number, uint64_t count, const CString& name) override {
      m_copying = true;
      RecordingProgress::BeginPart(number, count, name);
    }
    bool Advance(uint64_t doneBytes) override {
      if (m_copying && doneBytes >= m_runner.at && m_runner.change) {
        m_runner.change();
        m_runner.change = nullptr;
      }
      return RecordingProgress::Advance(doneBytes);
    }

   private:
    ChangingRunner& m_runner;
    bool m_copying = false;
  };
  Progress m_progress{*this};
};

// Ten-byte lines, so that a split at line ends cuts where one by size does.
std::string Lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    std::string line = "line " + std::to_string(1000 + i);
    text += line + std::string(9 - line.size(), '.') + "\n";
  }
  return text;
}

constexpr uint64_t P = CBlockReader::PieceRun::pieceSize;

struct LiveCase {
  const char* what;
  int32_t mode;
  uint64_t number;
  std::string bytes;
  uint64_t at;        // the bytes copied when the file changes
  int64_t cutTo;      // the length it is cut to, or -1
  std::string added;  // what is appended to it
  bool checksums;
  bool atLineEnds;
  SplitResult result;
  std::vector<uint64_t> kept;  // the sizes of the parts left
};

TEST(SplitterLiveSource, CopiesTheSizeItStartedWithAndStopsWhenTheFileComesUpShort) {
  const SplitResult shorter = SplitResult::shorter;
  const SplitResult success = SplitResult::success;
  const std::string bytes = PatternBytes(300, 5);
  const std::string large = PatternBytes(3 * P, 6);
  const std::string lines = Lines(9000) + Lines(9000) + Lines(9000) + Lines(9000);
  const LiveCase cases[] = {
      {"cut inside a later part",
       EqualSize,
       100,
       bytes,
       100,
       150,
       "",
       false,
       false,
       shorter,
       {100}},
      {"cut at a part's end", EqualSize, 100, bytes, 100, 100, "", false, false, shorter, {100}},
      {"cut to nothing before the first read",
       EqualSize,
       100,
       bytes,
       0,
       0,
       "",
       false,
       false,
       shorter,
       {}},
      {"cut between two pieces of the first part",
       FileCount,
       2,
       large,
       P,
       P + 10,
       "",
       false,
       false,
       shorter,
       {}},
      {"cut with checksums: no list",
       EqualSize,
       100,
       bytes,
       200,
       250,
       "",
       true,
       false,
       shorter,
       {100, 100}},
      {"cut at line ends", EqualSize, 100, Lines(30), 100, 150, "", false, true, shorter, {100}},
      {"appended in the first part",
       EqualSize,
       100,
       bytes,
       0,
       -1,
       "more",
       false,
       false,
       success,
       {100, 100, 100}},
      {"appended as the copy ends, file count",
       FileCount,
       3,
       bytes,
       250,
       -1,
       std::string(1000, 'x'),
       false,
       false,
       success,
       {100, 100, 100}},
      {"appended, with checksums",
       EqualSize,
       100,
       bytes,
       100,
       -1,
       "more",
       true,
       false,
       success,
       {100, 100, 100}},
      {"appended at line ends",
       EqualSize,
       100,
       Lines(30),
       100,
       -1,
       "line more\n",
       false,
       true,
       success,
       {100, 100, 100}},
      {"unchanged", EqualSize, 100, bytes, 0, -1, "", false, false, success, {100, 100, 100}},
      // By lines a read may feed several parts: the one being read is deleted.
      {"cut by lines", LinesPerFile, 3000, lines, P, P + 10, "", false, false, shorter,
       std::vector<uint64_t>(8, 30000)},
      {"appended by lines", LinesPerFile, 3000, lines, P, -1, "line more\n", true, false, success,
       std::vector<uint64_t>(12, 30000)},
  };
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.what);
    SplitRig rig;
    rig.OpenSource(c.bytes);
    SplitOptions options = rig.Options(c.mode, c.number);
    options.writeChecksums = c.checksums;
    options.atLineEnds = c.atLineEnds;
    std::string after = c.bytes;  // the source as the change leaves it
    if (c.cutTo >= 0) after.resize(static_cast<size_t>(c.cutTo));
    after += c.added;
    ChangingRunner runner;
    runner.at = c.at;
    if (after != c.bytes) {
      runner.change = [&] {
        if (c.cutTo >= 0) std::filesystem::resize_file(rig.source, static_cast<uintmax_t>(c.cutTo));
        if (!c.added.empty()) WriteBytesAt(rig.source, FileSizeOf(rig.source), c.added);
      };
    }

    EXPECT_EQ(rig.Run(options, runner), c.result);

    EXPECT_FALSE(runner.change) << "the file was not changed";
    EXPECT_EQ(rig.splitter.SourceSize(), c.bytes.size());
    // The parts left hold the first bytes, each whole, and nothing else is left.
    Strings files = {rig.source};
    std::string held;
    std::string list;
    for (size_t k = 1; k <= c.kept.size(); ++k) {
      const std::string part = rig.dir.File("File_" + std::to_string(k) + ".txt");
      files.push_back(part);
      const std::string partBytes = ReadBytes(part);
      EXPECT_EQ(partBytes.size(), c.kept[k - 1]) << part;
      held += partBytes;
      list += HashOf(partBytes) + "  File_" + std::to_string(k) + ".txt\n";
    }
    EXPECT_TRUE(held == c.bytes.substr(0, held.size())) << "the parts hold other bytes";
    EXPECT_TRUE(ReadBytes(rig.source) == after) << "the split changed its source";
    if (c.result == success) {
      EXPECT_EQ(held.size(), c.bytes.size());
      EXPECT_EQ(rig.splitter.SourceGrew(), after.size() > c.bytes.size());
      EXPECT_EQ(rig.splitter.PartsWritten(), c.kept.size());
      if (c.checksums) {
        files.push_back(rig.dir.File("src.bin.sha256"));
        EXPECT_EQ(ReadBytes(rig.dir.File("src.bin.sha256")), list);
      }
    } else {
      const uint64_t number = c.kept.size() + 1;
      EXPECT_EQ(rig.splitter.DeletedPartNumber(), number);
      EXPECT_EQ(rig.splitter.DeletedPart(),
                rig.dir.File("File_" + std::to_string(number) + ".txt"));
      EXPECT_FALSE(rig.splitter.SourceGrew());
      EXPECT_EQ(rig.splitter.PartsWritten(), 0u);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Listing(rig.dir), files);
    // The engine says nothing itself: its owner tells of the end.
    EXPECT_TRUE(rig.window.messages.empty());
    ExpectBusyBracket(rig.window);
  }
}

// The size the split copies is the one the reader measured, also when the
// file grew between the open and the split.
TEST(SplitterLiveSource, AFileThatGrewBeforeTheSplitIsCopiedToTheSizeShown) {
  SplitRig rig;
  rig.OpenSource(PatternBytes(300, 7));
  WriteBytesAt(rig.source, 300, "written after the open");

  ASSERT_EQ(rig.Run(rig.Options(FileCount, 3)), SplitResult::success);

  EXPECT_TRUE(rig.splitter.SourceGrew());
  EXPECT_EQ(rig.splitter.SourceSize(), 300u);
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_TRUE(ReadBytes(rig.dir.File("File_" + std::to_string(k) + ".txt")) ==
                rig.bytes.substr((k - 1) * 100, 100));
  }
}

}  // namespace
