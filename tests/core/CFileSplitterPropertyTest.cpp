// Random splits against the plan: how many parts, how big, and that together
// they are the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CoreRigs.h"
#include "SplitChecks.h"

namespace {

constexpr int kCases = 2000;
constexpr uint64_t kMostParts = 24;

struct Plan {
  uint64_t count;
  uint64_t target;
};

// The plan worked out from its description: ceil(S / M) parts of M, or N parts
// each given an even share plus the remainder.
Plan Expected(const SplitOptions& options, uint64_t size) {
  if (options.mode == EqualSize) {
    return {(size + options.maxFileSize - 1) / options.maxFileSize, options.maxFileSize};
  }
  return {options.fileCount, size / options.fileCount + size % options.fileCount};
}

TEST(SplitterProperty, RandomSplitsFollowThePlanAndRebuildTheSource) {
  std::mt19937 random(20240611);
  auto pick = [&](uint64_t low, uint64_t high) {
    return std::uniform_int_distribution<uint64_t>(low, high)(random);
  };
  for (int i = 0; i < kCases; ++i) {
    // Mostly small sources, where the edges are, and some up to three pieces long.
    const uint64_t size = pick(0, 3) == 0 ? pick(2, 30000) : pick(2, 300);
    SplitOptions options;
    options.mode = pick(0, 1) == 0 ? EqualSize : FileCount;
    if (options.mode == EqualSize) {
      const uint64_t smallest = (size + kMostParts - 1) / kMostParts;
      options.maxFileSize = static_cast<uint32_t>(pick(0, 9) == 0 ? pick(size, 4294967295u)
                                                                  : pick(smallest, size + 20));
    } else {
      options.fileCount = static_cast<uint32_t>(pick(2, std::min(size, kMostParts)));
    }
    options.incrementer = static_cast<int32_t>(pick(0, 1) == 0 ? pick(1, 3) : pick(1, 9999));
    options.extension = pick(0, 1) == 0 ? ".part" : "";

    const std::string label =
        "case " + std::to_string(i) + ": source of " + std::to_string(size) +
        (options.mode == EqualSize ? ", max size " + std::to_string(options.maxFileSize)
                                   : ", count " + std::to_string(options.fileCount)) +
        ", incrementer " + std::to_string(options.incrementer);
    SCOPED_TRACE(label);
    SplitRig rig;
    rig.OpenSource(PatternBytes(static_cast<size_t>(size), static_cast<uint32_t>(i)));
    options.mask = rig.dir.File("p_");

    ASSERT_EQ(rig.Run(options), SplitResult::success);

    const Plan plan = Expected(options, size);
    std::vector<uint64_t> sizes;
    for (uint64_t k = 0, left = size; k < plan.count; ++k) {
      sizes.push_back(std::min(plan.target, left));
      left -= sizes.back();
    }
    ExpectParts(rig, options, sizes);
    ExpectPiecesShown(rig, PieceEnds(size, plan.target, plan.count));
    EXPECT_TRUE(rig.window.messages.empty());
    if (HasFailure()) break;  // one case's report is enough to go on
  }
}

}  // namespace
