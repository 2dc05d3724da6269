// Where parts end at line ends: hand-worked ends on every platform, and on
// POSIX the very parts coreutils' split -C and split -n l/N write from the
// same bytes, from small fixtures up to files of megabytes with lines longer
// than a part and parts longer than split's own buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LineCuts.h"
#include "TestFiles.h"

namespace {

using Kind = LineCuts::Kind;

// A source in memory that counts what is read, and fails the test when a read
// reaches past the end.
class StringSource final : public LineSource {
 public:
  explicit StringSource(std::string bytes) : m_bytes(std::move(bytes)) {}
  uint32_t ReadAt(uint64_t offset, char* buffer, uint32_t count) override {
    EXPECT_LE(offset + count, m_bytes.size()) << "a read past the end";
    if (offset >= m_bytes.size()) return 0;
    const size_t got = std::min<size_t>(count, m_bytes.size() - offset);
    std::memcpy(buffer, m_bytes.data() + offset, got);
    m_read += got;
    return static_cast<uint32_t>(got);
  }
  const std::string& Bytes() const { return m_bytes; }
  uint64_t Read() const { return m_read; }

 private:
  std::string m_bytes;
  uint64_t m_read = 0;
};

std::vector<uint64_t> EndsOf(LineCuts& cuts) {
  std::vector<uint64_t> ends;
  for (uint64_t end = 0; cuts.Next(&end);) ends.push_back(end);
  return ends;
}

struct Case {
  const char* name;
  std::string bytes;
  Kind kind;
  uint64_t value;
  std::vector<uint64_t> ends;
};

const std::vector<Case>& HandCases() {
  static const std::vector<Case> cases = {
      {"lines of LF", "ab\ncd\nef\n", Kind::bounded, 4, {3, 6, 9}},
      {"lines of CRLF", "ab\r\ncd\r\n", Kind::bounded, 5, {4, 8}},
      {"CRLF cut between CR and LF", "ab\r\ncd\r\n", Kind::bounded, 3, {3, 4, 7, 8}},
      {"a line longer than a part", "abcdefghij\nxy\n", Kind::bounded, 4, {4, 8, 11, 14}},
      {"no final line feed", "ab\ncd", Kind::bounded, 3, {3, 5}},
      // With exactly the maximum left, the part still ends at a line end.
      {"exactly a part left", "abc\nabcde", Kind::bounded, 9, {4, 9}},
      {"less than a part left", "abc\nabcde", Kind::bounded, 10, {9}},
      {"one line", "hello\n", Kind::bounded, 6, {6}},
      {"one line, bigger part", "hello\n", Kind::bounded, 100, {6}},
      {"lines of exactly a part", "abc\ndef\nghi\n", Kind::bounded, 4, {4, 8, 12}},
      {"parts of one byte", "a\n\nb", Kind::bounded, 1, {1, 2, 3, 4}},
      {"largest part split takes",
       "ab\ncd",
       Kind::bounded,
       uint64_t{std::numeric_limits<int64_t>::max()},
       {5}},
      {"largest part of all", "ab\ncd", Kind::bounded, std::numeric_limits<uint64_t>::max(), {5}},
      {"empty, bounded", "", Kind::bounded, 5, {}},
      {"chunks of LF lines", "ab\ncd\nef\n", Kind::chunks, 3, {3, 6, 9}},
      {"chunks of CRLF lines", "a\r\nbb\r\nc\r\n", Kind::chunks, 3, {3, 7, 10}},
      {"a line over two shares", "abcdefgh\nx\ny\n", Kind::chunks, 4, {9, 9, 9, 13}},
      {"more chunks than lines", "a\nb\n", Kind::chunks, 4, {2, 2, 4, 4}},
      {"the last share takes the odd bytes", "abc\nd\ne", Kind::chunks, 2, {4, 7}},
      {"chunks, no final line feed", "ab\ncdef", Kind::chunks, 2, {3, 7}},
      {"one chunk", "ab\ncd", Kind::chunks, 1, {5}},
      {"more chunks than bytes", "a\nb", Kind::chunks, 5, {2, 2, 3, 3, 3}},
      {"more chunks than bytes, two feeds", "ab\n\n", Kind::chunks, 6, {3, 3, 3, 4, 4, 4}},
      {"empty, chunks", "", Kind::chunks, 3, {0, 0, 0}},
  };
  return cases;
}

TEST(LineCuts, EndsWhereTheLinesEnd) {
  for (const Case& c : HandCases()) {
    SCOPED_TRACE(c.name);
    StringSource source(c.bytes);
    LineCuts cuts(source, c.bytes.size(), c.kind, c.value);
    EXPECT_EQ(EndsOf(cuts), c.ends);
    uint64_t end = 99;
    EXPECT_FALSE(cuts.Next(&end)) << "more parts once all were given";
    cuts.Restart();
    EXPECT_EQ(EndsOf(cuts), c.ends) << "after a restart";
  }
}

TEST(LineCuts, RestartMidwayBeginsAgain) {
  StringSource source("ab\ncd\nef\ngh\n");
  for (const Kind kind : {Kind::bounded, Kind::chunks}) {
    LineCuts cuts(source, 12, kind, 4);
    uint64_t end = 0;
    ASSERT_TRUE(cuts.Next(&end));
    ASSERT_TRUE(cuts.Next(&end));
    cuts.Restart();
    EXPECT_EQ(EndsOf(cuts), (std::vector<uint64_t>{3, 6, 9, 12}));
  }
}

// 64 MiB of short lines, made as they are read: line feeds fall where a
// hash of the offset says, one byte in 50 or so, and no line is longer
// than 200 bytes.
class LazyLines final : public LineSource {
 public:
  static constexpr uint64_t kSize = uint64_t{64} << 20;
  static bool IsFeed(uint64_t offset) {
    uint64_t x = offset * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return x * 0xBF58476D1CE4E5B9ull >> 58 == 0 || offset % 200 == 199;
  }
  uint32_t ReadAt(uint64_t offset, char* buffer, uint32_t count) override {
    EXPECT_LE(offset + count, kSize) << "a read past the end";
    const uint64_t got = offset >= kSize ? 0 : std::min<uint64_t>(count, kSize - offset);
    for (uint64_t i = 0; i < got; ++i) buffer[i] = IsFeed(offset + i) ? '\n' : 'x';
    m_read += got;
    return static_cast<uint32_t>(got);
  }
  uint64_t Read() const { return m_read; }

 private:
  uint64_t m_read = 0;
};

TEST(LineCuts, ReadsOnlyNearTheEndsOfParts) {
  constexpr uint64_t part = uint64_t{1} << 20;
  {
    LazyLines source;
    LineCuts cuts(source, LazyLines::kSize, Kind::bounded, part);
    uint64_t start = 0;
    uint64_t count = 0;
    for (uint64_t end = 0; cuts.Next(&end); start = end) {
      ++count;
      ASSERT_LE(end - start, part);
      if (end == LazyLines::kSize) break;
      ASSERT_TRUE(LazyLines::IsFeed(end - 1)) << "part " << count << " ends mid-line";
      for (uint64_t i = end; i < start + part; ++i) {
        ASSERT_FALSE(LazyLines::IsFeed(i)) << "part " << count << " ends before a later line";
      }
    }
    EXPECT_EQ(count, 65u);  // 64 parts just short of 1 MiB, and the rest
    EXPECT_LT(source.Read(), LazyLines::kSize / 8);
  }
  {
    LazyLines source;
    LineCuts cuts(source, LazyLines::kSize, Kind::chunks, 64);
    std::vector<uint64_t> ends;
    for (uint64_t end = 0; cuts.Next(&end);) ends.push_back(end);
    ASSERT_EQ(ends.size(), 64u);
    EXPECT_EQ(ends.back(), LazyLines::kSize);
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
      ASSERT_TRUE(LazyLines::IsFeed(ends[k] - 1));
      for (uint64_t i = (k + 1) * part - 1; i < ends[k] - 1; ++i)
        ASSERT_FALSE(LazyLines::IsFeed(i));
    }
    EXPECT_LT(source.Read(), LazyLines::kSize / 8);
  }
}

// Lines of megabytes: the line feed, or the lack of one, is found many reads
// away from where the search starts, backwards and forwards.
TEST(LineCuts, FindsALineEndManyReadsAway) {
  std::string bytes(3 << 20, 'x');
  bytes[100] = '\n';
  bytes.back() = '\n';
  StringSource source(bytes);
  LineCuts bounded(source, bytes.size(), Kind::bounded, 2 << 20);
  EXPECT_EQ(EndsOf(bounded), (std::vector<uint64_t>{101, 101 + (2 << 20), 3 << 20}));
  LineCuts chunks(source, bytes.size(), Kind::chunks, 2);
  EXPECT_EQ(EndsOf(chunks), (std::vector<uint64_t>{3 << 20, 3 << 20}));
}

#ifndef _WIN32

const char* const kSplit = "/usr/bin/split";

// The parts split writes of path, in order, into a fresh folder under dir.
std::vector<std::string> PartsBySplit(const TempDir& dir, const std::string& path,
                                      const std::string& args) {
  static int run = 0;
  const std::string folder = dir.File("out" + std::to_string(++run));
  MakeFolders(folder);
  const std::string command =
      std::string(kSplit) + " -a 8 " + args + " '" + path + "' '" + folder + PathSeparator() + "p'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> parts;
  for (const std::string& name : NamesIn(folder)) {
    parts.push_back(ReadBytes(folder + PathSeparator() + name));
  }
  return parts;
}

// Our cuts of bytes against split's parts of the same bytes: as many, and
// each part the bytes between two of our ends.
void ExpectSameAsSplit(const TempDir& dir, const std::string& bytes, Kind kind, uint64_t value) {
  const std::string path = dir.File("source");
  WriteBytes(path, bytes);
  const std::string args = (kind == Kind::bounded ? "-C " : "-n l/") + std::to_string(value);
  SCOPED_TRACE("split " + args + " of " + std::to_string(bytes.size()) + " bytes");
  const std::vector<std::string> theirs = PartsBySplit(dir, path, args);
  StringSource source(bytes);
  LineCuts cuts(source, bytes.size(), kind, value);
  const std::vector<uint64_t> ends = EndsOf(cuts);
  ASSERT_EQ(ends.size(), theirs.size());
  uint64_t start = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    ASSERT_LE(start, ends[i]);
    ASSERT_EQ(bytes.substr(start, ends[i] - start), theirs[i]) << "part " << i + 1;
    start = ends[i];
  }
}

bool HaveSplit() {
  return std::system((std::string(kSplit) + " --version >/dev/null 2>&1").c_str()) == 0;
}

TEST(LineCutsAgainstSplit, HandCasesAreSplitsParts) {
  if (!HaveSplit()) GTEST_SKIP() << "no coreutils split";
  TempDir dir;
  for (const Case& c : HandCases()) {
    // split takes no size past the largest signed 64-bit number.
    if (c.value > uint64_t{std::numeric_limits<int64_t>::max()}) continue;
    SCOPED_TRACE(c.name);
    ExpectSameAsSplit(dir, c.bytes, c.kind, c.value);
  }
}

// About 2 MB of lines mostly short, some of thousands of bytes and a few of
// hundreds of thousands, with CRLF now and then and no feed at the end.
std::string RandomLines(uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < 2'000'000) {
    const uint32_t kind = random() % 1000;
    const size_t length = kind < 2     ? 150'000 + random() % 250'000
                          : kind < 150 ? 80 + random() % 3000
                                       : random() % 80;
    bytes.append(length, static_cast<char>('a' + random() % 26));
    bytes += random() % 10 == 0 ? "\r\n" : "\n";
  }
  return bytes + "and no feed at the end";
}

TEST(LineCutsAgainstSplit, RandomLinesAreSplitsParts) {
  if (!HaveSplit()) GTEST_SKIP() << "no coreutils split";
  TempDir dir;
  const std::string bytes = RandomLines(20250611);
  for (const uint64_t most : {1000u, 4096u, 65536u, 131073u, 200000u, 300001u, 1u << 20}) {
    ExpectSameAsSplit(dir, bytes, Kind::bounded, most);
  }
  // 5000 parts: more than there are lines, so many are empty.
  for (const uint64_t count : {1u, 2u, 3u, 7u, 64u, 1000u, 5000u}) {
    ExpectSameAsSplit(dir, bytes, Kind::chunks, count);
  }
}

#endif

}  // namespace
