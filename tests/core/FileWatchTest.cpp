#include <gtest/gtest.h>

#include <vector>

#include "FileWatch.h"

namespace {

const CFile::Identity kShown{7, 41};
const CFile::Identity kOther{7, 42};
const FileWatch::NameSeen kSame{true, kShown};
const FileWatch::NameSeen kNew{true, kOther};
const FileWatch::NameSeen kGone{false, {}};

// One check after the open of a 1000-byte file whose block shown ends at 600.
TEST(FileWatch, DecidesFromTheLengthAndTheName) {
  struct Case {
    const char* what;
    uint64_t size;
    FileWatch::NameSeen name;
    FileChange change;
    uint64_t sizeAfter;  // the length taken as known
  };
  const Case cases[] = {
      {"nothing changed", 1000, kSame, FileChange::unchanged, 1000},
      {"appended to", 1500, kSame, FileChange::grown, 1500},
      {"cut, the block shown still whole", 800, kSame, FileChange::trimmed, 800},
      {"cut to the block's end", 600, kSame, FileChange::trimmed, 600},
      {"cut into the block shown", 599, kSame, FileChange::shorter, 599},
      {"emptied", 0, kSame, FileChange::shorter, 0},
      {"another file under the name", 1000, kNew, FileChange::replaced, 1000},
      {"another file, also longer", 5000, kNew, FileChange::replaced, 1000},
      {"no file under the name", 1000, kGone, FileChange::deleted, 1000},
      {"deleted while longer", 1200, kGone, FileChange::deleted, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileWatch watch;
    watch.Start(kShown, 1000);
    EXPECT_EQ(watch.Check(c.size, c.name, 600), c.change);
    EXPECT_EQ(watch.Size(), c.sizeAfter);
  }
}

// Each check goes by the length the one before it took, and a deletion is
// told once; a file under the name again is new, unless it is the one shown.
TEST(FileWatch, ChecksInARow) {
  struct Step {
    uint64_t size;
    FileWatch::NameSeen name;
    FileChange change;
  };
  struct Run {
    const char* what;
    std::vector<Step> steps;
  };
  const Run runs[] = {
      {"a growing log",
       {{1000, kSame, FileChange::unchanged},
        {1100, kSame, FileChange::grown},
        {1100, kSame, FileChange::unchanged},
        {1300, kSame, FileChange::grown}}},
      {"deleted, then written anew",
       {{1000, kGone, FileChange::deleted},
        {1000, kGone, FileChange::unchanged},
        {1000, kNew, FileChange::reappeared}}},
      {"renamed away and back",
       {{1000, kGone, FileChange::deleted},
        {1200, kSame, FileChange::grown},
        {1200, kGone, FileChange::deleted}}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    FileWatch watch;
    watch.Start(kShown, 1000);
    for (const Step& step : run.steps)
      EXPECT_EQ(watch.Check(step.size, step.name, 600), step.change);
  }
}

}  // namespace
