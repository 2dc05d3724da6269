#include "ZeroScan.h"

// Many bytes a step where SSE2 is there (every x86-64), bytewise elsewhere.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PLANKVIEW_SSE2 1
#endif

#ifdef PLANKVIEW_SSE2
namespace {

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void Store(char* at, __m128i bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes); }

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

void AssignToFirstZero(std::string& text, const char* data, size_t count) {
  // Growing fills the new bytes first, so the text keeps its room between
  // calls: a run of full pieces of the same size grows it only once.
  if (text.size() < count) text.resize(count);
  char* out = &text[0];
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  // Stores only what is known to come before the first zero.
  for (; i + 64 <= count; i += 64) {
    const __m128i a = Load(data + i), b = Load(data + i + 16);
    const __m128i c = Load(data + i + 32), d = Load(data + i + 48);
    const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0) break;
    Store(out + i, a);
    Store(out + i + 16, b);
    Store(out + i + 32, c);
    Store(out + i + 48, d);
  }
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = Load(data + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) != 0) break;
    Store(out + i, bytes);
  }
#endif
  for (; i < count && data[i] != 0; ++i) out[i] = data[i];
  text.resize(i);
}
