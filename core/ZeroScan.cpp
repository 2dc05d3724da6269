#include "ZeroScan.h"

#include "Sse2.h"

size_t LengthToFirstZero(const char* data, size_t count) {
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const auto load = [data](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  // Text without a zero is the common case: four loads folded into one test
  // per 64 bytes keep the scan well under the cost of the copy that follows.
  for (; i + 64 <= count; i += 64) {
    const __m128i low = _mm_min_epu8(load(i), load(i + 16));
    const __m128i high = _mm_min_epu8(load(i + 32), load(i + 48));
    const __m128i least = _mm_min_epu8(low, high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(load(i), _mm_setzero_si128()));
    if (mask != 0) return i + static_cast<size_t>(LowestBit(static_cast<unsigned>(mask)));
  }
#endif
  while (i < count && data[i] != 0) ++i;
  return i;
}
