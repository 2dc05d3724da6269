#include "ZeroScan.h"

// Sixteen bytes at a time where SSE2 is there (every x86-64), bytewise elsewhere.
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
#endif
  while (i < count && data[i] != 0) ++i;
  return i;
}
