// The end of a block's text against a plain byte loop, for a zero at every
// place around the scan's 16- and 64-byte steps and at every alignment of the start.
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
      }
    }
  }
}

TEST(ZeroScan, HighBytesAreNotZeros) {
  const std::string bytes(300, '\x80');
  EXPECT_EQ(LengthToFirstZero(bytes.data(), bytes.size()), 300u);
  const std::string ff(300, '\xff');
  EXPECT_EQ(LengthToFirstZero(ff.data(), 130), 130u);
}

}  // namespace
