// The search on its own: typed text in each form a file holds it, either case
// in every script, forward and backward, in memory and through a file read in
// large pieces.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CFile.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "TextSearch.h"
#include "Utf16Bytes.h"

namespace {

constexpr size_t npos = TextSearch::npos;

std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

struct MemoryCase {
  const char* what;
  std::string text;
  bool matchCase;
  std::string data;
  size_t first;
  size_t last;
};

const MemoryCase kMemoryCases[] = {
    {"at the start", "abc", true, "abcxyz", 0, 0},
    {"at the very end", "xyz", true, "abcxyz", 3, 3},
    {"the whole data", "abcxyz", true, "abcxyz", 0, 0},
    {"one byte", "z", true, "abczyz", 3, 5},
    {"the first of two, the last of two", "ab", true, "xabyab", 1, 4},
    {"a candidate that fails, then one that holds", "aab", true, "aaab", 1, 1},
    {"overlapping", "aa", true, "xaaay", 1, 2},
    {"runs of one byte", "aaaa", true, "aaabaaaa", 4, 4},
    {"the text longer than the data", "abcd", true, "abc", npos, npos},
    {"not there", "abd", true, "abcabc", npos, npos},
    {"empty text", "", true, "abc", npos, npos},
    {"empty data", "a", true, "", npos, npos},
    // Case: either case of ASCII letters unless it must match.
    {"either case", "HeLLo", false, "say hEllO HELLO", 4, 10},
    {"case must match", "Hello", true, "hello Hello", 6, 6},
    {"case must match, absent", "HELLO", true, "hello Hello", npos, npos},
    {"a letter's case at both ends", "aZ", false, "xAzx", 1, 1},
    // Bytes one bit 5 apart that are not letters stay apart.
    {"@ is not `", "@", false, "`", npos, npos},
    {"[ is not {", "a[", false, "A{", npos, npos},
    {"^ is not ~", "^", false, "~^", 1, 1},
    {"digits exactly", "1a", false, "!A1A", 2, 2},
    // A byte that is not UTF-8 stands for itself, in no other case.
    {"a byte that is not UTF-8", "\xC1", false, "\xE1\xC1", 1, 1},
    {"nor the other way", "\xE1", false, "\xC1", npos, npos},
    {"0xFF bytes", "\xFF\xFF", true, "\xFF.\xFF\xFF", 2, 2},
    {"0xFF is not 0xDF", "\xFF", false, "\xDF", npos, npos},
    // Zero bytes, in the text and in the data.
    {"a zero byte in the text", Bytes("a\0b", 3), true, Bytes("a\0ca\0b", 6), 3, 3},
    {"a zero byte alone", Bytes("\0", 1), false, Bytes("ab\0", 3), 2, 2},
    {"a zero in the data is no end", "b", true, Bytes("a\0b", 3), 2, 2},
};

TEST(TextSearch, FindsTheFirstAndTheLastMatchInMemory) {
  for (const MemoryCase& c : kMemoryCases) {
    SCOPED_TRACE(c.what);
    const TextSearch search(c.text, c.matchCase);
    EXPECT_EQ(search.FindIn(c.data.data(), c.data.size()), c.first);
    EXPECT_EQ(search.FindLastIn(c.data.data(), c.data.size(), c.data.size()), c.last);
  }
}

TEST(TextSearch, BackwardFindsOnlyMatchesThatStartBeforeTheLimitButMayReachPastIt) {
  const std::string data = "ab..ab..ab";
  const TextSearch search("ab", true);
  size_t length = 0;
  EXPECT_EQ(search.FindLastIn(data.data(), data.size(), 8, 0, &length), 4u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(search.FindLastIn(data.data(), data.size(), 9), 8u);  // ends at the data's end
  EXPECT_EQ(search.FindLastIn(data.data(), data.size(), 5), 4u);
  EXPECT_EQ(search.FindLastIn(data.data(), data.size(), 4), 0u);
  EXPECT_EQ(search.FindLastIn(data.data(), data.size(), 0), npos);
  EXPECT_EQ(search.FindLastIn(data.data(), 9, 9), 4u);  // the one at 8 is cut by the end
}

// Every place in a longer stretch, so that matches fall on each lane and each
// edge of the wide compares and of the steps that skip ahead, and in the
// bytewise parts around them, both ways; amid ASCII and amid bytes above 0x7F.
TEST(TextSearch, FindsAMatchAtEveryPlaceOfALongerStretch) {
  const std::vector<std::string> texts = {"q",
                                          "qz",
                                          "Qzq",
                                          "q01234567890123Z",
                                          "q0123456789012345678Z",
                                          "жq",
                                          "Ωmegaω",
                                          "qé",
                                          "отчёт",
                                          "ПланквьюМаркерПланквьюМаркер"};
  for (const std::string& text : texts) {
    for (bool matchCase : {true, false}) {
      const TextSearch search(text, matchCase);
      for (const std::string& filler : {std::string("."), std::string("ж")}) {
        for (size_t size :
             {text.size(), size_t{31}, size_t{32}, size_t{47}, size_t{100}, size_t{400}}) {
          std::string background;
          while (background.size() < size) background += filler;
          background.resize(size);
          for (size_t at = 0; at + text.size() <= size; ++at) {
            std::string data = background;
            data.replace(at, text.size(), text);
            SCOPED_TRACE(text + " at " + std::to_string(at) + " of " + std::to_string(size) +
                         " amid " + filler);
            EXPECT_EQ(search.FindIn(data.data(), data.size()), at);
            EXPECT_EQ(search.FindLastIn(data.data(), data.size(), data.size()), at);
            // One byte off at the end: nowhere, though the first byte is everywhere.
            std::string nearly = data;
            nearly[at + text.size() - 1] = '#';
            EXPECT_EQ(search.FindIn(nearly.data(), nearly.size()), npos);
            EXPECT_EQ(search.FindLastIn(nearly.data(), nearly.size(), nearly.size()), npos);
          }
        }
      }
    }
  }
}

// Either case of letters of any script: the platform's mapping, both ways.
TEST(TextSearch, EitherCaseFoldsLettersOfEveryScript) {
  struct Case {
    const char* typed;
    const char* written;
    bool matchCase;
    bool found;
  };
  const Case cases[] = {
      {"отчёт", "ОТЧЁТ", false, true},
      {"отчёт", "Отчёт", false, true},
      {"ОТЧЁТ", "отчёт", false, true},
      {"оТчЁт", "ОтЧёТ", false, true},
      {"отчёт", "ОТЧЁТ", true, false},
      {"отчёт", "отчет", false, false},  // e is not e with diaeresis
      {"σοφία", "ΣΟΦΊΑ", false, true},
      {"ΣΟΦΊΑ", "σοφία", false, true},
      {"σοφία", "ΣΟΦΙΑ", false, false},  // the accent is no case
      {"σοφία", "ΣΟΦΊΑ", true, false},
      {"Plank отчёт", "pLANK ОТЧЁТ", false, true},
      {"café", "CAFÉ", false, true},
      {"日本", "日本", false, true},  // no case at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " for " + c.written + (c.matchCase ? ", case" : ""));
    // Around the match, more than a wide compare's worth of other text.
    const std::string before = std::string(37, '.') + "ТЕКСТ ";
    const std::string data = before + c.written + " текст" + std::string(29, '.');
    const TextSearch search(c.typed, c.matchCase);
    const size_t want = c.found ? before.size() : npos;
    size_t length = 0;
    EXPECT_EQ(search.FindIn(data.data(), data.size(), 0, &length), want);
    if (c.found) {
      EXPECT_EQ(length, std::string(c.written).size());
    }
    EXPECT_EQ(search.FindLastIn(data.data(), data.size(), data.size()), want);
  }
}

// In a file marked UTF-16 the text is looked for as UTF-16 in the file's byte
// order, at even file offsets; in any other file never as UTF-16.
TEST(TextSearch, LooksForUtf16InTheFilesByteOrderAtEvenOffsetsOnly) {
  struct Case {
    const char* what;
    FileMark mark;
    const char* typed;
    bool matchCase;
    std::string data;
    uint64_t start;  // the file offset of the data
    size_t found;
  };
  const std::string pad = Le(u"....................");  // 40 bytes
  const Case cases[] = {
      {"little-endian", FileMark::utf16le, "Ab", true, pad + Le(u"xAb"), 0, 42},
      {"big-endian", FileMark::utf16be, "Ab", true, pad + Be(u"xAb"), 0, 42},
      {"not the other byte order", FileMark::utf16le, "Ab", true, pad + Be(u"xAb"), 0, npos},
      {"at an odd offset", FileMark::utf16le, "Ab", true, "." + pad + Le(u"Ab"), 0, npos},
      {"the same bytes at an even file offset", FileMark::utf16le, "Ab", true,
       "." + pad + Le(u"Ab"), 1, 41},
      {"ASCII in either case", FileMark::utf16le, "ab", false, pad + Le(u"xAB"), 0, 42},
      {"Cyrillic in either case", FileMark::utf16be, "отчёт", false, pad + Be(u"ОТЧЁТ"), 0, 40},
      {"Greek in either case", FileMark::utf16le, "ΣΟΦΊΑ", false, pad + Le(u"σοφία"), 0, 40},
      {"a pair of surrogates", FileMark::utf16le, "a😀", true, pad + Le(u"a😀"), 0, 40},
      {"8-bit text in a UTF-16 file", FileMark::utf16le, "Ab", true, pad + "Ab..", 0, npos},
      {"UTF-16 in another file", FileMark::none, "Ab", true, pad + Le(u"Ab"), 0, npos},
      {"nor in a UTF-8 one", FileMark::utf8, "Ab", true, pad + Le(u"Ab"), 0, npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextSearch search(c.typed, c.matchCase, c.mark);
    EXPECT_EQ(search.FindIn(c.data.data(), c.data.size(), c.start), c.found);
    EXPECT_EQ(search.FindLastIn(c.data.data(), c.data.size(), c.data.size(), c.start), c.found);
  }
  // At every place of a longer stretch: found where the file offset is even.
  for (const bool bigEndian : {false, true}) {
    const FileMark mark = bigEndian ? FileMark::utf16be : FileMark::utf16le;
    for (const auto& [typed, written] :
         {std::pair<const char*, std::u16string>{"aB", u"Ab"}, {"отчёт", u"ОТЧЁТ"}}) {
      const TextSearch search(typed, false, mark);
      const std::string text = Utf16Bytes(written, bigEndian);
      for (size_t at = 0; at + text.size() <= 250; ++at) {
        SCOPED_TRACE(std::string(typed) + " at " + std::to_string(at));
        std::string data(250, '.');
        data.replace(at, text.size(), text);
        for (uint64_t start : {0, 1}) {
          const size_t want = (start + at) % 2 == 0 ? at : npos;
          EXPECT_EQ(search.FindIn(data.data(), data.size(), start), want);
          EXPECT_EQ(search.FindLastIn(data.data(), data.size(), data.size(), start), want);
        }
      }
    }
  }
  // A match at an odd place is skipped for the one at the even place before
  // or after it.
  const std::string both = pad + "." + Le(u"Ab") + "." + Le(u"Ab") + Le(u"Ab");
  const TextSearch search("Ab", true, FileMark::utf16le);
  EXPECT_EQ(search.FindIn(both.data(), both.size()), 46u);
  EXPECT_EQ(search.FindLastIn(both.data(), both.size(), 46), npos);
  EXPECT_EQ(search.FindLastIn(both.data(), both.size(), both.size()), 50u);
}

// Windows-1252 here: Größe is G r F6 DF e there, 5 bytes against UTF-8's 7.
TEST(TextSearch, LooksForUtf8AndTheCodePagesBytesTheFirstMatchWinning) {
  const std::string utf8 = "Größe";
  const std::string legacy =
      "Gr\xF6\xDF"
      "e";
  const std::string pad(40, '.');
  struct Case {
    const char* what;
    const char* typed;
    bool matchCase;
    std::string data;
    size_t first, firstLength;
    size_t last, lastLength;
    FileMark mark = FileMark::none;
  };
  const Case cases[] = {
      {"the code page's first", "Größe", true, pad + legacy + pad + utf8 + pad, 40, 5, 85, 7},
      // A file with the UTF-8 mark shows no byte as the code page reads it.
      {"only UTF-8 after the UTF-8 mark", "Größe", true, pad + legacy + pad + utf8 + pad, 85, 7, 85,
       7, FileMark::utf8},
      {"UTF-8 first", "Größe", true, pad + utf8 + pad + legacy + pad, 40, 7, 87, 5},
      {"either case of the code page's", "gRÖSSE", false, pad + "GR\xD6SSE" + pad, 40, 6, 40, 6},
      {"a case it cannot write left out", "µ", false, pad + "\xB5" + pad, 40, 1, 40, 1},
      {"a text it cannot write only as UTF-8", "отчёт", false, pad + "?????" + pad + "ОТЧЁТ", 85,
       10, 85, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextSearch search(c.typed, c.matchCase, c.mark);
    size_t length = 0;
    EXPECT_EQ(search.FindIn(c.data.data(), c.data.size(), 0, &length), c.first);
    EXPECT_EQ(length, c.firstLength);
    EXPECT_EQ(search.FindLastIn(c.data.data(), c.data.size(), c.data.size(), 0, &length), c.last);
    EXPECT_EQ(length, c.lastLength);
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
  uint64_t Find(const std::string& text, uint64_t from, bool matchCase = true,
                FileMark mark = FileMark::none) {
    return TextSearch(text, matchCase, mark).FindInFile(file, from);
  }
  uint64_t FindLast(const std::string& text, uint64_t before, bool matchCase = true,
                    FileMark mark = FileMark::none) {
    return TextSearch(text, matchCase, mark).FindLastInFile(file, before);
  }

  TempDir dir;
  std::string path;
  CFile file;
};

constexpr uint64_t kRead = TextSearch::readSize;
constexpr uint64_t kNone = TextSearch::notFound;

// Forward the reads start at from; backward they end at before (or at the
// longest match past it), so the boundaries lie elsewhere for each.
TEST_F(TextSearchInFile, FindsMatchesAcrossAndAroundTheBoundariesOfItsReads) {
  const uint64_t size = 3 * kRead + 100;
  Make(size, {{5, "start"},
              {kRead - 3, "straddle"},       // three bytes in the first read
              {2 * kRead, "second"},         // the first byte of the third read
              {2 * kRead + 95, "ОТЧЁТ"},     // across the first backward piece from the end
              {3 * kRead - 1, "LateMatch"},  // all but the first byte in the last read
              {size - 4, "tail"},            // the file's last bytes
              {kRead + 50, Le(u"Zq")},       // even, across a piece either way (see below)
              {kRead + 1001, Le(u"Zq")}});   // odd
  struct Case {
    const char* text;
    uint64_t from;
    uint64_t found;
  };
  const Case forward[] = {
      {"start", 0, 5},
      {"start", 5, 5},
      {"start", 6, kNone},
      {"straddle", 0, kRead - 3},
      {"straddle", kRead - 3, kRead - 3},
      {"second", 0, 2 * kRead},
      {"отчёт", 1, 2 * kRead + 95},
      {"LateMatch", 0, 3 * kRead - 1},
      {"tail", 0, size - 4},
      {"tail", size - 4, size - 4},
      {"tail", size - 3, kNone},
      {"nowhere", 0, kNone},
  };
  for (const Case& c : forward) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    EXPECT_EQ(Find(c.text, c.from, false), c.found);
  }
  const Case backward[] = {
      {"start", size, 5},
      {"start", 6, 5},
      {"start", 5, kNone},
      {"straddle", 2 * kRead, kRead - 3},  // pieces [kRead, 2 kRead), [0, kRead)
      {"straddle", kRead - 2, kRead - 3},
      {"second", 2 * kRead, kNone},
      {"second", 2 * kRead + 1, 2 * kRead},
      {"отчёт", size, 2 * kRead + 95},
      {"LateMatch", size, 3 * kRead - 1},
      {"tail", size, size - 4},
      {"tail", size - 4, kNone},
      {"nowhere", size, kNone},
  };
  for (const Case& c : backward) {
    SCOPED_TRACE(std::string(c.text) + " before " + std::to_string(c.from));
    EXPECT_EQ(FindLast(c.text, c.from, false), c.found);
  }
  EXPECT_EQ(Find("latematch", 0, false), 3 * kRead - 1);
  EXPECT_EQ(Find("latematch", 0, true), kNone);
  EXPECT_EQ(FindLast("latematch", size, true), kNone);
  // UTF-16: the even one only, whichever way; reads from 52 end inside it,
  // and backward from 2 kRead + 51 as well.
  EXPECT_EQ(Find("zQ", 52, false, FileMark::utf16le), kRead + 50);
  EXPECT_EQ(Find("zQ", kRead + 51, false, FileMark::utf16le), kNone);
  EXPECT_EQ(FindLast("zQ", 2 * kRead + 51, false, FileMark::utf16le), kRead + 50);
  EXPECT_EQ(FindLast("zQ", size, false, FileMark::utf16le), kRead + 50);
}

// After each read the progress hears how many bytes the search has read of
// those it goes through (from from on, or before before), reaching all of
// them when nothing stops it. A stop ends the search at once and finds
// nothing, not even a match in the next read; a match read before it counts.
TEST_F(TextSearchInFile, ProgressHearsTheBytesReadSoFarAndMayStopTheSearch) {
  const uint64_t size = 3 * kRead + 100;
  Make(size, {{kRead / 2, "early"}, {size - 10, "late"}});
  struct Case {
    const char* what;
    bool backward;
    const char* text;
    uint64_t from;  // or before
    uint64_t stopAtBytes;
    uint64_t found;
    std::vector<uint64_t> advances;
  };
  const uint64_t never = UINT64_MAX;
  const Case cases[] = {
      {"down, to the end",
       false,
       "nowhere",
       0,
       never,
       kNone,
       {kRead, 2 * kRead, 3 * kRead, size, size}},
      {"down from inside",
       false,
       "nowhere",
       1000,
       never,
       kNone,
       {kRead, 2 * kRead, size - 1000, size - 1000}},
      {"down to a match", false, "late", 0, never, size - 10, {kRead, 2 * kRead, 3 * kRead, size}},
      {"down, stopped before the match", false, "late", 0, 2 * kRead, kNone, {kRead, 2 * kRead}},
      {"down, stopped after the match", false, "early", 0, 2 * kRead, kRead / 2, {kRead}},
      {"up, to the start",
       true,
       "nowhere",
       size,
       never,
       kNone,
       {kRead, 2 * kRead, 3 * kRead, size}},
      {"up from inside",
       true,
       "nowhere",
       2 * kRead + 5,
       never,
       kNone,
       {kRead, 2 * kRead, 2 * kRead + 5}},
      {"up, stopped before the match", true, "early", size, 2 * kRead, kNone, {kRead, 2 * kRead}},
      {"up, stopped after the match", true, "late", size, 2 * kRead, size - 10, {kRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingProgress progress;
    progress.stopAtBytes = c.stopAtBytes;
    const TextSearch search(c.text, true);
    const uint64_t found = c.backward ? search.FindLastInFile(file, c.from, nullptr, &progress)
                                      : search.FindInFile(file, c.from, nullptr, &progress);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(progress.advances, c.advances);
  }
}

TEST_F(TextSearchInFile, ATextLongerThanTheFileOrAnEmptyFileFindsNothing) {
  Make(3, {{0, "abc"}});
  EXPECT_EQ(Find("abcd", 0), kNone);
  EXPECT_EQ(FindLast("abcd", 3), kNone);
  EXPECT_EQ(Find("abc", 0), 0u);
  EXPECT_EQ(FindLast("abc", 3), 0u);
  EXPECT_EQ(FindLast("abc", 1), 0u);
  EXPECT_EQ(FindLast("abc", 0), kNone);
  file.Close();
  WriteBytes(path, "");
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  EXPECT_EQ(Find("a", 0), kNone);
  EXPECT_EQ(FindLast("a", 0), kNone);
}

}  // namespace
