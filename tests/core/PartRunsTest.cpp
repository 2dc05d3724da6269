// The runs of equal-sized parts that the split options dialog describes,
// worked out from the engine's own plan.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CFileSplitter.h"
#include "PartRuns.h"

std::ostream& operator<<(std::ostream& out, const PartRun& run) {
  return out << run.count << " of " << run.size;
}

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

struct RunsCase {
  int32_t mode;
  uint64_t number;  // max file size or file count
  uint64_t size;    // of the source
  std::vector<PartRun> runs;
};

TEST(PartRuns, GroupThePlansPartsInTheOrderWritten) {
  const RunsCase cases[] = {
      {EqualSize, 10000, 25000, {{10000, 2}, {5000, 1}}},
      {EqualSize, 10000, 20000, {{10000, 2}}},  // an exact fit ends on a full part
      {EqualSize, 30000, 25000, {{25000, 1}}},  // one part, of the whole source
      {EqualSize, 1, 3, {{1, 3}}},
      // Count mode's last parts get what is left, then nothing.
      {FileCount, 4, 10, {{4, 2}, {2, 1}, {0, 1}}},
      {FileCount, 30, 100, {{13, 7}, {9, 1}, {0, 22}}},
      {FileCount, 4, 9, {{3, 3}, {0, 1}}},  // nothing left joins the empty parts
      {FileCount, 4, 12, {{3, 4}}},
      {FileCount, 2, 25001, {{12501, 1}, {12500, 1}}},
      // Targets past 4 GiB stay whole, in either mode.
      {EqualSize, 5 * kGiB, 12 * kGiB, {{5 * kGiB, 2}, {2 * kGiB, 1}}},
      {EqualSize, (uint64_t{1} << 32) + 3, 10, {{10, 1}}},
      {FileCount, 2, 10 * kGiB + 1, {{5 * kGiB + 1, 1}, {5 * kGiB, 1}}},
      // A billion parts are counted, not listed.
      {EqualSize, 1, 1000000000000, {{1, 1000000000000}}},
  };
  for (const RunsCase& c : cases) {
    SCOPED_TRACE((c.mode == EqualSize ? "max size " : "count ") + std::to_string(c.number) +
                 ", source of " + std::to_string(c.size));
    SplitOptions options;
    options.mode = c.mode;
    if (c.mode == EqualSize) {
      options.maxFileSize = c.number;
    } else {
      options.fileCount = static_cast<uint32_t>(c.number);
    }
    const SplitPlan plan = CFileSplitter::Plan(options, c.size);
    ASSERT_FALSE(plan.refusal);
    EXPECT_EQ(PartRuns(plan.count, plan.target, c.size), c.runs);
  }
}

TEST(PartRuns, NoPartsGiveNoRuns) {
  EXPECT_TRUE(PartRuns(0, 0, 100).empty());
  EXPECT_TRUE(PartRuns(0, 10, 100).empty());
}

}  // namespace
