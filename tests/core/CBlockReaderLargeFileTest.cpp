// The reader on a sparse file of 5 GiB: offsets past 4 GiB must stay exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CoreRigs.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kSize = 5 * kGiB;
constexpr uint64_t kJump = 2047;
// A point past 4 GiB whose value modulo 2^32 lands on nothing but zero bytes.
constexpr uint64_t kMarkerAt = (uint64_t{1} << 32) + 123456789;

class LargeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = rig.dir.File("large.bin");
    MakeSizedFile(path, kSize);
    WriteBytesAt(path, kMarkerAt - kJump, "before the marker");
    WriteBytesAt(path, kMarkerAt, "past four GiB");
    WriteBytesAt(path, kSize - kJump, "the last block");
    ASSERT_TRUE(rig.Open(path));
  }

  ReaderRig rig;
  std::string path;
};

TEST_F(LargeFile, SizeAndEndAreExact) {
  EXPECT_EQ(rig.reader.FileSize(), kSize);
  EXPECT_EQ(rig.window.controls.size, kSize);
  EXPECT_EQ(rig.reader.m_displayText, "");  // the file starts with zero bytes
  EXPECT_EQ(rig.reader.m_position, kJump);

  rig.reader.End();
  EXPECT_EQ(rig.reader.m_displayText, "the last block");
  EXPECT_EQ(rig.reader.m_position, kSize);

  rig.reader.Beginning();
  rig.GoTo(std::to_string(kSize));
  EXPECT_EQ(rig.reader.m_displayText, "the last block");
  EXPECT_EQ(rig.reader.m_position, kSize);
}

TEST_F(LargeFile, GoToAndBackReachPastFourGiB) {
  rig.GoTo(std::to_string(kMarkerAt + kJump));
  EXPECT_EQ(rig.reader.m_displayText, "past four GiB");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + kJump);
  EXPECT_EQ(rig.window.controls.position, kMarkerAt + kJump);

  rig.reader.Back();
  EXPECT_EQ(rig.reader.m_displayText, "before the marker");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt);

  rig.reader.Next();
  EXPECT_EQ(rig.reader.m_displayText, "past four GiB");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + kJump);
}

}  // namespace
