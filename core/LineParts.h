// LineParts: where the parts of a split by lines end (coreutils' split -l),
// found in the pieces the copy reads, so that the source is read once.
#pragma once

#include <cstddef>
#include <cstdint>

class LineParts {
 public:
  static constexpr size_t npos = SIZE_MAX;

  // Parts of linesPerPart lines (a line ends just after its line feed); a
  // value of 0 is taken as 1.
  explicit LineParts(uint64_t linesPerPart);

  // The next count bytes of the source, read on from the last call: where in
  // them the part being cut ends (just after its last line feed), or npos
  // when every one of them belongs to it. After an end, the bytes that follow
  // it are the next part's: call again with them.
  size_t PartEnd(const char* data, size_t count);

  // Parts of linesPerPart lines in a source of lines lines (its line feeds,
  // and one for bytes after the last of them): the last part holds the rest.
  static uint64_t PartCount(uint64_t lines, uint64_t linesPerPart);

 private:
  uint64_t m_linesPerPart;
  uint64_t m_left;  // lines the part being cut still lacks
};
