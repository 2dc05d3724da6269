// PartRuns: the parts of a split as runs of parts of one size, in the order
// they are written, for telling the user what a split will write.
#pragma once

#include <cstdint>
#include <vector>

struct PartRun {
  uint64_t size;   // bytes in each part of the run
  uint64_t count;  // parts in the run
  bool operator==(const PartRun& other) const { return size == other.size && count == other.count; }
};

// The count parts a split writes from a source of sourceSize bytes when each
// is given target bytes while the source lasts (CFileSplitter's plan): full
// parts, then what is left, then empty parts. Neighbours of one size share a
// run; no run is empty, and no parts give no runs.
std::vector<PartRun> PartRuns(uint64_t count, uint64_t target, uint64_t sourceSize);
