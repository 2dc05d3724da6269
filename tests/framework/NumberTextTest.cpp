// The reading rule of the dialogs' number boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "NumberText.h"

namespace {

constexpr uint64_t kMax = UINT64_MAX;

TEST(NumberTextTest, ReadsSpaceSignAndDigitsAndIgnoresTheRest) {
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
    EXPECT_TRUE(ReadNumberText(reading.text.c_str(), value)) << '"' << reading.text << '"';
    EXPECT_EQ(value, reading.value) << '"' << reading.text << '"';
  }
}

TEST(NumberTextTest, TextWithoutADigitWhereOneBelongsDoesNotRead) {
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
    EXPECT_FALSE(ReadNumberText(text.c_str(), value)) << '"' << text << '"';
    EXPECT_EQ(value, 123u) << "a failed reading leaves the value: \"" << text << '"';
  }
}

}  // namespace
