// Checks shared by the split engine tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BlockText.h"
#include "CoreRigs.h"
#include "Sha256.h"

// Part sizes as runs: {{13, 7}, {9, 1}} is seven parts of 13 bytes, then one of 9.
inline std::vector<uint64_t> Sizes(std::initializer_list<std::pair<uint64_t, size_t>> runs) {
  std::vector<uint64_t> sizes;
  for (const auto& run : runs) sizes.insert(sizes.end(), run.second, run.first);
  return sizes;
}

// How many bytes the engine reads and writes at a time, and the grid its
// display follows.
constexpr uint64_t kReadPiece = CBlockReader::PieceRun::pieceSize;
constexpr uint64_t kGrid = 10000;

// A block the reader shows, [start, end) of the source.
struct Shown {
  uint64_t start;
  uint64_t end;
  bool operator==(const Shown& other) const { return start == other.start && end == other.end; }
};

inline std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "[" << shown.start << ", " << shown.end << ")";
}

// The blocks the reader should show after each read, from the part sizes
// alone: each part is read in pieces of kReadPiece bytes from its start, the
// last one ending at the part's end, and an empty part is never read. Each
// read shows the piece of its part's grid of kGrid bytes that holds the last
// byte read, up to the read's end.
inline std::vector<Shown> ShownBlocks(const std::vector<uint64_t>& parts) {
  std::vector<Shown> blocks;
  uint64_t start = 0;
  for (const uint64_t part : parts) {
    const uint64_t end = start + part;
    for (uint64_t at = start; at < end;) {
      at = std::min(at + kReadPiece, end);
      blocks.push_back({start + (at - 1 - start) / kGrid * kGrid, at});
    }
    start = end;
  }
  return blocks;
}

inline std::vector<uint64_t> PushedPositions(const RecordingOwner& window) {
  std::vector<uint64_t> positions;
  for (const RecordingOwner::Controls& pushed : window.pushes) positions.push_back(pushed.position);
  return positions;
}

// The text of the source's bytes [start, end) as the reader shows a block
// starting there. (What text a block's bytes make is BlockText's to test.)
inline std::string BlockTextOf(const std::string& source, uint64_t start, uint64_t end) {
  const std::string block = source.substr(start, end - start);
  std::string text;
  MakeBlockText(text, block.data(), block.size(), MarkOf(source.data(), source.size()), start,
                end >= source.size());
  return text;
}

// Each read is pushed as its block's text and the offset after it.
inline void ExpectBlocksShown(const SplitRig& rig, const std::vector<Shown>& blocks) {
  std::vector<uint64_t> ends;
  for (const Shown& block : blocks) ends.push_back(block.end);
  EXPECT_EQ(PushedPositions(rig.window), ends);
  if (rig.window.pushes.size() != blocks.size()) return;
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(rig.window.pushes[i].display ==
                BlockTextOf(rig.bytes, blocks[i].start, blocks[i].end))
        << "push " << i << " should show " << blocks[i];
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

// The SHA-256 of the bytes in lowercase hex, as sha256sum writes it.
inline std::string HashOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return Sha256::Hex(hash.Finish());
}

#ifndef _WIN32
// Whether coreutils' sha256sum -c passes every part the list in folder names.
inline bool Sha256sumAccepts(const std::string& folder, const std::string& list) {
  const std::string check =
      "cd '" + folder + "' && sha256sum --quiet -c '" + list + "' >/dev/null 2>&1";
  return std::system(check.c_str()) == 0;
}
#endif
