// A block's display text: its bytes up to the first zero, read in the legacy
// code page (Windows-1252 natively and in the test prefix), as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "BlockText.h"

namespace {

std::string TextOf(const std::string& bytes) {
  std::string text;
  MakeBlockText(text, bytes.data(), bytes.size());
  return text;
}

TEST(BlockText, ReadsEachByteAsTheCodePageDoes) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII, controls included", "line\r\nlone\rtab\t\x01\x1b\x7f~",
       "line\r\nlone\rtab\t\x01\x1b\x7f~"},
      {"letters",
       "caf\xE9 Gr\xF6\xDF"
       "e",
       "caf\xC3\xA9 Gr\xC3\xB6\xC3\x9F"
       "e"},
      {"0x80 to 0x9F", "\x80\x84\x8A\x99\x9F",
       "\xE2\x82\xAC\xE2\x80\x9E\xC5\xA0\xE2\x84\xA2\xC5\xB8"},
      // Unassigned in 1252: Windows reads each as the code point of its value.
      {"the five holes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"0xA0 to 0xFF", "\xA0\xA9\xBF\xC0\xD7\xFF",
       "\xC2\xA0\xC2\xA9\xC2\xBF\xC3\x80\xC3\x97\xC3\xBF"},
      {"up to the first zero", std::string("ab\xE9\0\x80z", 6), "ab\xC3\xA9"},
      {"a zero before any high byte", std::string("ab\0\xE9", 4), "ab"},
      {"a zero first", std::string("\0\xE9", 2), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(c.bytes), c.text) << c.label;
  }
}

// ASCII is copied many bytes a step: a high byte or a zero at any place around
// those steps, at any alignment, with bytes after it of both kinds, and into a
// text that was longer, shorter or the same before.
TEST(BlockText, ReadsTheSameWhereverTheFirstHighByteOrZeroIs) {
  constexpr size_t kSize = 200;
  // 'x', 0xE9 and 0x80 as UTF-8.
  const auto expected = [](const char* data, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && data[i] != 0; ++i) {
      text += data[i] == '\xE9' ? "\xC3\xA9" : data[i] == '\x80' ? "\xE2\x82\xAC" : "x";
    }
    return text;
  };
  for (size_t start = 0; start < 16; ++start) {
    for (size_t high = 0; high <= kSize; ++high) {  // kSize: none
      for (const size_t zeroAfter : {size_t{0}, size_t{1}, size_t{17}, size_t{70}, kSize}) {
        std::string bytes(start + kSize + 1, 'x');
        bytes[start + kSize] = '\xE9';  // past count: must not be read
        if (high < kSize) bytes[start + high] = '\xE9';
        if (high + 5 < kSize) bytes[start + high + 5] = '\x80';
        const size_t zero = high + zeroAfter;
        if (zero < kSize) bytes[start + zero] = '\0';
        const char* data = bytes.data() + start;
        for (const size_t count : {kSize, high, high + 1, size_t{64}}) {
          if (count > kSize) continue;
          for (const size_t before : {size_t{0}, count, 3 * kSize}) {
            std::string text(before, '?');
            MakeBlockText(text, data, count);
            ASSERT_EQ(text, expected(data, count))
                << "start " << start << ", high byte at " << high << ", zero at " << zero
                << ", count " << count << ", text of " << before;
          }
        }
      }
    }
  }
}

}  // namespace
