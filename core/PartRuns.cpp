#include "PartRuns.h"

#include <algorithm>

std::vector<PartRun> PartRuns(uint64_t count, uint64_t target, uint64_t sourceSize) {
  std::vector<PartRun> runs;
  auto add = [&runs](uint64_t size, uint64_t parts) {
    if (parts == 0) return;
    if (!runs.empty() && runs.back().size == size) {
      runs.back().count += parts;
    } else {
      runs.push_back({size, parts});
    }
  };
  // Worked out in closed form: a plan may have billions of parts.
  const uint64_t full = target == 0 ? 0 : std::min(count, sourceSize / target);
  add(target, full);
  if (full < count) {
    // The rest of the source, all of it less than a part, and then nothing.
    add(target == 0 ? 0 : sourceSize - full * target, 1);
    add(0, count - full - 1);
  }
  return runs;
}
