#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "NumberRule.h"

namespace {

struct NumberCase {
  std::string text;
  uint32_t narrow;
  uint64_t wide;
};

const NumberCase kNumberCases[] = {
    // No digits at all reads as 0.
    {"", 0, 0},
    {"   ", 0, 0},
    {"abc", 0, 0},
    {"-", 0, 0},
    {"+-5", 0, 0},  // one sign only
    {"- 5", 0, 0},  // nothing may stand between sign and digits
    {"0x10", 0, 0},
    // White space, signs, and digits up to the first other character.
    {"42", 42, 42},
    {"007", 7, 7},
    {"  42", 42, 42},
    {"\t\n\v\f\r 42", 42, 42},
    {"+42", 42, 42},
    {"-0", 0, 0},
    {"12abc", 12, 12},
    {"  12abc", 12, 12},
    {"1 2", 1, 1},
    {"-1", 4294967295u, 18446744073709551615u},
    {"  -12abc", 4294967284u, 18446744073709551604u},
    // The wrap of each width, with no overflow error.
    {"4294967295", 4294967295u, 4294967295u},
    {"4294967296", 0, 4294967296u},
    {"4294967297", 1, 4294967297u},
    {"-4294967295", 1, 18446744069414584321u},
    {"18446744073709551615", 4294967295u, 18446744073709551615u},
    {"18446744073709551616", 0, 0},
    {"18446744073709551617", 1, 1},
    {"99999999999999999999", 1661992959u, 7766279631452241919u},
};

TEST(NumberRule, ReadsBothWidthsByTheSameRule) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ReadNumber32(c.text.c_str()), c.narrow);
    EXPECT_EQ(ReadNumber64(c.text.c_str()), c.wide);
  }
}

}  // namespace
