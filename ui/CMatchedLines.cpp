#include "CMatchedLines.h"

#include <algorithm>

#include "WideText.h"

namespace {

// Large enough that most lines lie in one piece, small enough to read per row shown.
constexpr uint64_t kPieceSize = 64u << 10;

bool IsUtf16(FileMark mark) { return mark == FileMark::utf16le || mark == FileMark::utf16be; }

}  // namespace

CMatchedLines::CMatchedLines(CFile& file, FileMark mark, uint64_t end)
    : m_file(file), m_mark(mark), m_end(end), m_width(IsUtf16(mark) ? 2 : 1) {}

void CMatchedLines::Load(uint64_t offset) {
  const uint64_t start = offset - offset % kPieceSize;
  if (start == m_pieceStart) return;
  m_pieceStart = UINT64_MAX;
  const uint64_t count = std::min(kPieceSize, m_end - start);
  m_piece.resize(static_cast<size_t>(count));
  m_file.Seek(static_cast<int64_t>(start));
  uint32_t got = 0;
  while (got < count) {
    const uint32_t read = m_file.Read(m_piece.data() + got, static_cast<uint32_t>(count - got));
    if (read == 0) break;
    got += read;
  }
  // A file cut since the search reads as ending where it now ends.
  m_piece.resize(got);
  m_pieceStart = start;
}

bool CMatchedLines::IsLineFeedAt(uint64_t at) const {
  const size_t i = static_cast<size_t>(at - m_pieceStart);
  if (i + m_width > m_piece.size()) return false;
  switch (m_mark) {
    case FileMark::utf16le:
      return m_piece[i] == '\n' && m_piece[i + 1] == '\0';
    case FileMark::utf16be:
      return m_piece[i] == '\0' && m_piece[i + 1] == '\n';
    default:
      return m_piece[i] == '\n';
  }
}

uint64_t CMatchedLines::LineStart(uint64_t offset, uint64_t floor) {
  // A unit's two bytes never straddle a piece: pieces start at even offsets.
  uint64_t at = std::min(offset, m_end) - std::min(offset, m_end) % m_width;
  while (at >= floor + m_width) {
    const uint64_t unit = at - m_width;
    Load(unit);
    if (m_pieceStart == UINT64_MAX || unit - m_pieceStart >= m_piece.size()) return floor;
    if (IsLineFeedAt(unit)) return at;
    at = unit;
  }
  return floor;
}

uint64_t CMatchedLines::LineEnd(uint64_t offset) {
  uint64_t at = offset - offset % m_width;
  while (at < m_end) {
    Load(at);
    if (m_pieceStart == UINT64_MAX || at - m_pieceStart >= m_piece.size()) return at;
    // A search through the piece in place, rather than a call per unit.
    const char* begin = m_piece.data() + (at - m_pieceStart);
    const char* stop = m_piece.data() + m_piece.size();
    if (m_width == 1) {
      const char* feed = std::find(begin, stop, '\n');
      if (feed != stop) return m_pieceStart + static_cast<uint64_t>(feed - m_piece.data()) + 1;
      at = m_pieceStart + m_piece.size();
      continue;
    }
    for (; at + 2 <= m_pieceStart + m_piece.size(); at += 2) {
      if (IsLineFeedAt(at)) return at + 2;
    }
    if (at < m_pieceStart + m_piece.size()) return m_pieceStart + m_piece.size();
  }
  return m_end;
}

void CMatchedLines::Bytes(uint64_t from, uint64_t to, std::vector<char>& out) {
  out.clear();
  for (uint64_t at = from; at < to;) {
    Load(at);
    const uint64_t inPiece = at - m_pieceStart;
    if (m_pieceStart == UINT64_MAX || inPiece >= m_piece.size()) return;
    const uint64_t count = std::min<uint64_t>(to - at, m_piece.size() - inPiece);
    out.insert(out.end(), m_piece.begin() + static_cast<ptrdiff_t>(inPiece),
               m_piece.begin() + static_cast<ptrdiff_t>(inPiece + count));
    at += count;
  }
}

CString CMatchedLines::Text(uint64_t offset) {
  const uint64_t start = LineStart(offset);
  // Four bytes make the longest character: enough for the characters shown.
  const uint64_t readTo = std::min(m_end, start + maxTextLength * 4 + 4);
  const uint64_t lineEnd = LineEnd(start);
  std::vector<char> bytes;
  Bytes(start, std::min(readTo, lineEnd), bytes);
  // The line end is no part of what is shown: its line feed, then a CR before it.
  const bool whole = lineEnd <= readTo;
  size_t count = bytes.size();
  const auto endsWith = [&](char c) {
    if (count < m_width) return false;
    const char* unit = bytes.data() + count - m_width;
    switch (m_mark) {
      case FileMark::utf16le:
        return unit[0] == c && unit[1] == '\0';
      case FileMark::utf16be:
        return unit[0] == '\0' && unit[1] == c;
      default:
        return unit[0] == c;
    }
  };
  if (whole && endsWith('\n')) count -= m_width;
  if (whole && endsWith('\r')) count -= m_width;
  CString text;
  MakeBlockText(text, bytes.data(), count, m_mark, start, whole);
  // Characters, not bytes: a UTF-8 sequence starts at every byte but 10xxxxxx.
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > maxTextLength) {
      text.resize(i);
      break;
    }
  }
  return text;
}
