#include "TextSearch.h"

#include <cstring>
#include <vector>

// Sixteen bytes at a time where SSE2 is there. The C library's memchr is not
// used: on some runtimes (Wine's among them) it looks at one byte at a time.
#include "Sse2.h"

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }

}  // namespace

TextSearch::TextSearch(const std::string& text, bool matchCase)
    : m_text(text), m_matchCase(matchCase) {
  if (!m_matchCase) {
    for (char& c : m_text) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  }
  for (size_t k = m_text.size(); k-- > 1;) {
    if (m_text[k] != m_text[0]) {
      m_probe = k;
      break;
    }
  }
  if (m_probe == 0 && m_text.size() > 1) m_probe = m_text.size() - 1;
}

bool TextSearch::MatchesAt(const char* data) const {
  const size_t length = m_text.size();
  if (m_matchCase) {
    for (size_t k = 0; k < length; ++k) {
      if (data[k] != m_text[k]) return false;
    }
    return true;
  }
  for (size_t k = 0; k < length; ++k) {
    if (Lower(static_cast<unsigned char>(data[k])) != static_cast<unsigned char>(m_text[k])) {
      return false;
    }
  }
  return true;
}

size_t TextSearch::FindIn(const char* data, size_t size) const {
  const size_t length = m_text.size();
  if (length == 0 || size < length) return npos;
  const size_t starts = size - length + 1;  // positions a match can start at
  const auto first = static_cast<unsigned char>(m_text[0]);
  const auto probe = static_cast<unsigned char>(m_text[m_probe]);
  // A letter is compared with bit 5 set on both sides: exactly its two cases
  // come out equal.
  const unsigned char foldFirst = !m_matchCase && IsAsciiLetter(first) ? 0x20 : 0;
  const unsigned char foldProbe = !m_matchCase && IsAsciiLetter(probe) ? 0x20 : 0;
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const __m128i wantFirst = _mm_set1_epi8(static_cast<char>(first));
  const __m128i wantProbe = _mm_set1_epi8(static_cast<char>(probe));
  const __m128i orFirst = _mm_set1_epi8(static_cast<char>(foldFirst));
  const __m128i orProbe = _mm_set1_epi8(static_cast<char>(foldProbe));
  const auto candidates = [&](const char* at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m_probe));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, orFirst), wantFirst),
                         _mm_cmpeq_epi8(_mm_or_si128(b, orProbe), wantProbe));
  };
  // Every load stays inside data: the last byte read is at most
  // i + 31 + m_probe <= starts - 1 + length - 1 = size - 1.
  for (; i + 32 <= starts; i += 32) {
    const __m128i low = candidates(data + i);
    const __m128i high = candidates(data + i + 16);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                    (static_cast<unsigned>(_mm_movemask_epi8(high)) << 16);
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(LowestBit(mask));
      if (MatchesAt(data + at)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < starts; ++i) {
    if ((static_cast<unsigned char>(data[i]) | foldFirst) == first &&
        (static_cast<unsigned char>(data[i + m_probe]) | foldProbe) == probe &&
        MatchesAt(data + i)) {
      return i;
    }
  }
  return npos;
}

uint64_t TextSearch::FindInFile(CFile& file, uint64_t from) const {
  const size_t length = m_text.size();
  if (length == 0) return notFound;
  // Each read lands after the last length - 1 bytes of the one before.
  const size_t tail = length - 1;
  std::vector<char> buffer(tail + readSize);
  file.Seek(static_cast<int64_t>(from));
  uint64_t bufferAt = from;  // the file offset of buffer[0]
  size_t kept = 0;
  for (;;) {
    const uint32_t got = file.Read(buffer.data() + kept, readSize);
    if (got == 0) return notFound;
    const size_t held = kept + got;
    const size_t at = FindIn(buffer.data(), held);
    if (at != npos) return bufferAt + at;
    kept = held < tail ? held : tail;
    std::memmove(buffer.data(), buffer.data() + held - kept, kept);
    bufferAt += held - kept;
  }
}
