#include "ZeroScan.h"

// Many bytes a step where SSE2 is there (every x86-64), bytewise elsewhere.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PLANKVIEW_SSE2 1
#endif

#ifdef PLANKVIEW_SSE2
namespace {

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One bit for each of the sixteen bytes from at, set where the byte is zero.
int ZeroMask(const char* at) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(Load(at), _mm_setzero_si128()));
}

}  // namespace
#endif

size_t LengthToFirstZero(const char* data, size_t count) {
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  // Text without a zero is the common case: four loads folded into one test
  // per 64 bytes keep the scan well under the cost of the copy that follows.
  for (; i + 64 <= count; i += 64) {
    const __m128i low = _mm_min_epu8(Load(data + i), Load(data + i + 16));
    const __m128i high = _mm_min_epu8(Load(data + i + 32), Load(data + i + 48));
    const __m128i least = _mm_min_epu8(low, high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const int mask = ZeroMask(data + i);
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
