#include "ZeroScan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PLANKVIEW_SSE2 1
#endif

size_t LengthToFirstZero(const char* data, size_t count) {
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero));
    if (mask != 0) {
      int bit = 0;
      while (!(mask & (1 << bit))) ++bit;
      return i + static_cast<size_t>(bit);
    }
  }
#else
  // Eight bytes at a time: a word has a zero byte when this expression is non-zero.
  constexpr uint64_t ones = 0x0101010101010101ull;
  constexpr uint64_t highs = 0x8080808080808080ull;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if ((word - ones) & ~word & highs) break;
  }
#endif
  while (i < count && data[i] != 0) ++i;
  return i;
}
