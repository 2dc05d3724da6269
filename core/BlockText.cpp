#include "BlockText.h"

#include <algorithm>
#include <cstring>

#include "LegacyText.h"
#include "Sse2.h"
#include "ZeroScan.h"

namespace {

// Room kept past what a step may need at most: a many-byte store, a character
// and a replacement at either end of the block.
constexpr size_t kSlack = 64;

// Makes text at least size bytes long and returns where its bytes begin.
// std::string fills the bytes it grows by, so callers ask for little more than
// a block can need; shrinking keeps the room for the next block.
char* Room(CString& text, size_t size) {
  if (text.size() < size) text.resize(size);
  return &text[0];
}

void PutReplacement(char* out) {
  out[0] = '\xEF';
  out[1] = '\xBF';
  out[2] = '\xBD';
}

// Copies the bytes of data[0..count) up to the first that is zero or above
// 0x7F to out, and returns how many. It may store any of data[0..count) past
// them, so out needs room for count bytes. Scan and copy are one pass: a split
// makes the text of every piece an owner shows, and a separate scan and copy
// (the copy through the C library's memcpy, slow on some runtimes) would cost
// it twice the reading of each byte.
size_t CopyAscii(char* out, const char* data, size_t count) {
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const auto load = [data](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  const auto store = [out](size_t at, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
  };
  // Top bit set where a byte is zero or above 0x7F: as signed bytes less one
  // (saturating at -128), exactly those come out negative.
  const __m128i one = _mm_set1_epi8(1);
  const auto zeroOrHigh = [one](__m128i bytes) { return _mm_subs_epi8(bytes, one); };
  // Each step stores before it tests, so that the test may take over the
  // bytes' registers (SSE2 overwrites an operand) and the step is no longer
  // than a copy up to the first zero alone.
  for (; i + 64 <= count; i += 64) {
    const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
    store(i, a);
    store(i + 16, b);
    store(i + 32, c);
    store(i + 48, d);
    const __m128i ab = _mm_or_si128(zeroOrHigh(a), zeroOrHigh(b));
    const __m128i cd = _mm_or_si128(zeroOrHigh(c), zeroOrHigh(d));
    if (_mm_movemask_epi8(_mm_or_si128(ab, cd)) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = load(i);
    store(i, bytes);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(zeroOrHigh(bytes)));
    if (mask != 0) return i + static_cast<size_t>(LowestBit(mask));
  }
#endif
  for (; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == 0 || byte > 0x7F) break;
    out[i] = data[i];
  }
  return i;
}

// The UTF-8 character that starts with the byte above 0x7F at p[0], among
// p[0..n): its length (2 to 4); 0 when the bytes are no character (a lone
// continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF, a character broken off before n); or, when all of p[0..n) is the
// beginning of a character that p[n] would go on with, -n.
int SequenceAt(const unsigned char* p, size_t n) {
  const unsigned lead = p[0];
  int length = 0;
  // The range of the second byte; any later one is 0x80-0xBF.
  unsigned low = 0x80, high = 0xBF;
  if (lead < 0xC2) {
    return 0;  // a continuation byte, or the lead of an overlong 2-byte form
  } else if (lead < 0xE0) {
    length = 2;
  } else if (lead < 0xF0) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // U+D800-DFFF
  } else if (lead < 0xF5) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<size_t>(k) == n) return -k;
    const unsigned byte = p[k];
    if (byte < low || byte > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Reads data[i..count) up to its first zero byte as UTF-8 into text from
// text[o] on, and ends text there. cutAtStart: data[i] may go on with a
// character that began before the block, so 1-3 continuation bytes there are
// one U+FFFD. cutAtEnd: the start of a character that count cuts off is one
// U+FFFD; else its bytes are no character.
// With kReplace each other byte that is no character is one U+FFFD; without
// it the first such byte stops the reading, which returns false with its index
// in *bad and text unfinished.
template <bool kReplace>
bool DecodeUtf8(CString& text, size_t o, const char* data, size_t i, size_t count, bool cutAtStart,
                bool cutAtEnd, size_t* bad) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  // Each step keeps the room at least o + (count - i) + kSlack - 4: copying
  // keeps o - i, the replacements at the ends add 2 each, and one for a
  // byte in between is made room for where it is written.
  char* out = Room(text, o + (count - i) + kSlack);
  if (cutAtStart && i < count && IsContinuation(data[i])) {
    const size_t end = std::min(count, i + 3);
    ++i;
    while (i < end && IsContinuation(data[i])) ++i;
    PutReplacement(out + o);
    o += 3;
  }
  while (i < count) {
    const unsigned byte = bytes[i];
    if (byte < 0x80) {
      if (byte == 0) break;
      // Most scripts put single spaces and marks between their letters: only
      // a run of two or more is worth the many-bytes-a-step copy.
      if (i + 1 < count && bytes[i + 1] - 1u < 0x7Fu) {
        const size_t run = CopyAscii(out + o, data + i, count - i);
        i += run;
        o += run;
      } else {
        out[o++] = static_cast<char>(byte);
        ++i;
      }
      continue;
    }
    if (i + 4 <= count) {
      // Four bytes copied at once, before they are known to be a character:
      // what is not is written over (the room allows it).
      uint32_t four;
      std::memcpy(&four, data + i, 4);
      std::memcpy(out + o, &four, 4);
      // The common characters of two and three bytes, checked at once.
      const bool second = IsContinuation(data[i + 1]);
      if (byte - 0xC2u < 0x1Eu && second) {
        i += 2;
        o += 2;
        continue;
      }
      if (byte - 0xE1u < 0x0Fu && byte != 0xED && second && IsContinuation(data[i + 2])) {
        i += 3;
        o += 3;
        continue;
      }
    }
    const int length = SequenceAt(bytes + i, count - i);
    if (length > 0) {
      for (int k = 0; k < length; ++k) out[o + k] = data[i + k];
      i += static_cast<size_t>(length);
      o += static_cast<size_t>(length);
    } else if (length < 0 && cutAtEnd) {
      PutReplacement(out + o);
      o += 3;
      i = count;
    } else {
      if (!kReplace) {
        *bad = i;
        return false;
      }
      // Three bytes for one: room for the rest to be as bad.
      if (o + 3 + (count - i) + kSlack > text.size())
        out = Room(text, o + 3 * (count - i) + kSlack);
      PutReplacement(out + o);
      o += 3;
      ++i;
    }
  }
  text.resize(o);
  return true;
}

// A file without a mark: UTF-8 when the bytes up to the first zero are UTF-8
// (a character cut at either end of the block aside), else the code page's.
BlockEncoding UnmarkedText(CString& text, const char* data, size_t count, uint64_t start,
                           bool endsFile) {
  char* out = Room(text, count + kSlack);
  const size_t i = CopyAscii(out, data, count);
  if (i == count || data[i] == 0) {
    text.resize(i);
    return BlockEncoding::utf8;
  }
  // Nothing before the file's first byte nor after its last can have been cut:
  // a file in the code page may well end with a letter above 0x7F.
  size_t bad = 0;
  if (DecodeUtf8<false>(text, i, data, i, count, i == 0 && start > 0, !endsFile, &bad)) {
    return BlockEncoding::utf8;
  }
  // From the first byte above 0x7F on, the code page decides: there a byte may
  // start a character of two. Every byte before it is a character of its own.
  // No zero comes before the byte that broke the UTF-8.
  const size_t end = bad + LengthToFirstZero(data + bad, count - bad);
  text.resize(i);
  text += LegacyToUtf8(data + i, end - i);
  return BlockEncoding::ansi;
}

// A file with the UTF-8 mark, which the first three bytes of the file are.
void MarkedUtf8Text(CString& text, const char* data, size_t count, uint64_t start, bool endsFile) {
  const size_t i = start < 3 ? std::min<size_t>(static_cast<size_t>(3 - start), count) : 0;
  // A byte right after the mark goes on with nothing.
  DecodeUtf8<true>(text, 0, data, i, count, start + i > 3, !endsFile, nullptr);
}

size_t PutCodePoint(char* out, unsigned c) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }

// A file with a UTF-16 mark: its 16-bit units lie at even file offsets, the
// mark in the first.
template <bool kBigEndian>
void Utf16Text(CString& text, const char* data, size_t count, uint64_t start) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const auto unitAt = [bytes](size_t at) -> unsigned {
    return kBigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at] | bytes[at + 1] << 8;
  };
  // Room for ASCII, which UTF-16 doubles; more only when the text needs it.
  char* out = Room(text, count / 2 + kSlack);
  size_t o = 0;
  size_t i = 0;
  bool cut = false;
  if (start < 2) {
    i = std::min<size_t>(static_cast<size_t>(2 - start), count);  // the mark
  } else if (start % 2 != 0 && count != 0) {
    i = 1;  // the second half of a unit
    cut = true;
  }
  // A low surrogate first is the end of a pair cut by the block's start (or,
  // right after the mark, a lone one): one U+FFFD with a half unit before it.
  if (i + 2 <= count && IsLowSurrogate(unitAt(i))) {
    i += 2;
    cut = true;
  }
  if (cut) {
    PutReplacement(out);
    o = 3;
  }
  // Steps of up to 16 units (32 bytes), each at most 3 bytes of text and a pair
  // at the step's end 4 more.
  constexpr size_t kStepRoom = 16 * 3 + 4;
  while (i + 2 <= count) {
    if (o + kStepRoom + 3 > text.size()) out = Room(text, o + (count - i) / 2 * 3 + kSlack);
#ifdef PLANKVIEW_SSE2
    if (i + 32 <= count) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
      if (kBigEndian) {
        a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
        b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
      }
      // Units 1-0x7F are one byte each; as signed 16-bit numbers, those above
      // 0x7FFF are negative and fail the first test.
      const __m128i zero = _mm_setzero_si128();
      const __m128i limit = _mm_set1_epi16(0x80);
      const __m128i asciiA = _mm_and_si128(_mm_cmpgt_epi16(a, zero), _mm_cmplt_epi16(a, limit));
      const __m128i asciiB = _mm_and_si128(_mm_cmpgt_epi16(b, zero), _mm_cmplt_epi16(b, limit));
      if (_mm_movemask_epi8(_mm_and_si128(asciiA, asciiB)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_packus_epi16(a, b));
        o += 16;
        i += 32;
        continue;
      }
    }
#endif
    const size_t stepEnd = std::min(count, i + 32);
    for (; i + 2 <= stepEnd; i += 2) {
      const unsigned unit = unitAt(i);
      if (unit - 0xD800u >= 0x800u) {  // no surrogate
        if (unit == 0) {
          text.resize(o);
          return;
        }
        o += PutCodePoint(out + o, unit);
      } else if (IsHighSurrogate(unit)) {
        if (i + 4 > count) {
          // The pair cut by the block's end, with any byte of its second unit.
          PutReplacement(out + o);
          o += 3;
          i = count;
          break;
        }
        const unsigned next = unitAt(i + 2);
        if (IsLowSurrogate(next)) {
          o += PutCodePoint(out + o, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
          i += 2;
          continue;
        }
        PutReplacement(out + o);
        o += 3;
      } else {
        PutReplacement(out + o);  // a low surrogate alone
        o += 3;
      }
    }
  }
  // Half a unit, cut by the block's end.
  if (i < count) {
    PutReplacement(out + o);
    o += 3;
  }
  text.resize(o);
}

}  // namespace

FileMark MarkOf(const char* head, size_t count) {
  const auto byte = [head](size_t at) { return static_cast<unsigned char>(head[at]); };
  if (count >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return FileMark::utf8;
  if (count >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return FileMark::utf16le;
  if (count >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return FileMark::utf16be;
  return FileMark::none;
}

const char* EncodingName(BlockEncoding encoding) {
  switch (encoding) {
    case BlockEncoding::utf8:
      return "UTF-8";
    case BlockEncoding::utf16le:
      return "UTF-16 LE";
    case BlockEncoding::utf16be:
      return "UTF-16 BE";
    case BlockEncoding::ansi:
      break;
  }
  return "ANSI";
}

BlockEncoding MakeBlockText(CString& text, const char* data, size_t count, FileMark mark,
                            uint64_t start, bool endsFile) {
  switch (mark) {
    case FileMark::utf16le:
      Utf16Text<false>(text, data, count, start);
      return BlockEncoding::utf16le;
    case FileMark::utf16be:
      Utf16Text<true>(text, data, count, start);
      return BlockEncoding::utf16be;
    case FileMark::utf8:
      MarkedUtf8Text(text, data, count, start, endsFile);
      return BlockEncoding::utf8;
    case FileMark::none:
      break;
  }
  return UnmarkedText(text, data, count, start, endsFile);
}

namespace {

constexpr size_t kBytesPerLine = 16;
// After the offset: two spaces, 16 bytes of three characters with one more
// between the groups, a space more before the characters, and those 16.
constexpr size_t kLineAfterOffset = 2 + kBytesPerLine * 3 + 1 + 1 + kBytesPerLine;
// From the first hex digit of a line to its first character.
constexpr size_t kHexArea = kBytesPerLine * 3 + 1 + 1;

size_t OffsetDigits(bool longOffsets) { return longOffsets ? 16 : 8; }

// '0'-'9' for 0-9 and 'A'-'F' for 10-15; 'A' is 7 past the character after '9'.
char HexDigit(unsigned nibble) { return static_cast<char>('0' + nibble + (nibble > 9 ? 7 : 0)); }

char Shown(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

// Where byte k of a line has its two hex digits, from the line's first digit:
// three characters a byte, and one more between the groups of eight.
size_t ByteColumn(size_t k) { return k * 3 + (k >= 8 ? 1 : 0); }

// The hex area and the characters of the first present bytes of a line, the
// hex area all spaces past them, so that a short line's characters line up.
void PutBytes(char* hex, char* chars, const unsigned char* bytes, size_t present) {
  std::fill(hex, hex + kHexArea, ' ');
  for (size_t k = 0; k < present; ++k) {
    hex[ByteColumn(k)] = HexDigit(bytes[k] >> 4);
    hex[ByteColumn(k) + 1] = HexDigit(bytes[k] & 15);
    chars[k] = Shown(bytes[k]);
  }
}

// The 8 hex digits of value, eight at once: each nibble spread into a byte of
// its own, made a digit in every byte together, and stored high one first.
void PutHex32(char* out, uint32_t value) {
  uint64_t v = value;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  v = (v | v << 8) & 0x00FF00FF00FF00FFull;
  v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Full;  // byte j holds nibble j
  // Bytes of 10 and more get 7 added: adding 6 carries them into bit 4.
  v += 0x3030303030303030ull + 7 * ((v + 0x0606060606060606ull) >> 4 & 0x0101010101010101ull);
  for (int j = 7; j >= 0; --j, v >>= 8) out[j] = static_cast<char>(v & 0xFF);
}

// The hex area and the characters of a whole line of 16 bytes.
void PutLine(char* hex, char* chars, const unsigned char* bytes) {
#ifdef PLANKVIEW_SSE2
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const auto digits = [](__m128i n) {
    const __m128i past9 = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), past9);
  };
  const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(x, 4), nibble));
  const __m128i low = digits(_mm_and_si128(x, nibble));
  // Each byte's two digits side by side, then each pair in its place among spaces.
  alignas(16) char pairs[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(pairs), _mm_unpacklo_epi8(high, low));
  _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 16), _mm_unpackhi_epi8(high, low));
  const __m128i spaces = _mm_set1_epi8(' ');
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hex), spaces);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hex + 16), spaces);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hex + 32), spaces);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hex + kHexArea - 16), spaces);
  for (size_t k = 0; k < kBytesPerLine; ++k) std::memcpy(hex + ByteColumn(k), pairs + k * 2, 2);
  // 0x20-0x7E as signed bytes: above 0x1F and below 0x7F (0x80 and up are negative).
  const __m128i shown =
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F)));
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(chars),
      _mm_or_si128(_mm_and_si128(shown, x), _mm_andnot_si128(shown, _mm_set1_epi8('.'))));
#else
  PutBytes(hex, chars, bytes, kBytesPerLine);
#endif
}

}  // namespace

void MakeHexDump(CString& text, const char* data, size_t count, uint64_t start, bool longOffsets) {
  if (count == 0) {
    text.clear();
    return;
  }
  const size_t digits = OffsetDigits(longOffsets);
  const size_t lines = (count + kBytesPerLine - 1) / kBytesPerLine;
  const size_t last = count - (lines - 1) * kBytesPerLine;  // bytes on the last line
  // Every line but the last is whole and followed by "\r\n".
  text.resize(lines * (digits + kLineAfterOffset + 2) - 2 - (kBytesPerLine - last));
  char* out = &text[0];
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  for (size_t line = 0; line < lines; ++line, bytes += kBytesPerLine) {
    const uint64_t offset = start + line * kBytesPerLine;
    if (longOffsets) {
      PutHex32(out, static_cast<uint32_t>(offset >> 32));
      out += 8;
    }
    PutHex32(out, static_cast<uint32_t>(offset));
    out += 8;
    out[0] = out[1] = ' ';
    char* hex = out + 2;
    char* chars = hex + kHexArea;
    if (line + 1 < lines) {
      PutLine(hex, chars, bytes);
      chars[kBytesPerLine] = '\r';
      chars[kBytesPerLine + 1] = '\n';
      out = chars + kBytesPerLine + 2;
    } else {
      PutBytes(hex, chars, bytes, last);
    }
  }
}

size_t HexDumpColumnOf(size_t i, bool longOffsets) {
  const size_t digits = OffsetDigits(longOffsets);
  const size_t k = i % kBytesPerLine;
  return i / kBytesPerLine * (digits + kLineAfterOffset + 2) + digits + 2 + ByteColumn(k);
}
