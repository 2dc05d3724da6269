// A block's display text: its bytes as UTF-8, UTF-16 or the legacy code page
// (Windows-1252 natively and in the test prefix) read them, as UTF-8; and the
// hex dump of its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlockText.h"
#include "TestFiles.h"

namespace {

const char* const kFffd = "\xEF\xBF\xBD";  // U+FFFD as UTF-8

// Takes the count explicitly because a std::string built from a bare literal ends at its first
// zero byte. The count must match the literal: "ab\0cd" after a three-byte mark is 8. Counting too
// few drops bytes, and counting too many reads past the literal.
std::string Bytes(const char* bytes, size_t count) { return std::string(bytes, count); }

std::string Repeated(const std::string& bytes, size_t times) {
  std::string repeated;
  while (times-- > 0) repeated += bytes;
  return repeated;
}

// A mark counts only when it is complete and starts at the first byte. EF BB without BF gives
// none, FE FE FF gives none although FE FF follows one byte later, and bytes after a complete mark
// change nothing.
TEST(BlockText, TellsTheMarkFromTheFilesFirstBytes) {
  struct Case {
    std::string head;
    FileMark mark;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF", FileMark::utf8},
      {"\xEF\xBB\xBF\xFF\xFE", FileMark::utf8},
      {"\xFF\xFE", FileMark::utf16le},
      {"\xFF\xFE\x41", FileMark::utf16le},
      {"\xFE\xFF", FileMark::utf16be},
      {"\xFE\xFF\x00", FileMark::utf16be},
      {"", FileMark::none},
      {"\xEF\xBB", FileMark::none},  // a file of two bytes
      {"\xFF", FileMark::none},
      {"\xFE\xFE\xFF", FileMark::none},
      {"\xBB\xEF\xBF", FileMark::none},
      {"abc", FileMark::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkOf(c.head.data(), c.head.size()), c.mark) << c.head.size() << " bytes";
  }
  EXPECT_STREQ(EncodingName(BlockEncoding::utf8), "UTF-8");
  EXPECT_STREQ(EncodingName(BlockEncoding::utf16le), "UTF-16 LE");
  EXPECT_STREQ(EncodingName(BlockEncoding::utf16be), "UTF-16 BE");
  EXPECT_STREQ(EncodingName(BlockEncoding::ansi), "ANSI");
}

// One call of MakeBlockText: mark, start and bytes go in, text and encoding are what must come
// out. The start matters as well as the bytes, since it tells whether a character can be cut at
// the front, whether part of the mark is in the block, and where UTF-16 units begin.
struct TextCase {
  const char* label;
  FileMark mark;
  uint64_t start;  // the block's file offset
  std::string bytes;
  std::string text;
  BlockEncoding encoding;
};

// Runs each case as a block that does not end its file, because the last argument of MakeBlockText
// is left out. The text starts as "left over", so a call that appended, or that left the text
// alone for an empty block, would fail. EXPECT rather than ASSERT lets the remaining cases run
// after a failure.
void ExpectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    std::string text = "left over";
    const BlockEncoding encoding =
        MakeBlockText(text, c.bytes.data(), c.bytes.size(), c.mark, c.start);
    EXPECT_EQ(text, c.text) << c.label;
    EXPECT_EQ(encoding, c.encoding) << c.label;
  }
}

constexpr auto kNone = FileMark::none;
constexpr auto kUtf8 = BlockEncoding::utf8;
constexpr auto kAnsi = BlockEncoding::ansi;

// "Привет", "日本語" and "😀" in UTF-8.
const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string kNihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
const std::string kGrin = "\xF0\x9F\x98\x80";

// Without a mark, a block stays UTF-8 if its only broken characters are those its own ends could
// have cut. Each cut character shows as one U+FFFD however many of its bytes are there: 9F 98 80
// 78 at offset 1 is the tail of an emoji and "x", and gives a single U+FFFD and "x".
TEST(BlockText, ReadsAFileWithoutAMarkAsUtf8WhenItIs) {
  // The substr calls cut by byte. kNihongo has three characters of three bytes, so substr(2, 5) is
  // A5, E6 9C AC, E8: a tail, one whole character and a lead byte. The edges of strictness are
  // U+0080, U+D7FF, U+E000 and U+10FFFF, the code points right beside the overlong, surrogate and
  // too large ones refused further down.
  ExpectTexts({
      {"empty", kNone, 0, "", "", kUtf8},
      {"ASCII, controls included", kNone, 0, "line\r\nlone\rtab\t\x01\x1b\x7f~",
       "line\r\nlone\rtab\t\x01\x1b\x7f~", kUtf8},
      {"Cyrillic", kNone, 0, kPrivet + ", world", kPrivet + ", world", kUtf8},
      {"Japanese", kNone, 9, kNihongo, kNihongo, kUtf8},
      {"emoji", kNone, 4, "ok " + kGrin + "!", "ok " + kGrin + "!", kUtf8},
      {"the edges of strictness", kNone, 0, "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", kUtf8},
      // "Привет" without its first and last bytes: "П" cut by the start, "т" by the end.
      {"Cyrillic cut at both ends", kNone, 1, kPrivet.substr(1, kPrivet.size() - 2),
       kFffd + std::string("\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5") + kFffd, kUtf8},
      {"Japanese cut at both ends", kNone, 2, kNihongo.substr(2, 5),
       kFffd + std::string("\xE6\x9C\xAC") + kFffd, kUtf8},
      {"emoji cut after its first byte", kNone, 1, kGrin.substr(1) + "x", kFffd + std::string("x"),
       kUtf8},
      {"emoji cut before its last byte", kNone, 7, "x" + kGrin.substr(0, 3),
       "x" + std::string(kFffd), kUtf8},
      {"only the middle of an emoji", kNone, 1, kGrin.substr(1, 2), kFffd, kUtf8},
      {"only the start of an emoji", kNone, 1, kGrin.substr(0, 2), kFffd, kUtf8},
      {"a lead byte last is a character cut by the block's end", kNone, 0, "caf\xE9",
       "caf" + std::string(kFffd), kUtf8},
      {"up to the first zero", kNone, 0, kPrivet + Bytes("\0\xE9", 2), kPrivet, kUtf8},
      {"cut at the start, then a zero", kNone, 3, Bytes("\x9F\0\xE9", 3), kFffd, kUtf8},
      {"a zero first", kNone, 0, Bytes("\0\xE9", 2), "", kUtf8},
  });
}

// The file's end cuts nothing either: a file in the code page may end with a
// letter above 0x7F, and one that ends inside a character is no UTF-8.
TEST(BlockText, ABlockThatEndsTheFileCutsNoCharacterThere) {
  struct Case {
    const char* label;
    FileMark mark;
    std::string bytes;
    std::string text;
    BlockEncoding encoding;
  };
  // The second case is F0 9F 98 at the file's end. Nothing can follow, so it is not a cut emoji
  // and the bytes are read one by one in 1252 as U+00F0, U+0178 and U+02DC. With the UTF-8 mark
  // there is no falling back to the code page, so F0 9F gives two U+FFFD, one for each byte, where
  // a cut character would give one.
  const Case cases[] = {
      {"a lead byte last", kNone, "caf\xE9", "caf\xC3\xA9", kAnsi},
      {"part of an emoji last", kNone, "x" + kGrin.substr(0, 3), "x\xC3\xB0\xC5\xB8\xCB\x9C",
       kAnsi},
      {"a whole character last", kNone, kPrivet, kPrivet, kUtf8},
      {"with the UTF-8 mark, each byte that is no character", FileMark::utf8,
       "x" + kGrin.substr(0, 2), "x" + std::string(kFffd) + kFffd, kUtf8},
  };
  for (const Case& c : cases) {
    std::string text;
    // The final true says that the block ends the file. The start of 10 keeps the block away from
    // the file's first bytes, so only the rule for the end is at work here.
    EXPECT_EQ(MakeBlockText(text, c.bytes.data(), c.bytes.size(), c.mark, 10, true), c.encoding)
        << c.label;
    EXPECT_EQ(text, c.text) << c.label;
  }
}

// One bad sequence turns the whole block to the code page, even the parts that are good UTF-8: in
// C3 A9 74 E9 21 the E9 is followed by "!", so C3 A9 also becomes two letters. Only bytes before
// the first zero decide, which is why "ab", zero, E9 is still UTF-8. A zero inside the block cuts
// nothing, so E2 82 before it counts as bad.
TEST(BlockText, ReadsAFileWithoutAMarkInTheCodePageWhenItIsNotUtf8) {
  // Some literals are split, as in "\xDF" "e", because a hex escape takes in every hex digit that
  // follows it; joined, the "e" would become part of the escape. At offset 5 up to three
  // continuation bytes may be the tail of a cut character, since a UTF-8 character has at most
  // three after its lead byte. Four of them therefore make the block ANSI.
  ExpectTexts({
      {"letters", kNone, 0,
       "caf\xE9 Gr\xF6\xDF"
       "e",
       "caf\xC3\xA9 Gr\xC3\xB6\xC3\x9F"
       "e",
       kAnsi},
      {"0x80 to 0x9F", kNone, 0, "\x80\x84\x8A\x99\x9F",
       "\xE2\x82\xAC\xE2\x80\x9E\xC5\xA0\xE2\x84\xA2\xC5\xB8", kAnsi},
      // Unassigned in 1252: Windows reads each as the code point of its value.
      {"the five holes", kNone, 0, "\x81\x8D\x8F\x90\x9D",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", kAnsi},
      {"0xA0 to 0xFF", kNone, 0, "\xA0\xA9\xBF\xC0\xD7\xFF",
       "\xC2\xA0\xC2\xA9\xC2\xBF\xC3\x80\xC3\x97\xC3\xBF", kAnsi},
      // The file's start cuts nothing: "\xA9" there is no end of a character.
      {"continuation bytes first in the file", kNone, 0, "\xA9 2024", "\xC2\xA9 2024", kAnsi},
      {"continuation bytes first in a block", kNone, 5, "\xA9 2024", kFffd + std::string(" 2024"),
       kUtf8},
      {"four continuation bytes are no cut character", kNone, 5, "\x80\x80\x80\x80",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", kAnsi},
      {"UTF-8, then a byte that is not", kNone, 0, "\xC3\xA9t\xE9!", "\xC3\x83\xC2\xA9t\xC3\xA9!",
       kAnsi},
      {"a character broken off by a zero", kNone, 0, Bytes("ab\xE2\x82\0z", 6),
       "ab\xC3\xA2\xE2\x80\x9A", kAnsi},
      {"up to the first zero", kNone, 0, Bytes("ab\xE9\0\x80z", 6), "ab\xC3\xA9", kAnsi},
      {"a zero before any high byte", kNone, 0, Bytes("ab\0\xE9", 4), "ab", kUtf8},
      {"overlong slash", kNone, 0, "\xC0\xAF", "\xC3\x80\xC2\xAF", kAnsi},
      {"overlong of three", kNone, 0, "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF", kAnsi},
      {"a surrogate", kNone, 0, "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", kAnsi},
      {"above U+10FFFF", kNone, 0, "\xF4\x90\x80\x80!", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC!",
       kAnsi},
      {"a lead byte of five", kNone, 0, "\xF8\x88\x80\x80\x80",
       "\xC3\xB8\xCB\x86\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", kAnsi},
  });
}

// The mark settles the encoding, so bad bytes become U+FFFD one for one instead of turning the
// block to ANSI: "a", E2, 82, "z" gives two of them. Cut characters still give one each. The mark
// is left out by file offset, so a block starting at 1 drops BB BF and one starting at 2 drops BF.
// Continuation bytes right after the mark are not a cut character, and 80 80 gives two U+FFFD.
TEST(BlockText, ReadsAFileWithTheUtf8MarkAsUtf8Throughout) {
  constexpr auto kMark = FileMark::utf8;
  ExpectTexts({
      {"the first block", kMark, 0, "\xEF\xBB\xBF" + kPrivet, kPrivet, kUtf8},
      {"from the mark's second byte", kMark, 1, "\xBB\xBFok", "ok", kUtf8},
      {"from the mark's third byte", kMark, 2, "\xBFok", "ok", kUtf8},
      {"part of the mark only", kMark, 0, "\xEF\xBB", "", kUtf8},
      {"continuation bytes right after the mark", kMark, 0, "\xEF\xBB\xBF\x80\x80x",
       kFffd + std::string(kFffd) + "x", kUtf8},
      {"cut at both ends", kMark, 100, kGrin.substr(1) + " ok " + kGrin.substr(0, 2),
       kFffd + std::string(" ok ") + kFffd, kUtf8},
      {"code page letters", kMark, 10,
       "caf\xE9 Gr\xF6\xDF"
       "e",
       "caf" + std::string(kFffd) + " Gr" + kFffd + kFffd + "e", kUtf8},
      {"a character broken off inside", kMark, 10, "a\xE2\x82z",
       "a" + std::string(kFffd) + kFffd + "z", kUtf8},
      {"overlong and surrogate", kMark, 10, "\xC0\xAF\xED\xA0\x80",
       kFffd + std::string(kFffd) + kFffd + kFffd + kFffd, kUtf8},
      {"up to the first zero", kMark, 0,
       Bytes("\xEF\xBB\xBF"
             "ab\0cd",
             8),
       "ab", kUtf8},
      {"a character broken off by a zero", kMark, 50, Bytes("ab\xE2\0z", 5),
       "ab" + std::string(kFffd), kUtf8},
  });
}

// Units lie on even file offsets, so a block with an odd start opens with the second byte of a cut
// unit. At offset 5, 04 41 00 42 00 43 reads as a cut unit, "A", "B" and a cut unit. Only a whole
// zero unit ends the text: 00 04 is U+0400 in LE, and a leftover 00 at the front is just the rest
// of a cut unit.
TEST(BlockText, ReadsAFileWithAUtf16MarkAsUtf16Throughout) {
  constexpr auto kLe = FileMark::utf16le;
  constexpr auto kBe = FileMark::utf16be;
  constexpr auto kUtf16le = BlockEncoding::utf16le;
  constexpr auto kUtf16be = BlockEncoding::utf16be;
  // The emoji is the pair D83D DE00. Whatever is left of a pair cut by a block's end gives one
  // U+FFFD: at offset 5, D8 00 DE 41 00 holds half of the first unit and the whole second, and
  // gives U+FFFD and "A". Lone surrogates inside the block give one each. FF FE counts as the mark
  // only at the file's start; at offset 2 it is the character U+FEFF.
  ExpectTexts({
      {"LE, the first block", kLe, 0, Bytes("\xFF\xFEH\0i\0", 6), "Hi", kUtf16le},
      {"LE, from the mark's second byte", kLe, 1, Bytes("\xFEH\0i\0", 5), "Hi", kUtf16le},
      {"LE, part of the mark only", kLe, 0, "\xFF", "", kUtf16le},
      {"LE, Cyrillic", kLe, 2, Bytes("\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04", 12),
       kPrivet, kUtf16le},
      {"LE, Japanese", kLe, 2, "\xE5\x65\x2C\x67\x9E\x8A", kNihongo, kUtf16le},
      {"LE, emoji", kLe, 2, Bytes("\x3D\xD8\x00\xDE", 4), kGrin, kUtf16le},
      {"LE, a unit cut by each end", kLe, 5,
       Bytes("\x04"
             "A\0B\0C",
             6),
       kFffd + std::string("AB") + kFffd, kUtf16le},
      {"LE, a pair cut by the start", kLe, 4,
       Bytes("\x00\xDE"
             "A\0",
             4),
       kFffd + std::string("A"), kUtf16le},
      {"LE, a pair cut by the start inside its first unit", kLe, 5,
       Bytes("\xD8\x00\xDE"
             "A\0",
             5),
       kFffd + std::string("A"), kUtf16le},
      {"LE, a pair cut by the end", kLe, 2, Bytes("A\0\x3D\xD8", 4), "A" + std::string(kFffd),
       kUtf16le},
      {"LE, a pair cut by the end inside its second unit", kLe, 2, Bytes("A\0\x3D\xD8\x00", 5),
       "A" + std::string(kFffd), kUtf16le},
      {"LE, lone surrogates", kLe, 2,
       Bytes("\x3D\xD8"
             "A\0\x00\xDE"
             "B\0",
             8),
       kFffd + std::string("A") + kFffd + "B", kUtf16le},
      {"LE, a high surrogate before another", kLe, 2, Bytes("\x3D\xD8\x3D\xD8\x00\xDE", 6),
       kFffd + kGrin, kUtf16le},
      {"LE, up to the first zero unit", kLe, 2, Bytes("A\0\0\0B\0", 6), "A", kUtf16le},
      {"LE, a zero byte in a unit", kLe, 2,
       Bytes("\x00\x04"
             "A\0",
             4),
       "\xD0\x80"
       "A",
       kUtf16le},
      {"LE, a cut unit, then a zero unit", kLe, 3, Bytes("\x00\0\0B\0", 5), kFffd, kUtf16le},
      {"LE, a mark later is a character", kLe, 2, "\xFF\xFE", "\xEF\xBB\xBF", kUtf16le},
      {"BE, the first block", kBe, 0, Bytes("\xFE\xFF\0H\0i", 6), "Hi", kUtf16be},
      {"BE, a unit cut by each end", kBe, 3, Bytes("H\0i\0", 4), kFffd + std::string("i") + kFffd,
       kUtf16be},
      {"BE, Japanese", kBe, 2, "\x65\xE5\x67\x2C\x8A\x9E", kNihongo, kUtf16be},
      {"BE, emoji", kBe, 2, Bytes("\xD8\x3D\xDE\x00", 4), kGrin, kUtf16be},
      {"BE, a pair cut by the start inside its first unit", kBe, 5, Bytes("\x3D\xDE\x00\0A", 5),
       kFffd + std::string("A"), kUtf16be},
      {"BE, a pair cut by the end inside its second unit", kBe, 2, Bytes("\0A\xD8\x3D\xDE", 5),
       "A" + std::string(kFffd), kUtf16be},
      {"BE, a lone low surrogate", kBe, 2, Bytes("\0A\xDE\x00\0B", 6),
       "A" + std::string(kFffd) + "B", kUtf16be},
      {"BE, up to the first zero unit", kBe, 2, Bytes("\0A\0\0\0B", 6), "A", kUtf16be},
      // U+4100, whose bytes in the other order would be "A", in runs of 8 units
      // against runs of "A".
      {"LE, units that are ASCII the other way round", kLe, 2,
       Repeated(Bytes("\0A", 2), 8) + Repeated(Bytes("A\0", 2), 16) + Repeated(Bytes("\0A", 2), 8),
       Repeated("\xE4\x84\x80", 8) + Repeated("A", 16) + Repeated("\xE4\x84\x80", 8), kUtf16le},
      {"BE, units that are ASCII the other way round", kBe, 2,
       Repeated(Bytes("A\0", 2), 8) + Repeated(Bytes("\0A", 2), 16) + Repeated(Bytes("A\0", 2), 8),
       Repeated("\xE4\x84\x80", 8) + Repeated("A", 16) + Repeated("\xE4\x84\x80", 8), kUtf16be},
  });
}

// ASCII is copied many bytes a step: a high byte or a zero at any place around
// those steps, at any alignment, with bytes after it of both kinds, and into a
// text that was longer, shorter or the same before.
TEST(BlockText, ReadsTheSameWhereverTheFirstHighByteOrZeroIs) {
  constexpr size_t kSize = 200;
  // 'x', 0xE9 and 0x80 in 1252, except that 0xE9 last starts a character that
  // the block's end cuts.
  const auto expected = [](const char* data, size_t count) {
    // A slow, byte by byte model of the right answer. Returning at a final 0xE9 is correct because
    // the 0x80 is placed after the 0xE9, so everything before it is plain "x" and the block is
    // still UTF-8. Anywhere else the 0xE9 is followed by an "x" or a zero, which makes the block
    // ANSI.
    std::string text;
    for (size_t i = 0; i < count && data[i] != 0; ++i) {
      if (data[i] == '\xE9' && i + 1 == count) return text + kFffd;
      text += data[i] == '\xE9' ? "\xC3\xA9" : data[i] == '\x80' ? "\xE2\x82\xAC" : "x";
    }
    return text;
  };
  // Sixteen starts in a row reach every address modulo 16, wherever the string's own buffer
  // happens to lie.
  for (size_t start = 0; start < 16; ++start) {
    for (size_t high = 0; high <= kSize; ++high) {  // kSize: none
      // Distance from the high byte to the zero: 0 overwrites the high byte, 1 puts the zero right
      // behind it, 17 and 70 put it further on, and kSize places none, as high + 200 is past the
      // block.
      for (const size_t zeroAfter : {size_t{0}, size_t{1}, size_t{17}, size_t{70}, kSize}) {
        std::string bytes(start + kSize + 1, 'x');
        bytes[start + kSize] = '\xE9';  // past count: must not be read
        if (high < kSize) bytes[start + high] = '\xE9';
        if (high + 5 < kSize) bytes[start + high + 5] = '\x80';
        const size_t zero = high + zeroAfter;
        if (zero < kSize) bytes[start + zero] = '\0';
        const char* data = bytes.data() + start;
        // The block ends at its full size, just before the high byte, just after it, or at 64. The
        // second leaves plain ASCII, and the third makes the high byte the cut last one.
        for (const size_t count : {kSize, high, high + 1, size_t{64}}) {
          // With no high byte, high is kSize and high + 1 is 201, which would take in the guard
          // byte behind the data.
          if (count > kSize) continue;
          for (const size_t before : {size_t{0}, count, 3 * kSize}) {
            std::string text(before, '?');
            MakeBlockText(text, data, count, FileMark::none, 0);
            ASSERT_EQ(text, expected(data, count))
                << "start " << start << ", high byte at " << high << ", zero at " << zero
                << ", count " << count << ", text of " << before;
          }
        }
      }
    }
  }
}

// The same for UTF-8 between ASCII runs, with and without the mark: "é" and
// "€" anywhere, cut by the block's end or not, before a zero or not.
TEST(BlockText, ReadsUtf8TheSameWhereverItsCharactersAre) {
  constexpr size_t kSize = 150;
  const std::string kE = "\xC3\xA9", kEuro = "\xE2\x82\xAC";
  // Takes each character's length from its lead byte alone. That works because the zeros placed
  // below fall on a lead byte or after a whole character, not inside one. A character that reaches
  // past count gives one U+FFFD: with "é" at 10 and a count of 11, 10 + 2 > 11.
  const auto expected = [&](const std::string& bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && bytes[i] != 0;) {
      const size_t length = bytes[i] == 'x' ? 1 : bytes[i] == kE[0] ? 2 : 3;
      text += i + length > count ? kFffd : bytes.substr(i, length);
      i += length;
    }
    return text;
  };
  for (size_t start = 0; start < 16; ++start) {
    for (size_t at = 0; at + 2 <= kSize; ++at) {
      // A zero in place of "é", right after it, right after "€", or none.
      for (const size_t zeroAfter : {size_t{0}, size_t{2}, size_t{43}, kSize}) {
        std::string bytes(kSize, 'x');
        bytes.replace(at, 2, kE);
        // The second character goes in only where all three of its bytes fit, that is up to at =
        // 107. Otherwise replace would lengthen the string beyond kSize or throw.
        if (at + 40 + 3 <= kSize) bytes.replace(at + 40, 3, kEuro);
        if (at + zeroAfter < kSize) bytes[at + zeroAfter] = 0;
        // The dashes shift the data's alignment, and the 0xE9 lies one past the largest count. A
        // read beyond the block would show up as a wrong text or encoding.
        const std::string padded = std::string(start, '-') + bytes + "\xE9";
        const char* data = padded.data() + start;
        // at + 1 cuts "é" after its first byte and at + 2 ends right behind it; at + 41 and at +
        // 42 cut "€" after one and two bytes.
        for (const size_t count : {kSize, at + 1, at + 2, at + 41, at + 42, size_t{64}}) {
          if (count > kSize) continue;
          std::string text;
          const std::string want = expected(bytes, count);
          EXPECT_EQ(MakeBlockText(text, data, count, FileMark::none, 10), BlockEncoding::utf8);
          ASSERT_EQ(text, want) << "start " << start << ", é at " << at << ", count " << count;
          // The same text is wanted with the mark, since both ways of reading give one U+FFFD for
          // a character cut by the block's end. The offset of 10 lies past the mark, so no bytes
          // are dropped as part of it.
          MakeBlockText(text, data, count, FileMark::utf8, 10);
          ASSERT_EQ(text, want) << "with the mark: start " << start << ", é at " << at << ", count "
                                << count;
        }
      }
    }
  }
}

// UTF-16 is read eight ASCII units a step the same way: a unit of more than
// one byte or a zero unit anywhere, either byte order, either parity.
TEST(BlockText, ReadsUtf16TheSameWhereverItsFirstWideUnitOrZeroIs) {
  constexpr size_t kUnits = 80;
  for (const bool big : {false, true}) {
    // Splits a unit into its two bytes in the chosen order: 0xE9 is E9 00 in LE and 00 E9 in BE.
    // Its value fits in one byte, yet it needs two in UTF-8, so it cannot be copied the way ASCII
    // is.
    const auto unit = [big](unsigned u) {
      const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
      return big ? std::string{high, low} : std::string{low, high};
    };
    for (size_t wide = 0; wide <= kUnits; ++wide) {  // kUnits: none
      for (const size_t zeroAfter : {size_t{0}, size_t{1}, size_t{9}, kUnits}) {
        std::string bytes;
        std::string text;  // expected
        for (size_t k = 0; k < kUnits; ++k) {
          const bool isZero = k == wide + zeroAfter;
          bytes += unit(isZero ? 0 : k == wide ? 0xE9 : 'x');
          // The bytes go on after the zero unit while the expected text stops, so units behind the
          // zero must not show. With zeroAfter 0 the zero takes the place of the wide unit.
          if (k >= wide + zeroAfter) continue;
          text += k == wide ? "\xC3\xA9" : "x";
        }
        for (const size_t shift : {size_t{0}, size_t{1}, size_t{7}}) {
          const std::string padded = std::string(shift, '-') + bytes + "\xE9";
          std::string got = "?";
          // The size passed leaves out the trailing 0xE9. The offset of 1000 is even, so no unit
          // is cut; the shift changes only the address in memory, not the place in the file.
          MakeBlockText(got, padded.data() + shift, bytes.size(),
                        big ? FileMark::utf16be : FileMark::utf16le, 1000);
          ASSERT_EQ(got, text) << (big ? "BE" : "LE") << ", wide unit at " << wide
                               << ", zero after " << zeroAfter << ", shift " << shift;
        }
      }
    }
  }
}

// The display text is made again for every block: once it has room for a
// block's text, the next block of the same kind and size needs no new room.
TEST(BlockText, KeepsTheTextsRoomFromBlockToBlock) {
  // The kinds differ in how far the text outgrows the block. The five bytes of "caf\xE9 " become
  // six in ANSI and seven with the UTF-8 mark, so 10000 bytes give 12000 and 14000.
  const struct {
    const char* label;
    FileMark mark;
    std::string unit;
  } kinds[] = {
      {"ASCII", FileMark::none, "a"},
      {"UTF-8", FileMark::none, kPrivet},
      {"ANSI", FileMark::none, "caf\xE9 "},
      {"UTF-8 with the mark, replaced bytes", FileMark::utf8, "caf\xE9 "},
      {"UTF-16 LE", FileMark::utf16le, std::string("a\0", 2)},
      {"UTF-16 BE", FileMark::utf16be, "\x65\xE5"},
  };
  for (const auto& kind : kinds) {
    std::string block;
    while (block.size() < 10000) block += kind.unit;
    // Trims the block to whole units so that its end cuts no character: kPrivet has 12 bytes, and
    // 10000 / 12 * 12 is 9996. Without this the ANSI and UTF-8 kinds could end in a stray U+FFFD.
    block.resize(10000 / kind.unit.size() * kind.unit.size());
    std::string text;
    MakeBlockText(text, block.data(), block.size(), kind.mark, 0x10000);
    // Taken after the first call, which may have to make room. If the address stays the same
    // afterwards, the string has kept its buffer; the pointer is only compared, not read through.
    const char* const room = text.data();
    for (int again = 0; again < 3; ++again) {
      MakeBlockText(text, block.data(), block.size(), kind.mark, 0x10000);
      EXPECT_EQ(text.data(), room) << kind.label;
    }
  }
}

// Pins the layout exactly: offset, two spaces, two groups of eight bytes with a wider gap between
// them, then the characters, with 0x20 to 0x7E as themselves and anything else as a dot. A short
// line is padded so that its characters stay in the same column. CR LF stands between lines and
// not after the last.
TEST(HexDump, ShowsSixteenBytesALine) {
  struct Case {
    const char* label;
    uint64_t start;
    // The caller picks the width; it does not follow from the offset. The case at offset 16 still
    // shows sixteen digits.
    bool longOffsets;
    std::string bytes;
    std::string dump;
  };
  const Case cases[] = {
      {"one whole line", 0x800, false,
       Bytes("Hello\r\n\0\xFF"
             "ABCDEFG",
             16),
       "00000800  48 65 6C 6C 6F 0D 0A 00  FF 41 42 43 44 45 46 47  Hello....ABCDEFG"},
      {"and a short line", 0x800, false,
       Bytes("Hello\r\n\0\xFF"
             "ABCDEFGxyz",
             19),
       "00000800  48 65 6C 6C 6F 0D 0A 00  FF 41 42 43 44 45 46 47  Hello....ABCDEFG\r\n"
       "00000810  78 79 7A                                          xyz"},
      {"lines from the block's start, not aligned", 7, false,
       Bytes("\0\x01\x1F\x20\x7E\x7F\x80\xFE\xFF", 9),
       "00000007  00 01 1F 20 7E 7F 80 FE  FF                       ... ~...."},
      {"a line of one group", 0xABCDEF, false, "01234567",
       "00ABCDEF  30 31 32 33 34 35 36 37                           01234567"},
      {"past 4 GiB", 0x10000FFF8, true,
       Bytes("\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
             "!",
             17),
       "000000010000FFF8  00 00 00 00 00 00 00 00  FF FF FF FF FF FF FF FF  ................\r\n"
       "0000000100010008  21                                                !"},
      {"a long offset under 4 GiB", 16, true, "z",
       "0000000000000010  7A                                                z"},
      {"nothing", 0x800, false, "", ""},
  };
  for (const Case& c : cases) {
    std::string dump = "left over";
    MakeHexDump(dump, c.bytes.data(), c.bytes.size(), c.start, c.longOffsets);
    EXPECT_EQ(dump, c.dump) << c.label;
  }
}

// Selecting a byte's hex digits by HexDumpColumnOf picks that byte's, on every
// line, in both offset widths.
TEST(HexDump, PlacesEachBytesHexDigitsWhereItsColumnSays) {
  const std::string bytes = PatternBytes(300, 5);
  for (const bool longOffsets : {false, true}) {
    // The counts sit on both sides of the edges: one group (8 and 9), one line (16 and 17), and
    // many lines with a short last one, as 300 is 18 * 16 + 12.
    for (const size_t count :
         {size_t{1}, size_t{8}, size_t{9}, size_t{16}, size_t{17}, size_t{300}}) {
      std::string dump;
      // The second line starts at 0xFFFFFFF0 + 16 = 0x100000000, which has nine hex digits.
      // HexDumpColumnOf is not told the start, so the offset field must keep its width there or
      // the columns would shift.
      MakeHexDump(dump, bytes.data(), count, 0xFFFFFFF0, longOffsets);
      for (size_t i = 0; i < count; ++i) {
        char hex[3];
        // The cast keeps a byte above 0x7F from being sign extended where char is signed. 0xE9
        // would otherwise print as FFFFFFE9 and be cut to "FF" by the three-byte buffer.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
        const size_t column = HexDumpColumnOf(i, longOffsets);
        // Stops the test before the index below could run past the dump. It holds for the last
        // byte too, because the character column follows the hex.
        ASSERT_LT(column + 2, dump.size());
        EXPECT_EQ(dump.substr(column, 2), hex) << "byte " << i << " of " << count;
        // A space on both sides shows that the column points at the first of exactly two digits,
        // not into the offset or a neighbouring byte.
        EXPECT_EQ(dump[column - 1], ' ') << "byte " << i << " of " << count;
        EXPECT_EQ(dump[column + 2], ' ') << "byte " << i << " of " << count;
      }
    }
  }
}

#ifndef _WIN32
// Collects all that the command writes to its standard output. If the pipe cannot be opened the
// result is empty, and the exit status is not looked at. In the test below an empty result fails
// at the comparison of line counts.
std::string OutputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}
#endif

// Our lines against xxd's of the same bytes at the same offset: the offset,
// the bytes' hex at HexDumpColumnOf and the characters of each line.
TEST(HexDump, AgreesWithXxd) {
#ifdef _WIN32
  GTEST_SKIP() << "xxd is compared with natively";
#else
  // The shell's status is not zero when xxd is missing, and the test is then skipped rather than
  // failed.
  if (std::system("xxd -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "xxd is not installed";
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The first 256 bytes hold each byte value once, so the runs of 456 and 300 bytes compare the
  // hex and the character of every value.
  const std::string bytes = all + PatternBytes(200, 9);
  TempDir dir;
  const std::string path = dir.File("block.bin");
  struct Case {
    uint64_t start;
    size_t count;
    bool longOffsets;
  };
  // 0xFFFFFFC9 + 55 is 0x100000000, so that block's last byte is the last one eight digits can
  // name. The block at 0xFFFFFFF9 passes 4 GiB on its second line, at 0x100000009, and so asks for
  // long offsets.
  for (const Case& c :
       {Case{0, 456, false}, Case{7, 300, false}, Case{0xFFFFFFC9, 55, false},
        Case{0xFFFFFFF9, 45, true}, Case{0x123456789A, 456, true}, Case{3, 1, false}}) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", " + std::to_string(c.count) + " bytes");
    WriteBytes(path, bytes.substr(0, c.count));
    // The options bring xxd close to our format: -u for upper case, -c 16 for the line length and
    // -o to add the start to the offsets shown. The quotes keep a path with spaces in one piece.
    const std::string expected =
        OutputOf("xxd -u -c 16 -o " + std::to_string(c.start) + " '" + path + "'");
    std::string dump;
    MakeHexDump(dump, bytes.data(), c.count, c.start, c.longOffsets);
    const size_t digits = c.longOffsets ? 16 : 8;
    std::vector<std::string> ourLines, theirLines;
    // The dump has no line end after its last line, so the last piece is found when find returns
    // npos, and substr then takes the rest. The step sets at to a meaningless value at that point,
    // but the condition ends the loop before it is used.
    for (size_t at = 0, end = 0; end != std::string::npos; at = end + 2) {
      end = dump.find("\r\n", at);
      ourLines.push_back(dump.substr(at, end == std::string::npos ? end : end - at));
    }
    // xxd ends its last line with a newline too, so here a search that finds nothing means that
    // all lines are taken.
    for (size_t at = 0, end = 0; (end = expected.find('\n', at)) != std::string::npos;
         at = end + 1) {
      theirLines.push_back(expected.substr(at, end - at));
    }
    // Must be an ASSERT, because the loop below indexes both lists by our line numbers.
    ASSERT_EQ(ourLines.size(), theirLines.size());
    for (size_t line = 0; line < ourLines.size(); ++line) {
      const std::string& ours = ourLines[line];
      const std::string& their = theirLines[line];
      const size_t colon = their.find(':');
      ASSERT_NE(colon, std::string::npos) << their;
      // Compared as numbers because the two may pad their offsets to different widths.
      EXPECT_EQ(std::stoull(ours.substr(0, digits), nullptr, 16),
                std::stoull(their.substr(0, colon), nullptr, 16));
      std::string ourHex, theirHex;
      for (size_t i = line * 16; i < c.count && i < line * 16 + 16; ++i) {
        ourHex += dump.substr(HexDumpColumnOf(i, c.longOffsets), 2);
      }
      // xxd puts ": " after the offset and writes the bytes in pairs: 32 digits and 7 spaces make
      // the 39 columns. Spaces are dropped, since our grouping differs, and a short line then
      // yields just its own digits.
      for (size_t i = colon + 2; i < colon + 2 + 39 && i < their.size(); ++i) {
        if (their[i] != ' ') theirHex += their[i];
      }
      EXPECT_EQ(ourHex, theirHex) << "line " << line;
      // Our hex field is 32 digits, 15 spaces and one more between the groups, 48 in all, and two
      // spaces follow, hence 50. With eight offset digits the characters start at column 60. On
      // xxd's side two spaces follow its 39 columns.
      EXPECT_EQ(ours.substr(digits + 2 + 50), their.substr(colon + 2 + 39 + 2)) << "line " << line;
    }
  }
#endif
}

}  // namespace
