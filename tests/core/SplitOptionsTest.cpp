/*
 * Checks both directions between a part's number and its file name, working on option values and
 * strings. OutputName goes forward: it joins the mask, the part number times the incrementer, and
 * the extension. NumberNamed goes back from a bare file name to the part number, and gives 0 when
 * no part has that name. Tables fix the edge cases of each, and a round trip over many
 * combinations ties them together. The later tests add zero-padding through digits, and the naming
 * that NameAfterSource sets up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SplitOptions.h"

namespace {

// Sets only the three naming fields and leaves digits at its default, which pads nothing; tests
// that want padding set it afterwards.
SplitOptions Naming(const std::string& mask, int32_t incrementer, const std::string& extension) {
  SplitOptions options;
  options.mask = mask;
  options.incrementer = incrementer;
  options.extension = extension;
  return options;
}

// The default mask, incrementer and extension are checked only through the names they make.
TEST(SplitOptions, DefaultsNameTheFirstPartFile_1) {
  const SplitOptions options;
  EXPECT_EQ(options.mode, EqualSize);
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
    // The part's place in the split, counted from 1, not the number in its name: k 2 with
    // incrementer 5 gives File_10.txt.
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
    const std::string name = Naming(c.mask, c.incrementer, c.extension).OutputName(c.k);
    EXPECT_EQ(name, c.name);
    // Casting k first keeps the product signed and 64 bits wide, so 2 * -3 is -6 and 214770 * 9999
    // is 2147485230, which an int32_t could not hold.
    const int64_t number = static_cast<int64_t>(c.k) * c.incrementer;
    // A second opinion from printf, for numbers that %d can print. Part 214769 at incrementer 9999
    // gives 2147475231 and is compared; part 214770 is past INT32_MAX and rests on the table
    // alone.
    if (number >= INT32_MIN && number <= INT32_MAX) {
      // snprintf keeps at most 127 characters here, so a row with a longer name would fail the
      // comparison even if OutputName were right.
      char printed[128];
      std::snprintf(printed, sizeof printed, "%s%d%s", c.mask.c_str(), static_cast<int>(number),
                    c.extension.c_str());
      EXPECT_EQ(name, printed);
    }
  }
}

// The number is worked out from the name, so the table checks it against the
// names OutputName gives, and names that no number gives.
TEST(SplitOptions, NumberNamedIsThePartWhoseFileHasTheName) {
  struct NumberCase {
    const char* label;
    std::string mask;
    int32_t incrementer;
    std::string extension;
    // A file name without its folder, even where the mask has one.
    std::string name;
    // The expected part number; 0 means that no part has the name.
    uint64_t number;
  };
  // For mask src.sha2, extension 6 and incrementer 5, taking both ends off src.sha256 leaves 5,
  // and 5 / 5 is part 1. With src.sha and incrementer 100 the 256 left over is no multiple, so the
  // answer is 0.
  const NumberCase cases[] = {
      {"the first part", "src.sha", 256, "", "src.sha256", 1},
      {"a later part", "src.sha", 128, "", "src.sha256", 2},
      {"no multiple of the incrementer", "src.sha", 100, "", "src.sha256", 0},
      {"the number split by the extension", "src.sha2", 5, "6", "src.sha256", 1},
      {"the mask's folder left out", "out/dir/src.sha", 64, "", "src.sha256", 4},
      {"letters in other cases", "SRC.Sha", 256, "", "src.SHA256", 1},
      {"the extension in other cases", "File_", 1, ".TXT", "file_7.txt", 7},
      // Windows drops the dots and spaces that end a name.
      {"an extension of dots and spaces", "src.sha", 256, ". .", "src.sha256", 1},
      {"an extension ending in a dot", "File_", 2, ".txt.", "File_6.txt", 3},
      {"a leading zero", "src.sha", 1, "", "src.sha0256", 0},
      {"the number 0", "x", 1, "", "x0", 0},
      {"no number", "File_", 1, ".txt", "File_.txt", 0},
      {"not a number", "File_", 1, ".txt", "File_1a.txt", 0},
      {"another mask", "File_", 1, ".txt", "Part_1.txt", 0},
      {"another extension", "File_", 1, ".txt", "File_1.bin", 0},
      {"the last number there is", "n", 1, "", "n18446744073709551615", 18446744073709551615u},
      {"past 64 bits", "n", 1, "", "n18446744073709551616", 0},
      {"a negative incrementer", "File_", -3, ".txt", "File_-6.txt", 2},
      {"a negative incrementer, no sign", "File_", -3, ".txt", "File_6.txt", 0},
      {"a sign without a negative incrementer", "File_", 3, ".txt", "File_-6.txt", 0},
      {"an incrementer of 0", "File_", 0, ".txt", "File_0.txt", 1},
      // Every part is one file then: the first is the one that has the name.
      {"an extension with a folder", "x", 1, "/../src.sha256", "SRC.sha256", 1},
      {"an extension with a folder, another name", "x", 1, "/../all.txt", "src.sha256", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Naming(c.mask, c.incrementer, c.extension).NumberNamed(c.name), c.number);
  }
}

TEST(SplitOptions, NumberNamedFindsEveryPartByItsOwnName) {
  // No padding, a width that larger numbers outgrow, and one as wide as the longest unsigned
  // 64-bit number.
  for (const int32_t digits : {0, 3, 20}) {
    for (const int32_t incrementer : {1, 3, 256, 9999, -7}) {
      // The last value is past 32 bits before it is multiplied, yet its product with 9999 still
      // fits in 64 bits.
      for (const uint64_t k :
           {uint64_t{1}, uint64_t{2}, uint64_t{10}, uint64_t{1000001}, uint64_t{1} << 40}) {
        SCOPED_TRACE("digits " + std::to_string(digits) + ", incrementer " +
                     std::to_string(incrementer) + ", part " + std::to_string(k));
        SplitOptions options = Naming("dir/File_", incrementer, ".txt");
        options.digits = digits;
        const std::string name = options.OutputName(k);
        // NumberNamed takes no folder, so dir/ is cut off first. With digits 3 and incrementer -7,
        // part 10 is dir/File_-070.txt, and File_-070.txt must give 10 again.
        EXPECT_EQ(options.NumberNamed(name.substr(name.rfind('/') + 1)), k);
      }
    }
  }
}

// With digits the number is zero-padded to that width, and a number that
// outgrows it is written as it is; no other spelling names a part.
TEST(SplitOptions, DigitsPadTheNumberAndNameOnlyThatSpelling) {
  struct DigitsCase {
    int32_t digits;
    uint64_t k;
    std::string name;
  };
  // These rows must hold both ways: the number gives the name and the name gives the number.
  const DigitsCase written[] = {
      {3, 1, "File_001.txt"},     {3, 12, "File_012.txt"}, {3, 999, "File_999.txt"},
      {3, 1000, "File_1000.txt"}, {1, 7, "File_7.txt"},    {20, 1, "File_00000000000000000001.txt"},
  };
  for (const DigitsCase& c : written) {
    SCOPED_TRACE(c.name);
    SplitOptions options = Naming("File_", 1, ".txt");
    options.digits = c.digits;
    EXPECT_EQ(options.OutputName(c.k), c.name);
    EXPECT_EQ(options.NumberNamed(c.name), c.k);
  }
  // k is not read in these rows, as the loop expects 0 for each. File_01000.txt fails because 1000
  // has outgrown three digits and is written without a leading zero.
  const DigitsCase unnamed[] = {
      {3, 0, "File_01.txt"},                             // narrower than the width
      {3, 0, "File_0001.txt"},                           // padded past it
      {3, 0, "File_1.txt"},     {0, 0, "File_001.txt"},  // no padding asked for
      {3, 0, "File_01000.txt"},
  };
  for (const DigitsCase& c : unnamed) {
    SCOPED_TRACE(c.name);
    SplitOptions options = Naming("File_", 1, ".txt");
    options.digits = c.digits;
    EXPECT_EQ(options.NumberNamed(c.name), 0u);
  }
  // The minus sign does not count towards the width: part 3 is 3 * -2 = -6, written as a sign and
  // three digits.
  SplitOptions negative = Naming("File_", -2, ".txt");
  negative.digits = 3;
  EXPECT_EQ(negative.OutputName(3), "File_-006.txt");
  EXPECT_EQ(negative.NumberNamed("File_-006.txt"), 3u);
}

// As 7-Zip and HJSplit name parts: big.log.001, big.log.002, ... in the
// folder given, which the checksum list's name follows too.
TEST(SplitOptions, NamesAfterTheSource) {
  SplitOptions options;
  // Values that NameAfterSource has to replace; if the 5 stayed, the first part would be numbered
  // 005.
  options.mask = "Part_";
  options.extension = ".bin";
  options.incrementer = 5;
  options.NameAfterSource("big.log");
  EXPECT_EQ(options.OutputName(1), "big.log.001");
  EXPECT_EQ(options.OutputName(2), "big.log.002");
  EXPECT_EQ(options.OutputName(1000), "big.log.1000");
  EXPECT_EQ(options.NumberNamed("big.log.002"), 2u);
  // This is the form of the checksum list's name. What follows big.log. is no number, so the list
  // is not taken for a part.
  EXPECT_EQ(options.NumberNamed("big.log.sha256"), 0u);
}

}  // namespace
