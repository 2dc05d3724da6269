// The background line count against a plain model of the same file: the line
// feeds, the lines, the line of an offset and the start of a line, on random
// files of every line ending, in bytes and in UTF-16 of either order; and
// against wc -l natively. Then growth, a restart, a stop, and a file that is
// not the one given.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CFile.h"
#include "LineCounter.h"
#include "TestFiles.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The model: where the line feeds are, unit by unit from offset 0.
struct Model {
  std::vector<uint64_t> lineFeeds;  // the offset of each line feed's first byte
  uint64_t size = 0;
  size_t width = 1;

  Model(const std::string& bytes, LineUnits units) : size(bytes.size()) {
    width = units == LineUnits::bytes ? 1 : 2;
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
      const bool lineFeed = units == LineUnits::bytes ? bytes[i] == '\n'
                            : units == LineUnits::utf16le
                                ? bytes[i] == '\n' && bytes[i + 1] == '\0'
                                : bytes[i] == '\0' && bytes[i + 1] == '\n';
      if (lineFeed) lineFeeds.push_back(i);
    }
  }
  uint64_t Lines() const {
    const bool endsWithOne = !lineFeeds.empty() && lineFeeds.back() + width == size;
    return lineFeeds.size() + (size > 0 && !endsWithOne ? 1 : 0);
  }
  uint64_t LineOf(uint64_t offset) const {
    uint64_t line = 1;
    for (const uint64_t at : lineFeeds) line += at + width <= offset;
    return line;
  }
  uint64_t StartOf(uint64_t line) const { return line == 1 ? 0 : lineFeeds[line - 2] + width; }
};

// Until the count is no longer under way; a stuck count fails the test
// instead of holding it (the wait is long: a guard, not a timing).
LineCounter::Snapshot WaitForEnd(const LineCounter& counter) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  LineCounter::Snapshot snapshot = counter.GetSnapshot();
  while (snapshot.state == LineCounter::State::counting &&
         std::chrono::steady_clock::now() < until) {
    snapshot = counter.WaitWhileCounting(200);
  }
  EXPECT_NE(snapshot.state, LineCounter::State::counting) << "the count did not end";
  return snapshot;
}

CFile::Identity IdentityAt(const std::string& path) {
  CFile::Identity identity;
  EXPECT_TRUE(CFile::IdentityOf(PathAsOpened(path).c_str(), &identity)) << path;
  return identity;
}

struct CountRig {
  TempDir dir;
  LineCounter counter;
  std::string path = dir.File("lines.txt");

  LineCounter::Snapshot Count(const std::string& bytes, LineUnits units) {
    WriteBytes(path, bytes);
    counter.Start(PathAsOpened(path).c_str(), IdentityAt(path), bytes.size(), units);
    return WaitForEnd(counter);
  }
};

// The counter agrees with the model on the totals, on the line of the given
// offsets (and of the end) and on the start of the given lines, and says no
// to the line after the last.
void ExpectAsModel(const LineCounter& counter, const Model& model,
                   const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& lines) {
  const LineCounter::Snapshot snapshot = counter.GetSnapshot();
  ASSERT_EQ(snapshot.state, LineCounter::State::done);
  EXPECT_EQ(snapshot.counted, model.size);
  EXPECT_EQ(snapshot.size, model.size);
  EXPECT_EQ(snapshot.lineFeeds, model.lineFeeds.size());
  EXPECT_EQ(snapshot.lines, model.Lines());
  for (const uint64_t offset : offsets) {
    uint64_t line = 0;
    ASSERT_TRUE(counter.LineOf(offset, &line)) << "offset " << offset;
    ASSERT_EQ(line, model.LineOf(offset)) << "offset " << offset;
  }
  uint64_t end = 99;
  ASSERT_TRUE(counter.LineOf(model.size, &end));
  EXPECT_EQ(end, model.Lines()) << "the end of the file is on its last line";
  for (const uint64_t line : lines) {
    uint64_t start = 0;
    ASSERT_TRUE(counter.StartOfLine(line, &start)) << "line " << line;
    ASSERT_EQ(start, model.StartOf(line)) << "line " << line;
  }
  uint64_t past = 0;
  EXPECT_EQ(counter.StartOfLine(model.Lines() + 1, &past), model.Lines() == 0)
      << "only line 1 of an empty file has a start";
}

std::vector<uint64_t> Every(uint64_t count, uint64_t first = 0) {
  std::vector<uint64_t> all;
  for (uint64_t i = first; i < count; ++i) all.push_back(i);
  return all;
}

// For a large file: the edges of every checkpoint, both sides of every line
// feed near them, the first and last few, and a seeded sample.
void SampleLarge(const Model& model, std::vector<uint64_t>* offsets, std::vector<uint64_t>* lines) {
  std::mt19937_64 random(model.size);
  for (uint64_t edge = 0; edge <= model.size + kMiB; edge += kMiB) {
    for (uint64_t near = edge < 3 ? 0 : edge - 3; near <= edge + 3; ++near) {
      if (near < model.size) offsets->push_back(near);
    }
  }
  for (int i = 0; i < 300 && model.size > 0; ++i) offsets->push_back(random() % model.size);
  const uint64_t total = model.Lines();
  for (uint64_t line = 1; line <= total; ++line) {
    const uint64_t start = model.StartOf(line);
    const bool nearEdge = start % kMiB < 4 || start % kMiB > kMiB - 4;
    if (nearEdge || line <= 3 || line + 3 > total || random() % 500 == 0) lines->push_back(line);
  }
}

// Lines of random length (0 to maxLength bytes) ended by ending, a last one
// without it when unended; the text has no byte of the ending in it.
std::string RandomLines(size_t size, const std::string& ending, size_t maxLength, uint32_t seed,
                        bool unended = false) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    const size_t length = random() % (maxLength + 1);
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>('a' + random() % 26);
    bytes += ending;
  }
  bytes.resize(size);
  if (unended) {
    bytes.back() = 'z';
  } else if (!ending.empty()) {
    bytes.replace(bytes.size() - ending.size(), ending.size(), ending);
  }
  return bytes;
}

// UTF-16 text: random units, a quarter of them line feeds, among them the
// units that hold the byte 0x0A in the other half (0x0A0A, 0x0A00 and 0x0A41),
// so that a line feed found at the wrong half or the wrong alignment shows.
std::string RandomUnits(size_t units, LineUnits order, bool mark, uint32_t seed, bool oddByte) {
  std::mt19937 random(seed);
  const uint16_t kinds[] = {0x000A, 0x0A0A, 0x0A00, 0x0A41, 0x0041, 0x4E2D, 0x000D};
  std::string bytes;
  const auto put = [&bytes, order](uint16_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += order == LineUnits::utf16le ? std::string{low, high} : std::string{high, low};
  };
  if (mark) put(0xFEFF);
  for (size_t i = 0; i < units; ++i) {
    const uint32_t pick = random() % 12;
    put(pick < 3 ? 0x000A : kinds[pick % 7]);
  }
  if (oddByte) bytes += '\n';  // half a unit: no line feed
  return bytes;
}

struct FileCase {
  const char* name;
  std::string bytes;
  LineUnits units;
};

TEST(LineFeedScan, CountsAndFindsAsAPlainLoopAtEveryAlignment) {
  std::mt19937 random(7);
  std::string bytes(700, 'a');
  for (char& byte : bytes) {
    const uint32_t pick = random() % 6;
    byte = pick == 0 ? '\n' : pick == 1 ? '\0' : pick == 2 ? '\x8a' : 'a';
  }
  for (const LineUnits units : {LineUnits::bytes, LineUnits::utf16le, LineUnits::utf16be}) {
    const size_t width = units == LineUnits::bytes ? 1 : 2;
    for (size_t start = 0; start < 32; start += width) {
      for (const size_t count : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17},
                                 size_t{63}, size_t{333}, bytes.size() - start}) {
        const Model model(bytes.substr(start, count), units);
        const char* data = bytes.data() + start;
        ASSERT_EQ(CountLineFeeds(data, count, units), model.lineFeeds.size())
            << "start " << start << ", count " << count;
        for (uint64_t n = 1; n <= model.lineFeeds.size() + 1; ++n) {
          const size_t expected =
              n <= model.lineFeeds.size() ? model.lineFeeds[n - 1] + width : SIZE_MAX;
          ASSERT_EQ(AfterLineFeed(data, count, n, units), expected)
              << "start " << start << ", count " << count << ", line feed " << n;
        }
      }
    }
  }
}

TEST(LineFeedScan, CountsRunsOfLineFeedsPastItsLaneCounters) {
  // Lanes count a few hundred (bytes) or some thousands (units) before they
  // are summed: runs longer than that must not wrap.
  const std::string feeds(100000, '\n');
  EXPECT_EQ(CountLineFeeds(feeds.data(), feeds.size(), LineUnits::bytes), 100000u);
  std::string units;
  for (int i = 0; i < 600000; ++i) units += std::string("\n\0", 2);
  EXPECT_EQ(CountLineFeeds(units.data(), units.size(), LineUnits::utf16le), 600000u);
  EXPECT_EQ(CountLineFeeds(units.data() + 1, units.size() - 1, LineUnits::utf16be), 599999u);
  EXPECT_EQ(AfterLineFeed(units.data(), units.size(), 600000, LineUnits::utf16le), units.size());
}

TEST(LineCounter, GivesTheLineOfEveryOffsetAndTheStartOfEveryLine) {
  CountRig rig;
  // Lines 1-4 start at 0, 3, 6 and 7; the last has no line feed.
  const auto snapshot = rig.Count("ab\ncd\n\nx", LineUnits::bytes);
  EXPECT_EQ(snapshot.lines, 4u);
  const uint64_t lineOf[] = {1, 1, 1, 2, 2, 2, 3, 4, 4};  // offsets 0-7 and the end
  for (uint64_t offset = 0; offset < 9; ++offset) {
    uint64_t line = 0;
    ASSERT_TRUE(rig.counter.LineOf(offset, &line));
    EXPECT_EQ(line, lineOf[offset]) << "offset " << offset;
  }
  const uint64_t startOf[] = {0, 3, 6, 7};
  for (uint64_t line = 1; line <= 4; ++line) {
    uint64_t start = 99;
    ASSERT_TRUE(rig.counter.StartOfLine(line, &start));
    EXPECT_EQ(start, startOf[line - 1]) << "line " << line;
  }
  uint64_t none = 0;
  EXPECT_FALSE(rig.counter.StartOfLine(5, &none));
  EXPECT_FALSE(rig.counter.StartOfLine(0, &none));

  // Ended by a line feed, the file has no line after it.
  rig.Count("ab\ncd\n", LineUnits::bytes);
  EXPECT_EQ(rig.counter.GetSnapshot().lines, 2u);
  EXPECT_FALSE(rig.counter.StartOfLine(3, &none));
  uint64_t end = 0;
  ASSERT_TRUE(rig.counter.LineOf(6, &end));
  EXPECT_EQ(end, 2u);
}

TEST(LineCounter, AgreesWithTheModelOnSmallFiles) {
  const std::vector<FileCase> cases = {
      {"empty", "", LineUnits::bytes},
      {"one byte", "x", LineUnits::bytes},
      {"one line feed", "\n", LineUnits::bytes},
      {"LF", RandomLines(5000, "\n", 30, 1), LineUnits::bytes},
      {"CRLF", RandomLines(5000, "\r\n", 30, 2), LineUnits::bytes},
      {"CR only", RandomLines(5000, "\r", 30, 3), LineUnits::bytes},
      {"no final line feed", RandomLines(5000, "\n", 30, 4, true), LineUnits::bytes},
      {"line feeds only", std::string(300, '\n'), LineUnits::bytes},
      {"UTF-16 LE", RandomUnits(2000, LineUnits::utf16le, false, 5, false), LineUnits::utf16le},
      {"UTF-16 LE, mark", RandomUnits(2000, LineUnits::utf16le, true, 6, false),
       LineUnits::utf16le},
      {"UTF-16 BE", RandomUnits(2000, LineUnits::utf16be, false, 7, true), LineUnits::utf16be},
      {"UTF-16 BE, mark", RandomUnits(2000, LineUnits::utf16be, true, 8, false),
       LineUnits::utf16be},
      {"UTF-16, one byte", "\n", LineUnits::utf16le},
      {"UTF-16 LE, odd end", RandomUnits(1000, LineUnits::utf16le, true, 9, true),
       LineUnits::utf16le},
  };
  CountRig rig;
  for (const FileCase& file : cases) {
    SCOPED_TRACE(file.name);
    rig.Count(file.bytes, file.units);
    const Model model(file.bytes, file.units);
    ExpectAsModel(rig.counter, model, Every(model.size), Every(model.Lines() + 1, 1));
  }
}

TEST(LineCounter, AgreesWithTheModelAcrossCheckpoints) {
  // Line feeds just before, at and after every MiB: each checkpoint's edge.
  std::string edges(3 * kMiB + 5, 'a');
  for (uint64_t at : {kMiB - 1, kMiB, kMiB + 1, 2 * kMiB - 1, 2 * kMiB + 1, 3 * kMiB}) {
    edges[at] = '\n';
  }
  std::string unitEdges = RandomUnits(3 * kMiB / 2 + 7, LineUnits::utf16be, true, 10, false);
  for (uint64_t at : {kMiB - 2, kMiB, 2 * kMiB + 2})
    unitEdges.replace(at, 2, std::string("\0\n", 2));
  unitEdges.replace(2 * kMiB - 3, 2, std::string("\0\n", 2));  // at an odd offset: no line feed
  const std::vector<FileCase> cases = {
      {"edges", edges, LineUnits::bytes},
      {"exactly 1 MiB, ended", RandomLines(kMiB, "\n", 60, 11), LineUnits::bytes},
      {"1 MiB + 1, unended", RandomLines(kMiB + 1, "\n", 60, 12, true), LineUnits::bytes},
      {"CRLF, short lines", RandomLines(4 * kMiB + 77, "\r\n", 20, 13), LineUnits::bytes},
      {"long lines", RandomLines(3 * kMiB, "\n", 700000, 14, true), LineUnits::bytes},
      {"UTF-16 BE edges", unitEdges, LineUnits::utf16be},
      {"UTF-16 LE", RandomUnits(3 * kMiB / 2, LineUnits::utf16le, false, 15, true),
       LineUnits::utf16le},
  };
  CountRig rig;
  for (const FileCase& file : cases) {
    SCOPED_TRACE(file.name);
    rig.Count(file.bytes, file.units);
    const Model model(file.bytes, file.units);
    std::vector<uint64_t> offsets;
    std::vector<uint64_t> lines;
    SampleLarge(model, &offsets, &lines);
    ExpectAsModel(rig.counter, model, offsets, lines);
  }
}

#ifndef _WIN32
uint64_t WcLines(const std::string& path) {
  const std::string command = "wc -l < '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return UINT64_MAX;
  unsigned long long lines = UINT64_MAX;
  if (fscanf(pipe, "%llu", &lines) != 1) lines = UINT64_MAX;
  pclose(pipe);
  return lines;
}

TEST(LineCounter, CountsTheLineFeedsWcCounts) {
  struct WcCase {
    const char* name;
    std::string bytes;
    uint64_t lastLine;  // the line wc -l leaves out: one without a line feed
  };
  const std::vector<WcCase> cases = {
      {"LF", RandomLines(2 * kMiB + 3, "\n", 80, 21), 0},
      {"CRLF", RandomLines(kMiB + 9, "\r\n", 80, 22), 0},
      {"last line unended", RandomLines(2 * kMiB + 1, "\n", 80, 23, true), 1},
      {"binary", PatternBytes(kMiB + 100, 24), 1},
  };
  CountRig rig;
  for (const WcCase& file : cases) {
    SCOPED_TRACE(file.name);
    const auto snapshot = rig.Count(file.bytes, LineUnits::bytes);
    const uint64_t wc = WcLines(rig.path);
    EXPECT_EQ(snapshot.lineFeeds, wc);
    EXPECT_EQ(snapshot.lines, wc + file.lastLine);
  }
}
#endif

TEST(LineCounter, CountsOnWhenTheFileGrows) {
  CountRig rig;
  const std::string bytes = RandomLines(3 * kMiB, "\n", 50, 31, true);
  const uint64_t first = kMiB + kMiB / 3;
  rig.Count(bytes.substr(0, first), LineUnits::bytes);
  uint64_t none = 0;
  EXPECT_FALSE(rig.counter.LineOf(first + 10, &none)) << "past the end of the count";

  // Twice: once at a checkpoint's edge, once past it.
  for (const uint64_t size : {2 * kMiB, bytes.size()}) {
    WriteBytesAt(rig.path, first, bytes.substr(first, size - first));
    rig.counter.Grow(size);
    WaitForEnd(rig.counter);
    const Model model(bytes.substr(0, size), LineUnits::bytes);
    std::vector<uint64_t> offsets;
    std::vector<uint64_t> lines;
    SampleLarge(model, &offsets, &lines);
    ExpectAsModel(rig.counter, model, offsets, lines);
  }
}

TEST(LineCounter, CompletesAUnitHalfCountedBeforeTheFileGrew) {
  CountRig rig;
  // "A" "\n" and half of a line feed; then the other half arrives.
  const std::string bytes("A\0\n\0\n", 5);
  rig.Count(bytes, LineUnits::utf16le);
  EXPECT_EQ(rig.counter.GetSnapshot().lines, 2u) << "a half unit is part of a last line";
  WriteBytesAt(rig.path, 5, std::string("\0", 1));
  rig.counter.Grow(6);
  const auto snapshot = WaitForEnd(rig.counter);
  EXPECT_EQ(snapshot.lineFeeds, 2u);
  EXPECT_EQ(snapshot.lines, 2u);
}

TEST(LineCounter, CountsAgainFromTheStartOnARestart) {
  CountRig rig;
  rig.Count(RandomLines(2 * kMiB, "\n", 40, 41), LineUnits::bytes);
  const std::string shorter = RandomLines(kMiB / 2, "\n", 10, 42);
  WriteBytes(rig.path, shorter);
  rig.counter.Restart(shorter.size());
  WaitForEnd(rig.counter);
  const Model model(shorter, LineUnits::bytes);
  ExpectAsModel(rig.counter, model, {0, 1000, model.size - 1}, {1, 2, model.Lines()});
}

TEST(LineCounter, CountsNothingOfAFileCutShorterThanItsSize) {
  CountRig rig;
  const std::string bytes = RandomLines(kMiB, "\n", 40, 43);
  WriteBytes(rig.path, bytes);
  rig.counter.Start(PathAsOpened(rig.path).c_str(), IdentityAt(rig.path), 2 * kMiB,
                    LineUnits::bytes);
  EXPECT_EQ(WaitForEnd(rig.counter).state, LineCounter::State::notCounted);
  uint64_t none = 0;
  EXPECT_FALSE(rig.counter.LineOf(0, &none));
  EXPECT_FALSE(rig.counter.StartOfLine(2, &none));
}

TEST(LineCounter, CountsNothingOfAnotherFileUnderThePath) {
  TempDir dir;
  const std::string path = dir.File("log.txt");
  WriteBytes(path, "one\ntwo\n");
  const CFile::Identity first = IdentityAt(path);
  // Moved away rather than deleted, so that its identity is not reused.
  ASSERT_TRUE(CFile::Rename(PathAsOpened(path).c_str(), PathAsOpened(dir.File("old.txt")).c_str()));
  WriteBytes(path, "a\nb\nc\n");
  ASSERT_NE(IdentityAt(path), first);

  LineCounter counter;
  counter.Start(PathAsOpened(path).c_str(), first, 6, LineUnits::bytes);
  const auto snapshot = WaitForEnd(counter);
  EXPECT_EQ(snapshot.state, LineCounter::State::notCounted);
  EXPECT_EQ(snapshot.lineFeeds, 0u);
  uint64_t none = 0;
  EXPECT_FALSE(counter.LineOf(0, &none));

  // Given the identity of the file there now, it counts it.
  counter.Restart(IdentityAt(path), 6);
  EXPECT_EQ(WaitForEnd(counter).lines, 3u);

  counter.Start(PathAsOpened(dir.File("missing.txt")).c_str(), first, 6, LineUnits::bytes);
  EXPECT_EQ(WaitForEnd(counter).state, LineCounter::State::notCounted);
}

TEST(LineCounter, StopsMidFileAndAnswersNothingAfter) {
  TempDir dir;
  const std::string path = dir.File("huge.log");
  // A terabyte of zero bytes, sparse: no machine counts it before the stop.
  constexpr uint64_t kSize = uint64_t{1} << 40;
  MakeSizedFile(path, kSize);
  LineCounter counter;
  counter.Start(PathAsOpened(path).c_str(), IdentityAt(path), kSize, LineUnits::bytes);
  // Until it has counted something, so that the stop comes mid-file.
  LineCounter::Snapshot snapshot = counter.GetSnapshot();
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (snapshot.counted == 0 && snapshot.state == LineCounter::State::counting &&
         std::chrono::steady_clock::now() < until) {
    snapshot = counter.WaitWhileCounting(10);
  }
  ASSERT_EQ(snapshot.state, LineCounter::State::counting);
  ASSERT_GT(snapshot.counted, 0u);
  counter.Stop();
  snapshot = counter.GetSnapshot();
  EXPECT_EQ(snapshot.state, LineCounter::State::none);
  EXPECT_LT(snapshot.counted, kSize);
  uint64_t none = 0;
  EXPECT_FALSE(counter.LineOf(0, &none));
  EXPECT_FALSE(counter.StartOfLine(2, &none));
  counter.Grow(kSize + 1);
  EXPECT_EQ(counter.WaitWhileCounting(50).state, LineCounter::State::none)
      << "a stopped count does not grow";

  // Started again mid-file, the destructor stops it.
  counter.Start(PathAsOpened(path).c_str(), IdentityAt(path), kSize, LineUnits::bytes);
}

}  // namespace
