// The two rules for numbers typed into boxes: atol's, for the viewer's jump
// boxes, and the dialogs' number boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "NumberText.h"

namespace {

constexpr uint64_t kMax = UINT64_MAX;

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
    // No cap on the characters read, unlike a dialog's box.
    {std::string(70, ' ') + "-5", 4294967291u, 18446744073709551611u},
    {std::string(70, '0') + "5", 5, 5},
};

TEST(AtolNumberTest, ReadsBothWidthsByTheSameRule) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ReadAtolNumber32(c.text.c_str()), c.narrow);
    EXPECT_EQ(ReadAtolNumber64(c.text.c_str()), c.wide);
  }
}

TEST(DialogNumberTest, ReadsSpaceSignAndDigitsAndIgnoresTheRest) {
  struct Reading {
    std::string text;
    uint64_t value;
  };
  const Reading readings[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {" \t\n\v\f\r42", 42},
      {"+42", 42},
      {"-42", kMax - 41},
      {"-0", 0},
      {"12abc", 12},
      {"12 34", 12},
      {"0x1F", 0},
      {"4294967297", 4294967297u},
      {"18446744073709551615", kMax},
      // Kept modulo 2^64, with no overflow error.
      {"18446744073709551616", 0},
      {"18446744073709551617", 1},
      {"99999999999999999999", 7766279631452241919u},
      {"-18446744073709551615", 1},
      // Only the first 63 characters are read.
      {std::string(62, ' ') + "5", 5},
      {std::string(62, '0') + "79", 7},
      {"-" + std::string(61, '0') + "89", kMax - 7},
  };
  for (const Reading& reading : readings) {
    uint64_t value = 123;
    EXPECT_TRUE(ReadDialogNumber(reading.text.c_str(), value)) << '"' << reading.text << '"';
    EXPECT_EQ(value, reading.value) << '"' << reading.text << '"';
  }
}

TEST(DialogNumberTest, TextWithoutADigitWhereOneBelongsDoesNotRead) {
  const std::string texts[] = {
      "",
      "   ",
      "-",
      "+",
      "+-1",
      "- 1",
      "abc",
      std::string("\xA0") + "5",  // a no-break space is no white space
      ".5",
      std::string(63, ' ') + "5",
      std::string(62, ' ') + "+5",
  };
  for (const std::string& text : texts) {
    uint64_t value = 123;
    EXPECT_FALSE(ReadDialogNumber(text.c_str(), value)) << '"' << text << '"';
    EXPECT_EQ(value, 123u) << "a failed reading leaves the value: \"" << text << '"';
  }
}

}  // namespace
