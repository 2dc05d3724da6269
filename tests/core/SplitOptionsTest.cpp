/*
 * Pins down what a fresh SplitOptions holds and how OutputName builds a part's name: the mask,
 * then k times the incrementer in decimal, then the extension. Each table row is checked against a
 * literal name and, where the number fits 32 bits, against printf's rendering too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SplitOptions.h"

namespace {

TEST(SplitOptions, DefaultsNameTheFirstPartFile_1) {
  const SplitOptions options;
  EXPECT_EQ(options.mode, EqualSize);
  // A split by size refuses a maximum of 0, so untouched defaults cannot run.
  EXPECT_EQ(options.maxFileSize, 0u);
  EXPECT_EQ(options.fileCount, 0u);
  EXPECT_EQ(options.OutputName(1), "File_1.txt");
  EXPECT_EQ(options.OutputName(2), "File_2.txt");
}

TEST(SplitOptions, OutputNameJoinsMaskNumberAndExtension) {
  struct NameCase {
    std::string mask;
    int32_t incrementer;
    std::string extension;
    // 64 bits wide, since one row asks for part 4294967297.
    uint64_t k;
    std::string name;
  };
  const NameCase cases[] = {
      {"File_", 1, ".txt", 3, "File_3.txt"},
      {"File_", 5, ".txt", 1, "File_5.txt"},
      {"File_", 5, ".txt", 2, "File_10.txt"},
      {"part", 3, "", 1, "part3"},
      {"part", 3, "", 2, "part6"},
      {"part", 3, "", 3, "part9"},
      {"out/dir/part", 3, "", 3, "out/dir/part9"},
      {"x", 7, "bin", 4, "x28bin"},  // the extension needs no dot
      {"", 9999, "", 1, "9999"},
      {"File_", -3, ".txt", 2, "File_-6.txt"},
      {"File_", 1, ".txt", 2147483647, "File_2147483647.txt"},
      {"File_", 9999, ".txt", 214769, "File_2147475231.txt"},
      // Past the 32-bit range the number goes on growing instead of wrapping,
      // so no run names two parts alike.
      {"File_", 1, ".txt", 2147483648u, "File_2147483648.txt"},
      {"File_", 9999, ".txt", 214770, "File_2147485230.txt"},
      {"File_", 1, ".txt", 4294967297u, "File_4294967297.txt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitOptions options;
    options.mask = c.mask;
    options.incrementer = c.incrementer;
    options.extension = c.extension;
    const std::string name = options.OutputName(c.k);
    EXPECT_EQ(name, c.name);
    // Widened before multiplying: 214770 * 9999 = 2147485230 is past INT32_MAX.
    const int64_t number = static_cast<int64_t>(c.k) * c.incrementer;
    // %d takes an int, so part 214769 (2147475231) is compared and part 214770 is not.
    if (number >= INT32_MIN && number <= INT32_MAX) {
      char printed[128];
      std::snprintf(printed, sizeof printed, "%s%d%s", c.mask.c_str(), static_cast<int>(number),
                    c.extension.c_str());
      EXPECT_EQ(name, printed);
    }
  }
}

}  // namespace
