#include "PatternScan.h"

#include <algorithm>

#include "SearchPattern.h"
// Sixteen bytes at a time where SSE2 is there. The C library's memchr is not
// used: on some runtimes (Wine's among them) it looks at one byte at a time.
#include "Sse2.h"
#include "TextSearch.h"

namespace {

constexpr size_t npos = TextSearch::npos;

// How a step's places are picked out: see Scan.
enum { paired, oneFirst, anyFirst };

#ifdef PLANKVIEW_SSE2

// A probe's values, each in every lane.
struct Wanted {
  __m128i values[kMaxForms];
  __m128i orMask;
  int count = 0;
  size_t offset = 0;

  Wanted() = default;
  explicit Wanted(const SearchPattern::Probe& probe)
      : orMask(_mm_set1_epi8(static_cast<char>(probe.orMask))),
        count(probe.count),
        offset(probe.offset) {
    for (int k = 0; k < count; ++k) values[k] = _mm_set1_epi8(static_cast<char>(probe.values[k]));
  }

  // The lanes of the sixteen places from at whose probe byte passes.
  __m128i Hits(const char* at) const {
    const __m128i v =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset)), orMask);
    __m128i hit = _mm_cmpeq_epi8(v, values[0]);
    if (count > 1) {
      for (int k = 1; k < count; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, values[k]));
    }
    return hit;
  }
};

uint64_t Mask(__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v0))) |
         (static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v1))) << 16) |
         (static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v2))) << 32) |
         (static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v3))) << 48);
}

int HighestBit64(uint64_t mask) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(mask);
#else
  int bit = 63;
  while (!(mask >> 63)) {
    mask <<= 1;
    --bit;
  }
  return bit;
#endif
}

// Places that surely hold no match, told cheaply. A text whose bytes
// include a run above 0x7F (letters outside ASCII) cannot match where no such
// byte lies: in a file mostly of ASCII one 16-byte load tells that for as
// many places as the run is long and 15 more, and the loads skip on by that
// much. Otherwise, and where that fails, a step of 64 places whose first
// probes of one value (with their pair of cases) all fail is skipped.
template <size_t kForms, bool kOneValue>
struct QuietPlaces {
  __m128i values[kForms];
  __m128i orMasks[kForms];
  size_t offsets[kForms];
  // The places [i, i + highStride) hold no match when the 16 bytes from
  // i + highFirst are all ASCII: every form's run reaches into those bytes.
  size_t highFirst = SIZE_MAX;
  size_t highStride = 0;

  QuietPlaces(const Wanted (&probes)[kForms], const SearchPattern* const (&forms)[kForms]) {
    size_t latestStart = 0;
    bool runs = true;
    for (size_t k = 0; k < kForms; ++k) {
      values[k] = probes[k].values[0];
      orMasks[k] = probes[k].orMask;
      offsets[k] = probes[k].offset;
      const size_t run = forms[k]->m_highLength;
      runs = runs && run > 0;
      if (run == 0) continue;
      highFirst = std::min(highFirst, forms[k]->m_highAt + run - 1);
      latestStart = std::max(latestStart, forms[k]->m_highAt);
    }
    if (runs && highFirst + 16 > latestStart) {
      highStride = std::min<size_t>(64, highFirst + 16 - latestStart);
    }
    // Too short a stride costs more than it saves.
    if (highStride < 16) highStride = 0;
  }

  bool AnyFirstAt(const char* at) const {
    __m128i some = _mm_setzero_si128();
    for (size_t k = 0; k < kForms; ++k) {
      const auto* from = reinterpret_cast<const __m128i*>(at + offsets[k]);
      const __m128i v0 = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(from), orMasks[k]), values[k]);
      const __m128i v1 =
          _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(from + 1), orMasks[k]), values[k]);
      const __m128i v2 =
          _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(from + 2), orMasks[k]), values[k]);
      const __m128i v3 =
          _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(from + 3), orMasks[k]), values[k]);
      some = _mm_or_si128(some, _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3)));
    }
    return _mm_movemask_epi8(some) != 0;
  }

  bool AllAscii(const char* at) const {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) == 0;
  }
  // The same for four strides on from at, in one test.
  bool AllAscii4(const char* at) const {
    const auto load = [&](size_t k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k * highStride));
    };
    return _mm_movemask_epi8(
               _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)))) == 0;
  }

  // The first step of 64 places from i, up to end, that may hold a match;
  // where the steps ran out (i + 64 > end) when none does. The loads read no
  // further than a step's own: highFirst < m_minLength, and the stride at
  // most 64.
  size_t Next(const char* data, size_t i, size_t end) const {
    for (; i + 64 <= end; i += 64) {
      if (highStride != 0) {
        while (i + 3 * highStride + 64 <= end && AllAscii4(data + i + highFirst)) {
          i += 4 * highStride;
        }
        while (i + 64 <= end && AllAscii(data + i + highFirst)) i += highStride;
        if (i + 64 > end) break;
      }
      if (!kOneValue || AnyFirstAt(data + i)) break;
    }
    return i;
  }
  // The same backward: the end of the last step before high, down to lo.
  size_t Previous(const char* data, size_t high, size_t lo) const {
    for (; high >= lo + 64; high -= 64) {
      if (highStride != 0) {
        while (high >= lo + 64 + 3 * highStride &&
               AllAscii4(data + high - 4 * highStride + highFirst)) {
          high -= 4 * highStride;
        }
        while (high >= lo + 64 && AllAscii(data + high - highStride + highFirst))
          high -= highStride;
        if (high < lo + 64) break;
      }
      if (!kOneValue || AnyFirstAt(data + high - 64)) break;
    }
    return high;
  }
};
#endif

// The first (the last, backward) place in [lo, hi) where one of the forms
// matches wholly inside data[0..size); at one place the first form counts.
// Sixty-four places a step: with paired probes (ASCII) a place qualifies
// where both pass, as they are compared side by side; otherwise the first
// probe of each form is looked at alone first, and only a step where one
// passes is looked at further (kMode: paired, oneFirst or anyFirst).
template <bool kBackward, int kMode, size_t kForms>
size_t Scan(const std::vector<std::unique_ptr<SearchPattern>>& patterns, const char* data,
            size_t size, size_t lo, size_t hi, uint64_t start, size_t* length) {
  const SearchPattern* forms[kForms];
  size_t ends[kForms];  // each form's places end where its shortest match no longer fits
  size_t top = 0;
  for (size_t k = 0; k < kForms; ++k) {
    forms[k] = patterns[k].get();
    ends[k] = size < forms[k]->m_minLength ? 0 : std::min(hi, size - forms[k]->m_minLength + 1);
    top = std::max(top, ends[k]);
  }
  if (lo >= top) return npos;
  const auto matches = [&](size_t k, size_t at) {
    const SearchPattern& form = *forms[k];
    if (form.m_step == 2 && ((start + at) & 1) != 0) return false;
    const size_t n = form.MatchAt(data + at, size - at);
    if (n == 0) return false;
    if (length) *length = n;
    return true;
  };
  const auto matchesAnyAt = [&](size_t at) {
    for (size_t k = 0; k < kForms; ++k) {
      const SearchPattern& form = *forms[k];
      if (at < ends[k] && form.Passes(form.m_probes[0], data + at) &&
          form.Passes(form.m_probes[1], data + at) && matches(k, at)) {
        return true;
      }
    }
    return false;
  };
  size_t low = lo;  // what the wide steps leave to the bytewise loops: [low, top)
#ifdef PLANKVIEW_SSE2
  size_t common = hi;  // where every form's places end
  for (size_t k = 0; k < kForms; ++k) common = std::min(common, ends[k]);
  size_t high = std::max(common, lo);
  Wanted probeA[kForms];
  Wanted probeB[kForms];
  for (size_t k = 0; k < kForms; ++k) {
    probeA[k] = Wanted(forms[k]->m_probes[0]);
    probeB[k] = Wanted(forms[k]->m_probes[1]);
  }
  // A first probe of one value (with its pair of cases), as ASCII's always
  // are, is compared once a lane.
  const auto firstHits = [&](size_t k, const char* at) {
    if (kMode == anyFirst) return probeA[k].Hits(at);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probeA[k].offset));
    return _mm_cmpeq_epi8(_mm_or_si128(v, probeA[k].orMask), probeA[k].values[0]);
  };
  // Each form's candidates among the places [i, i + 64), one bit each, and
  // all of them together. Every load stays inside data: the last byte read
  // is at most i + 63 + offset <= ends[k] - 1 + m_minLength - 1 <= size - 1.
  uint64_t masks[kForms];
  const auto candidates = [&](size_t i) -> uint64_t {
    const char* at = data + i;
    if (kMode == paired) {
      // Both probes side by side: ASCII's bytes are everywhere.
      const Wanted& b = probeB[0];
      const auto both = [&](const char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b.offset));
        return _mm_and_si128(firstHits(0, p),
                             _mm_cmpeq_epi8(_mm_or_si128(v, b.orMask), b.values[0]));
      };
      const __m128i v0 = both(at);
      const __m128i v1 = both(at + 16);
      const __m128i v2 = both(at + 32);
      const __m128i v3 = both(at + 48);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3))) == 0) {
        return 0;
      }
      masks[0] = Mask(v0, v1, v2, v3);
      return masks[0];
    }
    // The first probes alone first.
    __m128i hits[kForms][4];
    __m128i some = _mm_setzero_si128();
    for (size_t k = 0; k < kForms; ++k) {
      for (int q = 0; q < 4; ++q) {
        hits[k][q] = firstHits(k, at + 16 * q);
        some = _mm_or_si128(some, hits[k][q]);
      }
    }
    if (_mm_movemask_epi8(some) == 0) return 0;
    uint64_t all = 0;
    for (size_t k = 0; k < kForms; ++k) {
      const Wanted& b = probeB[k];
      masks[k] = Mask(
          _mm_and_si128(hits[k][0], b.Hits(at)), _mm_and_si128(hits[k][1], b.Hits(at + 16)),
          _mm_and_si128(hits[k][2], b.Hits(at + 32)), _mm_and_si128(hits[k][3], b.Hits(at + 48)));
      if (forms[k]->m_step == 2) {
        masks[k] &= ((start + i) & 1) != 0 ? 0xAAAAAAAAAAAAAAAAu : 0x5555555555555555u;
      }
      all |= masks[k];
    }
    return all;
  };
  const auto checked = [&](size_t i, int bit) {
    for (size_t k = 0; k < kForms; ++k) {
      if (((masks[k] >> bit) & 1) != 0 && matches(k, i + static_cast<size_t>(bit))) return true;
    }
    return false;
  };
  const QuietPlaces<kForms, kMode == oneFirst> quiet(probeA, forms);
  if (!kBackward) {
    for (; low + 64 <= common; low += 64) {
      if (kMode != paired) {
        low = quiet.Next(data, low, common);
        if (low + 64 > common) break;
      }
      for (uint64_t all = candidates(low); all != 0; all &= all - 1) {
        const int bit = LowestBit(all);
        if (checked(low, bit)) return low + static_cast<size_t>(bit);
      }
    }
  } else {
    for (size_t at = top; at-- > high;) {
      if (matchesAnyAt(at)) return at;
    }
    for (; high >= lo + 64; high -= 64) {
      if (kMode != paired) {
        high = quiet.Previous(data, high, lo);
        if (high < lo + 64) break;
      }
      const size_t i = high - 64;
      for (uint64_t all = candidates(i); all != 0;) {
        const int bit = HighestBit64(all);
        if (checked(i, bit)) return i + static_cast<size_t>(bit);
        all &= ~(uint64_t{1} << bit);
      }
    }
    top = high;
  }
#endif
  if (!kBackward) {
    for (size_t at = low; at < top; ++at) {
      if (matchesAnyAt(at)) return at;
    }
  } else {
    for (size_t at = top; at-- > lo;) {
      if (matchesAnyAt(at)) return at;
    }
  }
  return npos;
}

}  // namespace

template <bool kBackward>
size_t FindPattern(const std::vector<std::unique_ptr<SearchPattern>>& patterns, const char* data,
                   size_t size, size_t lo, size_t hi, uint64_t start, size_t* length) {
  if (patterns.empty()) return npos;
  bool oneValue = true;
  for (const auto& p : patterns) oneValue = oneValue && p->m_probes[0].count == 1;
  if (patterns.size() == 2) {
    return oneValue ? Scan<kBackward, oneFirst, 2>(patterns, data, size, lo, hi, start, length)
                    : Scan<kBackward, anyFirst, 2>(patterns, data, size, lo, hi, start, length);
  }
  if (patterns[0]->m_ascii)
    return Scan<kBackward, paired, 1>(patterns, data, size, lo, hi, start, length);
  return oneValue ? Scan<kBackward, oneFirst, 1>(patterns, data, size, lo, hi, start, length)
                  : Scan<kBackward, anyFirst, 1>(patterns, data, size, lo, hi, start, length);
}

template size_t FindPattern<false>(const std::vector<std::unique_ptr<SearchPattern>>&, const char*,
                                   size_t, size_t, size_t, uint64_t, size_t*);
template size_t FindPattern<true>(const std::vector<std::unique_ptr<SearchPattern>>&, const char*,
                                  size_t, size_t, size_t, uint64_t, size_t*);
