// CMatchedLines: the lines a Find All found, read from the file when they are
// wanted: where the line that holds an offset starts and ends, its bytes and
// its text as the viewer decodes it. Rows keep only a line's number and an
// offset in it, so everything else comes from here.
#pragma once

#include <cstdint>
#include <vector>

#include "BlockText.h"
#include "CFile.h"
#include "CString.h"

class CMatchedLines {
 public:
  // The most characters of a line that Text gives.
  static constexpr size_t maxTextLength = 500;

  // file: open for reading, searched up to end; its offset is this object's
  // to move. mark: the file's, which says how a line feed is written.
  CMatchedLines(CFile& file, FileMark mark, uint64_t end);

  // The first byte of the line that holds offset, not before floor.
  uint64_t LineStart(uint64_t offset, uint64_t floor = 0);
  // The first byte after the line that holds offset: just past its line feed,
  // or the end.
  uint64_t LineEnd(uint64_t offset);
  // The line that holds offset as the viewer decodes it, without its line
  // end, cut at maxTextLength characters.
  CString Text(uint64_t offset);
  // The file's bytes from..to, read through the same cache.
  void Bytes(uint64_t from, uint64_t to, std::vector<char>& out);

 private:
  // Reads the piece that holds offset, unless it is the one held.
  void Load(uint64_t offset);
  // Whether the line feed ends at file offset at + width - 1, at its alignment.
  bool IsLineFeedAt(uint64_t at) const;

  CFile& m_file;
  const FileMark m_mark;
  const uint64_t m_end;
  const unsigned m_width;  // bytes of one unit: 2 in UTF-16, else 1
  std::vector<char> m_piece;
  uint64_t m_pieceStart = UINT64_MAX;
};
