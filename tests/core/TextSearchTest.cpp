// The byte search on its own: in memory, and through a file read in large pieces.
#include <gtest/gtest.h>

#include <string>

#include "CFile.h"
#include "CoreRigs.h"
#include "TextSearch.h"

namespace {

constexpr size_t npos = TextSearch::npos;

std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

struct MemoryCase {
  const char* what;
  std::string text;
  bool matchCase;
  std::string data;
  size_t found;
};

const MemoryCase kMemoryCases[] = {
    {"at the start", "abc", true, "abcxyz", 0},
    {"at the very end", "xyz", true, "abcxyz", 3},
    {"the whole data", "abcxyz", true, "abcxyz", 0},
    {"one byte", "z", true, "abcxyz", 5},
    {"the first of two", "ab", true, "xabyab", 1},
    {"a candidate that fails, then one that holds", "aab", true, "aaab", 1},
    {"runs of one byte", "aaaa", true, "aaabaaaa", 4},
    {"the text longer than the data", "abcd", true, "abc", npos},
    {"not there", "abd", true, "abcabc", npos},
    {"empty text", "", true, "abc", npos},
    {"empty data", "a", true, "", npos},
    // Case: either case of ASCII letters unless it must match.
    {"either case", "HeLLo", false, "say hEllO", 4},
    {"case must match", "Hello", true, "hello Hello", 6},
    {"case must match, absent", "HELLO", true, "hello Hello", npos},
    {"a letter's case at both ends", "aZ", false, "xAzx", 1},
    // Bytes one bit 5 apart that are not letters stay apart.
    {"@ is not `", "@", false, "`", npos},
    {"[ is not {", "a[", false, "A{", npos},
    {"^ is not ~", "^", false, "~^", 1},
    {"letters above 0x7F are not folded", "\xC1", false, "\xE1\xC1", 1},
    {"nor the other way", "\xE1", false, "\xC1", npos},
    {"digits exactly", "1a", false, "!A1A", 2},
    // Zero and 0xFF bytes, in the text and in the data.
    {"a zero byte in the text", Bytes("a\0b", 3), true, Bytes("a\0ca\0b", 6), 3},
    {"a zero byte alone", Bytes("\0", 1), false, Bytes("ab\0", 3), 2},
    {"0xFF bytes", "\xFF\xFF", true, "\xFF.\xFF\xFF", 2},
    {"0xFF is not 0xDF", "\xFF", false, "\xDF", npos},
    {"a zero in the data is no end", "b", true, Bytes("a\0b", 3), 2},
};

TEST(TextSearch, FindsTheFirstMatchInMemory) {
  for (const MemoryCase& c : kMemoryCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextSearch(c.text, c.matchCase).FindIn(c.data.data(), c.data.size()), c.found);
  }
}

// Every place in a longer stretch, so that matches fall on each lane and each
// edge of the wide compares and in the bytewise tail after them.
TEST(TextSearch, FindsAMatchAtEveryPlaceOfALongerStretch) {
  for (const std::string text : {"q", "qz", "Qzq", "q01234567890123Z", "q0123456789012345678Z"}) {
    for (bool matchCase : {true, false}) {
      for (size_t size : {text.size(), size_t{31}, size_t{32}, size_t{47}, size_t{100}}) {
        for (size_t at = 0; at + text.size() <= size; ++at) {
          std::string data(size, '.');
          data.replace(at, text.size(), text);
          SCOPED_TRACE(text + " at " + std::to_string(at) + " of " + std::to_string(size));
          EXPECT_EQ(TextSearch(text, matchCase).FindIn(data.data(), data.size()), at);
          // One byte off at the end: nowhere, though the first byte is everywhere.
          std::string nearly = data;
          nearly[at + text.size() - 1] = '#';
          EXPECT_EQ(TextSearch(text, matchCase).FindIn(nearly.data(), nearly.size()), npos);
        }
      }
    }
  }
}

class TextSearchInFile : public ::testing::Test {
 protected:
  // A file of dots of the given size with text at the given offsets.
  void Make(uint64_t size, const std::vector<std::pair<uint64_t, std::string>>& placed) {
    std::string bytes(size, '.');
    for (const auto& [at, text] : placed) bytes.replace(at, text.size(), text);
    path = dir.File("haystack.bin");
    WriteBytes(path, bytes);
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  }
  uint64_t Find(const std::string& text, uint64_t from, bool matchCase = true) {
    return TextSearch(text, matchCase).FindInFile(file, from);
  }

  TempDir dir;
  std::string path;
  CFile file;
};

constexpr uint64_t kRead = TextSearch::readSize;
constexpr uint64_t kNone = TextSearch::notFound;

TEST_F(TextSearchInFile, FindsMatchesAcrossAndAroundTheBoundariesOfItsReads) {
  const uint64_t size = 3 * kRead + 100;
  Make(size, {{5, "start"},
              {kRead - 3, "straddle"},       // three bytes in the first read
              {2 * kRead, "second"},         // the first byte of the third read
              {3 * kRead - 1, "LateMatch"},  // all but the first byte in the last read
              {size - 4, "tail"}});          // the file's last bytes
  struct Case {
    const char* text;
    uint64_t from;
    uint64_t found;
  };
  const Case cases[] = {
      {"start", 0, 5},
      {"start", 5, 5},
      {"start", 6, kNone},
      {"straddle", 0, kRead - 3},
      {"straddle", kRead - 3, kRead - 3},
      {"second", 0, 2 * kRead},
      {"LateMatch", 0, 3 * kRead - 1},
      {"tail", 0, size - 4},
      {"tail", size - 4, size - 4},
      {"tail", size - 3, kNone},
      {"nowhere", 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    EXPECT_EQ(Find(c.text, c.from), c.found);
  }
  EXPECT_EQ(Find("latematch", 0, false), 3 * kRead - 1);
  EXPECT_EQ(Find("latematch", 0, true), kNone);
}

TEST_F(TextSearchInFile, ATextLongerThanTheFileOrAnEmptyFileFindsNothing) {
  Make(3, {{0, "abc"}});
  EXPECT_EQ(Find("abcd", 0), kNone);
  EXPECT_EQ(Find("abc", 0), 0u);
  file.Close();
  WriteBytes(path, "");
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  EXPECT_EQ(Find("a", 0), kNone);
}

}  // namespace
