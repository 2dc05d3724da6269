#include "LineFeedScan.h"

#include "Sse2.h"

// Where the compiler can build a function for AVX2 alone, the byte count
// takes 32 bytes a step on processors that have it, chosen as it runs: the
// count then costs a fraction of the read that brought the bytes in.
#if defined(PLANKVIEW_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PLANKVIEW_AVX2 1
#endif

namespace {

int BitsSet(unsigned mask) {
#if defined(__GNUC__)
  return __builtin_popcount(mask);
#else
  int bits = 0;
  for (; mask != 0; mask &= mask - 1) ++bits;
  return bits;
#endif
}

// The line feed's 16-bit value as the load of its two bytes sees it on this
// little-endian machine.
uint16_t UnitInMemory(LineUnits units) { return units == LineUnits::utf16be ? 0x0A00 : 0x000A; }

bool IsLineFeed(const char* at, LineUnits units) {
  switch (units) {
    case LineUnits::bytes:
      return *at == '\n';
    case LineUnits::utf16le:
      return at[0] == '\n' && at[1] == 0;
    case LineUnits::utf16be:
      return at[0] == 0 && at[1] == '\n';
  }
  return false;
}

#ifdef PLANKVIEW_SSE2
inline __m128i Load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The lanes of 16 bytes that hold a line feed, all bits set.
inline __m128i Matches(const char* at, LineUnits units, __m128i lineFeed) {
  return units == LineUnits::bytes ? _mm_cmpeq_epi8(Load(at), lineFeed)
                                   : _mm_cmpeq_epi16(Load(at), lineFeed);
}

inline __m128i LineFeedLanes(LineUnits units) {
  return units == LineUnits::bytes ? _mm_set1_epi8('\n')
                                   : _mm_set1_epi16(static_cast<short>(UnitInMemory(units)));
}

// Byte lanes count up to 255 matches before they are summed; two counters
// let two loads be compared at once.
uint64_t CountBytes(const char* data, size_t count, size_t* done) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  uint64_t total = 0;
  size_t i = 0;
  while (i + 32 <= count) {
    size_t steps = (count - i) / 32;
    if (steps > 255) steps = 255;
    __m128i first = zero;
    __m128i second = zero;
    for (size_t step = 0; step < steps; ++step, i += 32) {
      first = _mm_sub_epi8(first, _mm_cmpeq_epi8(Load(data + i), lineFeed));
      second = _mm_sub_epi8(second, _mm_cmpeq_epi8(Load(data + i + 16), lineFeed));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(first, zero), _mm_sad_epu8(second, zero));
    total += static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
  *done = i;
  return total;
}

#ifdef PLANKVIEW_AVX2
__attribute__((target("avx2"))) uint64_t CountBytesAvx2(const char* data, size_t count,
                                                        size_t* done) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  uint64_t total = 0;
  size_t i = 0;
  while (i + 128 <= count) {
    size_t steps = (count - i) / 128;
    if (steps > 255) steps = 255;
    // Four counters in named registers: the loads then go at the cache's speed.
    __m256i first = zero;
    __m256i second = zero;
    __m256i third = zero;
    __m256i fourth = zero;
    for (size_t step = 0; step < steps; ++step, i += 128) {
      const auto* at = reinterpret_cast<const __m256i*>(data + i);
      first = _mm256_sub_epi8(first, _mm256_cmpeq_epi8(_mm256_loadu_si256(at), lineFeed));
      second = _mm256_sub_epi8(second, _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), lineFeed));
      third = _mm256_sub_epi8(third, _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 2), lineFeed));
      fourth = _mm256_sub_epi8(fourth, _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 3), lineFeed));
    }
    const __m256i sums = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero)),
        _mm256_add_epi64(_mm256_sad_epu8(third, zero), _mm256_sad_epu8(fourth, zero)));
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    total += static_cast<uint64_t>(_mm_cvtsi128_si32(half)) +
             static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half)));
  }
  *done = i;
  return total;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// 16-bit lanes count up to 32767 matches, summed as signed pairs.
uint64_t CountUnits(const char* data, size_t count, LineUnits units, size_t* done) {
  const __m128i lineFeed = LineFeedLanes(units);
  const __m128i ones = _mm_set1_epi16(1);
  uint64_t total = 0;
  size_t i = 0;
  while (i + 16 <= count) {
    size_t steps = (count - i) / 16;
    if (steps > 32767) steps = 32767;
    __m128i lanes = _mm_setzero_si128();
    for (size_t step = 0; step < steps; ++step, i += 16) {
      lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(Load(data + i), lineFeed));
    }
    __m128i sums = _mm_madd_epi16(lanes, ones);
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    total += static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
  }
  *done = i;
  return total;
}
#endif

}  // namespace

uint64_t CountLineFeeds(const char* data, size_t count, LineUnits units) {
  const size_t width = LineFeedWidth(units);
  uint64_t total = 0;
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  if (units != LineUnits::bytes) {
    total = CountUnits(data, count, units, &i);
  } else {
#ifdef PLANKVIEW_AVX2
    if (HasAvx2()) total = CountBytesAvx2(data, count, &i);
#endif
    size_t rest = 0;
    total += CountBytes(data + i, count - i, &rest);
    i += rest;
  }
#endif
  for (; i + width <= count; i += width) total += IsLineFeed(data + i, units);
  return total;
}

size_t AfterLineFeed(const char* data, size_t count, uint64_t n, LineUnits units) {
  const size_t width = LineFeedWidth(units);
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const __m128i lineFeed = LineFeedLanes(units);
  for (; i + 16 <= count; i += 16) {
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(Matches(data + i, units, lineFeed)));
    // A unit sets two bits of the mask; its low one marks where it starts.
    if (width == 2) mask &= 0x5555u;
    const int found = BitsSet(mask);
    if (static_cast<uint64_t>(found) < n) {
      n -= static_cast<uint64_t>(found);
      continue;
    }
    for (; n > 1; --n) mask &= mask - 1;
    return i + static_cast<size_t>(LowestBit(mask)) + width;
  }
#endif
  for (; i + width <= count; i += width) {
    if (IsLineFeed(data + i, units) && --n == 0) return i + width;
  }
  return SIZE_MAX;
}
