// Many bytes a step where SSE2 is there (every x86-64), bytewise elsewhere:
// the scans over a block's or a file's bytes test for PLANKVIEW_SSE2.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>

#include <cstdint>
#define PLANKVIEW_SSE2 1

// The number of the lowest bit set in a mask from _mm_movemask_epi8 (or four
// of them put together), which must not be 0.
inline int LowestBit(uint64_t mask) {
#if defined(__GNUC__)
  return __builtin_ctzll(mask);
#else
  int bit = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++bit;
  }
  return bit;
#endif
}
#endif
