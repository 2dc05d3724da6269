// SplitOptions: how the split options dialog asks for a file to be split.
#pragma once

#include <cstdint>

#include "CString.h"

enum SplitMode : int32_t {
  EqualSize = 0,     // parts of at most the max file size
  FileCount = 1,     // a given number of parts
  LinesPerFile = 2,  // parts of a given number of lines, as coreutils' split -l
};

struct SplitOptions {
  static constexpr int maxMaskLength = 30;
  static constexpr int32_t minIncrementer = 1;
  static constexpr int32_t maxIncrementer = 9999;
  static constexpr uint32_t defaultLinesPerFile = 1000000;
  static constexpr int32_t minDigits = 0;
  static constexpr int32_t maxDigits = 20;  // a 64-bit part number has at most 20
  // The longest first line a split repeats at the start of every part.
  static constexpr uint32_t maxHeaderLength = 65536;

  // Fields in the order the dialog exchanges them.
  int32_t mode = EqualSize;  // a SplitMode; other values run no split
  // Bytes; 64 bits, so that a part may be larger than 4 GiB.
  uint64_t maxFileSize = 0;
  CString mask = "File_";
  int32_t incrementer = 1;
  uint32_t fileCount = 0;
  CString extension = ".txt";
  // Beside the parts, a list of their SHA-256 digests as sha256sum writes one.
  bool writeChecksums = false;
  // Every part ends just after a line feed (but for a line too long for a part).
  bool atLineEnds = false;
  // LinesPerFile: the lines of each part (the last one holds the rest).
  uint32_t linesPerFile = defaultLinesPerFile;
  // With atLineEnds or LinesPerFile: the source's first line, with its line
  // feed, is written again at the start of every part after the first.
  bool repeatHeader = false;
  // The part number in at least this many digits, zero-padded; 0 for none.
  int32_t digits = 0;
  // The parts' folder, in front of the mask; empty for the mask as it stands
  // (relative to the current folder).
  CString folder;
  // The dialog's choice that the parts be named like the source's
  // (big.log.001): NameAfterSource sets the fields it stands for.
  bool nameAfterSource = false;

  // Whether the first line goes again at the start of every part after the
  // first: asked for, in a mode that cuts at line ends.
  bool RepeatsHeader() const {
    return repeatHeader &&
           (mode == LinesPerFile || (atLineEnds && (mode == EqualSize || mode == FileCount)));
  }

  // The names 7-Zip and HJSplit give parts: the mask the source's file name
  // (no folder) and a dot, no extension, incrementer 1, three digits.
  void NameAfterSource(const CString& sourceName);

  // Name of the k-th output file (k = 1, 2, ...): the folder (when given),
  // mask, k * incrementer in decimal (zero-padded to digits), extension. The number is worked out
  // in 64 bits, so it never wraps and a run never repeats a name.
  CString OutputName(uint64_t k) const;
  // The k whose OutputName(k) ends in the file name name (its number as
  // written: zero-padded to digits, or longer), compared as Windows compares names (without ASCII
  // case, and with the dots and spaces that end a name dropped, as Windows drops them); 0 when
  // there is none. The folder is not compared: every part has the mask's folder, unless the
  // extension holds one, which gives every part one name (k is then 1). Worked out, not looked for,
  // so it costs nothing however many parts there are.
  uint64_t NumberNamed(const CString& name) const;
};
