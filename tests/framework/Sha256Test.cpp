/*
 * Checks Sha256 against known digests, against itself when the input is cut into pieces, and
 * against the sha256sum tool. Data goes in through Update, Finish closes the digest, and Hex makes
 * it text to compare. HexOf does all three on a fresh object in a single Update, which makes it
 * the reference for the piecewise test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Sha256.h"
#include "TestFiles.h"

namespace {

std::string HexOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return Sha256::Hex(hash.Finish());
}

const char kEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The standard's own examples: one block, two blocks after padding, many blocks.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* hex;
  };
  // The 448-bit text is 56 bytes; with the 0x80 byte and the 8-byte length it needs 65, so padding
  // spills into a second block.
  const Case cases[] = {
      {"nothing", "", kEmpty},
      {"abc", "abc", kAbc},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HexOf(c.bytes), c.hex);
  }
}

// Pieces that end on, before and after the 64-byte blocks, empty ones among them.
TEST(Sha256Test, PiecesMakeTheDigestOfTheWhole) {
  const std::string bytes = PatternBytes(100000, 9);
  Sha256 hash;
  size_t at = 0;
  // The running ends are 0, 1, 64, 128, 193, 193, 320, 4416 and 4417, so blocks are filled
  // exactly, passed over and left partly full.
  for (size_t piece : {0, 1, 63, 64, 65, 0, 127, 4096, 1}) {
    hash.Update(bytes.data() + at, piece);
    at += piece;
  }
  hash.Update(bytes.data() + at, bytes.size() - at);
  EXPECT_EQ(Sha256::Hex(hash.Finish()), HexOf(bytes));
}

TEST(Sha256Test, FinishStartsTheNextDigest) {
  Sha256 hash;
  hash.Update("ab", 2);
  // The digest is dropped; if "ab" stayed behind, the next one would be of "ababc".
  hash.Finish();
  hash.Update("abc", 3);
  EXPECT_EQ(Sha256::Hex(hash.Finish()), kAbc);
  EXPECT_EQ(Sha256::Hex(hash.Finish()), kEmpty);
}

#ifndef _WIN32
// What sha256sum writes for the same file, the check a user would make.
TEST(Sha256Test, AgreesWithSha256sum) {
  TempDir dir;
  const std::string path = dir.File("data.bin");
  const std::string bytes = PatternBytes(3 * 1024 * 1024 + 17, 5);
  WriteBytes(path, bytes);
  FILE* tool = popen(("sha256sum '" + path + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(tool, nullptr);
  char line[256] = {};
  const bool read = fgets(line, sizeof line, tool) != nullptr;
  // Closed before the skip, so that the stream is released either way.
  const int status = pclose(tool);
  if (!read || status != 0) GTEST_SKIP() << "no sha256sum here";
  EXPECT_EQ(HexOf(bytes), std::string(line).substr(0, 64));
}
#endif

}  // namespace
