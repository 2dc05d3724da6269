// Random splits against the part sizes worked out in closed form: how many
// parts, how big, their names, and that together they are the source.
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

// The part sizes a split should leave, in closed form: ceil(S / M) parts, all
// of M bytes but the last, which holds the rest; or N parts each given
// T = S / N + S mod N, of which the first S / T are full, one more holds
// S mod T when that is not 0, and the rest are empty.
std::vector<uint64_t> ExpectedParts(const SplitOptions& options, uint64_t size) {
  if (options.mode == EqualSize) {
    const uint64_t max = options.maxFileSize;
    const uint64_t count = (size + max - 1) / max;
    return Sizes({{max, count - 1}, {size - (count - 1) * max, 1}});
  }
  const uint64_t count = options.fileCount;
  const uint64_t target = size / count + size % count;
  const uint64_t full = size / target;
  const uint64_t rest = size % target;
  const uint64_t partial = rest != 0 ? 1 : 0;
  return Sizes({{target, full}, {rest, partial}, {0, count - full - partial}});
}

TEST(SplitterProperty, RandomSplitsFollowThePlanAndRebuildTheSource) {
  std::mt19937 random(20240611);
  auto pick = [&](uint64_t low, uint64_t high) {
    return std::uniform_int_distribution<uint64_t>(low, high)(random);
  };
  for (int i = 0; i < kCases; ++i) {
    // Mostly small sources, where the edges are, some up to three pieces of
    // the display's grid long, and a few up to three reads.
    const uint64_t size = pick(0, 19) == 0  ? pick(2, 3 * kReadPiece)
                          : pick(0, 3) == 0 ? pick(2, 30000)
                                            : pick(2, 300);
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

    const std::vector<uint64_t> parts = ExpectedParts(options, size);
    ExpectParts(rig, options, parts);
    ExpectBlocksShown(rig, ShownBlocks(parts));
    EXPECT_TRUE(rig.window.messages.empty());
    if (HasFailure()) break;  // one case's report is enough to go on
  }
}

}  // namespace
