// The split's checksums worked out beside the copy: from the pieces handed
// over, and, once the backlog is full, from the part's file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CFile.h"
#include "CFileException.h"
#include "PartHasher.h"
#include "Sha256.h"
#include "TestFiles.h"

namespace {

std::string HexOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return Sha256::Hex(hash.Finish());
}

// Each part is written to its file and fed in pieces as the split does. With
// a backlog of one byte, a part's first byte is handed over and the rest of
// it read back from its file; with the usual backlog every piece is handed
// over.
TEST(PartHasher, DigestsMatchThePartsWhetherFedOrReadBack) {
  for (const uint64_t backlog : {uint64_t{1}, PartHasher::defaultBacklog}) {
    SCOPED_TRACE("a backlog of " + std::to_string(backlog));
    TempDir dir;
    const std::vector<size_t> sizes = {100, 0, 3 * 262144 + 17, 1, 262144, 5 * 262144};
    std::vector<std::string> parts;
    PartHasher hasher(sizes.size(), backlog);
    for (size_t k = 0; k < sizes.size(); ++k) {
      parts.push_back(PatternBytes(sizes[k], static_cast<uint32_t>(k + 1)));
      const std::string& part = parts.back();
      const std::string path = dir.File("part" + std::to_string(k));
      WriteBytes(path, part);
      hasher.StartPart(path);
      if (part.empty()) continue;
      hasher.Feed(part.data(), 1);
      for (size_t at = 1; at < part.size(); at += 262144) {
        hasher.Feed(part.data() + at,
                    static_cast<uint32_t>(std::min<size_t>(262144, part.size() - at)));
      }
    }
    ASSERT_TRUE(hasher.Finish([] { return true; }));
    ASSERT_EQ(hasher.Digests().size(), sizes.size());
    for (size_t k = 0; k < sizes.size(); ++k) {
      EXPECT_EQ(Sha256::Hex(hasher.Digests()[k]), HexOf(parts[k])) << "part " << k;
    }
  }
}

// The join's way: every part written to one file that the writer holds, and
// read back from there through the writer's own second handle.
TEST(PartHasher, ReadsBackFromTheWritersFile) {
  for (const uint64_t backlog : {uint64_t{1}, PartHasher::defaultBacklog}) {
    SCOPED_TRACE("a backlog of " + std::to_string(backlog));
    TempDir dir;
    const std::vector<size_t> sizes = {3 * 262144 + 17, 0, 5, 2 * 262144};
    std::vector<std::string> parts;
    CFile output;
    ASSERT_TRUE(output.Open(dir.File("joined").c_str(),
                            CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    {
      PartHasher hasher(sizes.size(), backlog);
      hasher.ReadBackFrom(output);
      for (size_t k = 0; k < sizes.size(); ++k) {
        parts.push_back(PatternBytes(sizes[k], static_cast<uint32_t>(k + 20)));
        const std::string& part = parts.back();
        hasher.StartPart(dir.File("part" + std::to_string(k)));
        for (size_t at = 0; at < part.size(); at += 262144) {
          const uint32_t count = static_cast<uint32_t>(std::min<size_t>(262144, part.size() - at));
          output.Write(part.data() + at, count);
          hasher.Feed(part.data() + at, count);
        }
      }
      ASSERT_TRUE(hasher.Finish([] { return true; }));
      for (size_t k = 0; k < sizes.size(); ++k) {
        EXPECT_EQ(Sha256::Hex(hasher.Digests()[k]), HexOf(parts[k])) << "part " << k;
        Sha256::Digest digest;
        ASSERT_TRUE(hasher.DigestOf(k, &digest));
        EXPECT_EQ(digest, hasher.Digests()[k]);
      }
    }
    output.Close();
  }
}

// A part whose file is gone before it is read back is a file error, thrown
// by Finish; a stop asked for instead ends the wait at once.
TEST(PartHasher, APartThatCannotBeReadBackIsAnErrorAndAStopEndsTheWait) {
  TempDir dir;
  const std::string bytes = PatternBytes(4 * 262144, 9);
  {
    PartHasher hasher(1, 1);
    hasher.StartPart(dir.File("missing"));
    for (size_t at = 0; at < bytes.size(); at += 262144) hasher.Feed(bytes.data() + at, 262144);
    EXPECT_THROW(hasher.Finish([] { return true; }), CFileException);
  }
  {
    PartHasher hasher(1, 1);
    hasher.StartPart(dir.File("missing"));
    hasher.Feed(bytes.data(), 262144);
    EXPECT_FALSE(hasher.Finish([] { return false; }));
  }
}

}  // namespace
