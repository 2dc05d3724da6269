// The display rule's scan and copy against a plain byte loop, for a zero at every
// place around its 16- and 64-byte steps and at every alignment of the start.
#include <gtest/gtest.h>

#include <string>

#include "ZeroScan.h"

namespace {

size_t PlainLength(const char* data, size_t count) {
  size_t i = 0;
  while (i < count && data[i] != 0) ++i;
  return i;
}

TEST(ZeroScan, FindsTheFirstZeroWhereverItIs) {
  constexpr size_t kSize = 200;
  for (size_t start = 0; start < 16; ++start) {
    for (size_t zero = 0; zero <= kSize; ++zero) {  // kSize: no zero at all
      std::string bytes(start + kSize + 1, 'x');
      bytes[start + kSize] = '\0';  // past count: must not be seen
      if (zero < kSize) bytes[start + zero] = '\0';
      if (zero + 70 < kSize) bytes[start + zero + 70] = '\0';  // a later zero changes nothing
      const char* data = bytes.data() + start;
      for (const size_t count : {kSize, zero, zero + 1, size_t{64}, size_t{0}}) {
        if (count > kSize) continue;
        ASSERT_EQ(LengthToFirstZero(data, count), PlainLength(data, count))
            << "start " << start << ", zero at " << zero << ", count " << count;
        // Into a text that was longer, shorter or the same before.
        for (const size_t before : {size_t{0}, count, kSize + 40}) {
          std::string text(before, '?');
          AssignToFirstZero(text, data, count);
          ASSERT_TRUE(text == std::string(data, PlainLength(data, count)))
              << "start " << start << ", zero at " << zero << ", count " << count << ", text of "
              << before;
        }
      }
    }
  }
}

TEST(ZeroScan, HighBytesAreNotZeros) {
  const std::string bytes(300, '\x80');
  EXPECT_EQ(LengthToFirstZero(bytes.data(), bytes.size()), 300u);
  const std::string ff(300, '\xff');
  EXPECT_EQ(LengthToFirstZero(ff.data(), 130), 130u);
  std::string text;
  AssignToFirstZero(text, ff.data(), 130);
  EXPECT_TRUE(text == ff.substr(0, 130));
}

}  // namespace
