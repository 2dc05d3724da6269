// Checks shared by the split engine tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BlockText.h"
#include "CoreRigs.h"

// Part sizes as runs: {{13, 7}, {9, 1}} is seven parts of 13 bytes, then one of 9.
inline std::vector<uint64_t> Sizes(std::initializer_list<std::pair<uint64_t, size_t>> runs) {
  std::vector<uint64_t> sizes;
  for (const auto& run : runs) sizes.insert(sizes.end(), run.second, run.first);
  return sizes;
}

// The offsets the reader should show after each piece, from the part sizes
// alone: each part is read in pieces of 10000 bytes from its start, the last
// one ending at the part's end, and an empty part is never read.
inline std::vector<uint64_t> PieceEnds(const std::vector<uint64_t>& parts) {
  std::vector<uint64_t> ends;
  uint64_t start = 0;
  for (const uint64_t part : parts) {
    const uint64_t end = start + part;
    for (uint64_t offset = start + 10000; offset < end; offset += 10000) ends.push_back(offset);
    if (part != 0) ends.push_back(end);
    start = end;
  }
  return ends;
}

inline std::vector<uint64_t> PushedPositions(const RecordingOwner& window) {
  std::vector<uint64_t> positions;
  for (const RecordingOwner::Controls& pushed : window.pushes) positions.push_back(pushed.position);
  return positions;
}

// Each piece read is shown as the reader shows a block, as the text of its
// bytes from where it starts in the file, and the offset after it. (What text
// a block's bytes make is BlockText's to test.)
inline void ExpectPiecesShown(const SplitRig& rig, const std::vector<uint64_t>& ends) {
  EXPECT_EQ(PushedPositions(rig.window), ends);
  if (rig.window.pushes.size() != ends.size()) return;
  const FileMark mark = MarkOf(rig.bytes.data(), rig.bytes.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    const uint64_t start = i == 0 ? 0 : ends[i - 1];
    const std::string piece = rig.bytes.substr(start, ends[i] - start);
    std::string text;
    MakeBlockText(text, piece.data(), piece.size(), mark, start, ends[i] >= rig.bytes.size());
    EXPECT_TRUE(rig.window.pushes[i].display == text) << "piece " << i << " from " << start;
  }
}

// Full paths of everything in the folder, sorted.
inline std::vector<std::string> Listing(const TempDir& dir) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    paths.push_back(dir.File(entry.path().filename().string()));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// One busy bracket around everything else the run did.
inline void ExpectBusyBracket(const RecordingOwner& window) {
  ASSERT_FALSE(window.events.empty());
  EXPECT_EQ(window.events.front(), "begin busy");
  EXPECT_EQ(window.events.back(), "end busy");
  EXPECT_EQ(window.Count("begin busy"), 1u);
  EXPECT_EQ(window.Count("end busy"), 1u);
}

// After a run that succeeded: the folder holds the source and exactly the
// parts named by the options, of the given sizes, which put together in order
// give the source.
inline void ExpectParts(const SplitRig& rig, const SplitOptions& options,
                        const std::vector<uint64_t>& sizes) {
  // Named here from the naming rule itself, not through OutputName.
  std::vector<std::string> names;
  for (uint64_t k = 1; k <= sizes.size(); ++k) {
    names.push_back(options.mask + std::to_string(k * options.incrementer) + options.extension);
  }
  std::vector<std::string> expected = names;
  expected.push_back(rig.source);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(rig.dir), expected);

  uint64_t offset = 0;
  for (uint64_t k = 1; k <= sizes.size(); ++k) {
    const std::string part = ReadBytes(names[k - 1]);
    EXPECT_EQ(part.size(), sizes[k - 1]) << "part " << k;
    EXPECT_TRUE(part == rig.bytes.substr(std::min<uint64_t>(offset, rig.bytes.size()), part.size()))
        << "part " << k << " is not the source from offset " << offset;
    offset += part.size();
  }
  EXPECT_EQ(offset, rig.bytes.size());
}
