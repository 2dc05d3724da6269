#include "TextSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

#include "CaseMapping.h"
#include "LegacyText.h"
// Sixteen bytes at a time where SSE2 is there. The C library's memchr is not
// used: on some runtimes (Wine's among them) it looks at one byte at a time.
#include "Sse2.h"

namespace {

// A character and its other cases: at most five forms.
constexpr int kMaxForms = 5;
// UTF-8 and UTF-16 take at most four bytes a character, the code pages two.
constexpr size_t kMaxFormBytes = 4;

}  // namespace

// One character of the text: the byte strings any of which stands for it
// there. No form is the start of another (UTF-8, UTF-16 and the code pages
// all encode so), so at most one of them matches at a place.
struct TextSearch::Unit {
  int count = 0;
  unsigned char length[kMaxForms] = {};
  char bytes[kMaxForms][kMaxFormBytes] = {};

  void Add(const std::string& form) {
    if (form.empty() || form.size() > kMaxFormBytes || count == kMaxForms) return;
    for (int k = 0; k < count; ++k) {
      if (length[k] == form.size() && std::memcmp(bytes[k], form.data(), form.size()) == 0) return;
    }
    length[count] = static_cast<unsigned char>(form.size());
    std::memcpy(bytes[count], form.data(), form.size());
    ++count;
  }
  // The lengths of its shortest and its longest form.
  size_t Shortest() const { return count == 0 ? 0 : *std::min_element(length, length + count); }
  size_t Longest() const { return count == 0 ? 0 : *std::max_element(length, length + count); }
};

enum class TextSearch::Encoding { utf8, legacy, utf16le, utf16be };

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }

// One character of the typed text: a code point, or a byte that is not UTF-8.
struct Typed {
  char32_t code;
  bool raw;
};

std::vector<Typed> Decode(const CString& text) {
  std::vector<Typed> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char lead = p[i];
    size_t more = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07, least = 0x10000;
    } else {
      out.push_back({lead, true});
      ++i;
      continue;
    }
    bool valid = i + more < size;
    for (size_t k = 1; valid && k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        valid = false;
      } else {
        code = (code << 6) | (p[i + k] & 0x3F);
      }
    }
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      out.push_back({lead, true});
      ++i;
      continue;
    }
    out.push_back({code, false});
    i += more + 1;
  }
  return out;
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string Utf16Of(char32_t c, bool bigEndian) {
  std::string s;
  const auto unit = [&](char32_t u) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    s += bigEndian ? high : low;
    s += bigEndian ? low : high;
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return s;
}

// The character and, unless the case must match, its lower and upper case
// and the other case of each of those, once each.
std::vector<char32_t> FormsOf(char32_t c, bool matchCase) {
  std::vector<char32_t> forms{c};
  if (matchCase) return forms;
  const char32_t lower = LowerCase(c);
  const char32_t upper = UpperCase(c);
  for (const char32_t f : {lower, upper, LowerCase(upper), UpperCase(lower)}) {
    if (std::find(forms.begin(), forms.end(), f) == forms.end()) forms.push_back(f);
  }
  return forms;
}

}  // namespace

// One form of the text: its characters' byte strings, and two places of a
// match whose bytes are checked many at a time before a place is compared in
// full.
class TextSearch::Pattern {
 public:
  // A place of a match whose byte is one of count values. With orMask 0x20 the
  // byte is compared with that bit set, so that exactly two bytes pass.
  struct Probe {
    size_t offset = 0;
    int count = 1;
    unsigned char orMask = 0;
    unsigned char values[kMaxForms] = {};
  };

  Pattern(std::vector<Unit> units, Encoding encoding);

  bool Passes(const Probe& probe, const char* at) const;
  // The length of the match at at, with room bytes there; 0 for none.
  size_t MatchAt(const char* at, size_t room) const;

  std::vector<Unit> m_units;
  size_t m_step;  // 2 where matches start at even file offsets only
  // Every character a single string, or an ASCII letter in both cases: the
  // text compared as bytes, its letters lower case where either case matches.
  bool m_simple = true;
  bool m_fold = false;
  bool m_ascii = false;  // simple, and every byte ASCII
  std::string m_bytes;
  size_t m_minLength = 0;
  size_t m_maxLength = 0;
  // The longest run of places, among those at a fixed distance from the
  // start, whose bytes are all above 0x7F, in an 8-bit form; none is 0 long.
  size_t m_highAt = 0;
  size_t m_highLength = 0;
  // The first probe stands out most: the scan looks at it alone first,
  // except for ASCII, whose bytes are everywhere.
  Probe m_probes[2];

 private:
  static Probe ProbeOf(size_t offset, const std::vector<unsigned char>& set);
  void ChooseAsciiProbes();
  void ChooseProbes(Encoding encoding);
};

TextSearch::Pattern::Pattern(std::vector<Unit> units, Encoding encoding)
    : m_units(std::move(units)),
      m_step(encoding == Encoding::utf16le || encoding == Encoding::utf16be ? 2 : 1) {
  for (const Unit& u : m_units) {
    m_minLength += u.Shortest();
    m_maxLength += u.Longest();
    const auto first = static_cast<unsigned char>(u.bytes[0][0]);
    if (u.count == 1) {
      m_bytes.append(u.bytes[0], u.length[0]);
    } else if (u.count == 2 && u.length[0] == 1 && u.length[1] == 1 && IsAsciiLetter(first) &&
               Lower(first) == Lower(static_cast<unsigned char>(u.bytes[1][0])) &&
               u.bytes[0][0] != u.bytes[1][0]) {
      m_bytes += static_cast<char>(Lower(first));
      m_fold = true;
    } else {
      m_simple = false;
    }
  }
  if (m_simple && m_fold) {
    // Folding lowers every letter of the data: a letter of one case only
    // cannot be among the single strings then.
    for (const Unit& u : m_units) {
      if (u.count != 1) continue;
      for (size_t k = 0; k < u.length[0]; ++k) {
        if (IsAsciiLetter(static_cast<unsigned char>(u.bytes[0][k]))) m_simple = false;
      }
    }
  }
  m_ascii = m_simple && m_step == 1;
  for (const char c : m_bytes) m_ascii = m_ascii && static_cast<unsigned char>(c) < 0x80;
  if (m_ascii) {
    ChooseAsciiProbes();
  } else {
    ChooseProbes(encoding);
  }
}

TextSearch::Pattern::Probe TextSearch::Pattern::ProbeOf(size_t offset,
                                                        const std::vector<unsigned char>& set) {
  Probe probe;
  probe.offset = offset;
  if (set.size() == 2 && (set[0] ^ set[1]) == 0x20) {
    probe.orMask = 0x20;
    probe.values[0] = set[0] | 0x20;
    return probe;
  }
  probe.count = static_cast<int>(set.size());
  std::copy(set.begin(), set.end(), probe.values);
  return probe;
}

// The text's first byte, and the last one that differs from it, so that runs
// of one byte rarely qualify.
void TextSearch::Pattern::ChooseAsciiProbes() {
  size_t probe = 0;
  for (size_t k = m_bytes.size(); k-- > 1;) {
    if (m_bytes[k] != m_bytes[0]) {
      probe = k;
      break;
    }
  }
  if (probe == 0 && m_bytes.size() > 1) probe = m_bytes.size() - 1;
  const auto byteSet = [&](size_t k) {
    const auto c = static_cast<unsigned char>(m_bytes[k]);
    if (m_fold && IsAsciiLetter(c)) {
      return std::vector<unsigned char>{c, static_cast<unsigned char>(c & ~0x20)};
    }
    return std::vector<unsigned char>{c};
  };
  m_probes[0] = ProbeOf(0, byteSet(0));
  m_probes[1] = ProbeOf(probe, byteSet(probe));
}

// Two places out of those that lie at the same distance from the start
// whichever forms the characters before them took. A byte that recurs in the
// text (a UTF-8 lead byte, the high byte of UTF-16 in one script, a zero) is
// likely to recur all through the file: the places whose bytes stand out are
// taken, the second as far from the first as can be.
void TextSearch::Pattern::ChooseProbes(Encoding encoding) {
  std::vector<std::vector<unsigned char>> sets;
  std::vector<bool> common;
  for (const Unit& u : m_units) {
    const size_t shortest = u.Shortest();
    for (size_t j = 0; j < shortest; ++j) {
      std::vector<unsigned char> set;
      for (int k = 0; k < u.count; ++k) {
        const auto b = static_cast<unsigned char>(u.bytes[k][j]);
        if (std::find(set.begin(), set.end(), b) == set.end()) set.push_back(b);
      }
      const size_t offset = sets.size();
      bool isCommon = (encoding == Encoding::utf16le && offset % 2 == 1) ||
                      (encoding == Encoding::utf16be && offset % 2 == 0);
      for (const unsigned char b : set) {
        // ASCII is everywhere in most files, whatever else they hold.
        if (b < 0x80 || (encoding == Encoding::utf8 && b >= 0xC0)) isCommon = true;
      }
      sets.push_back(std::move(set));
      common.push_back(isCommon);
    }
    if (shortest != u.Longest()) break;
  }
  const size_t places = sets.size();
  std::vector<size_t> shared(places, 0);
  for (size_t i = 0; i < places; ++i) {
    for (size_t j = 0; j < places; ++j) {
      if (i == j) continue;
      for (const unsigned char b : sets[i]) {
        if (std::find(sets[j].begin(), sets[j].end(), b) != sets[j].end()) {
          ++shared[i];
          break;
        }
      }
    }
  }
  // Fewer values, and one compare for a pair of cases, make a cheaper probe.
  const auto cost = [&](size_t k) {
    return sets[k].size() == 2 && (sets[k][0] ^ sets[k][1]) == 0x20 ? size_t{1} : sets[k].size();
  };
  const auto rank = [&](size_t k) {
    return std::make_tuple(common[k] ? 1 : 0, shared[k], cost(k));
  };
  size_t a = 0;
  for (size_t k = 1; k < places; ++k) {
    if (rank(k) < rank(a)) a = k;
  }
  size_t b = a;
  const auto distance = [&](size_t x) { return x > a ? x - a : a - x; };
  for (size_t k = 0; k < places; ++k) {
    if (k == a) continue;
    if (b == a || rank(k) < rank(b) || (rank(k) == rank(b) && distance(k) > distance(b))) b = k;
  }
  m_probes[0] = ProbeOf(a, sets[a]);
  m_probes[1] = ProbeOf(b, sets[b]);
  if (m_step == 2) return;
  for (size_t k = 0, run = 0; k < places; ++k) {
    bool high = true;
    for (const unsigned char v : sets[k]) high = high && v >= 0x80;
    run = high ? run + 1 : 0;
    if (run > m_highLength) {
      m_highLength = run;
      m_highAt = k + 1 - run;
    }
  }
}

bool TextSearch::Pattern::Passes(const Probe& probe, const char* at) const {
  const auto byte = static_cast<unsigned char>(at[probe.offset] | probe.orMask);
  for (int k = 0; k < probe.count; ++k) {
    if (byte == probe.values[k]) return true;
  }
  return false;
}

size_t TextSearch::Pattern::MatchAt(const char* at, size_t room) const {
  if (m_simple) {
    const size_t length = m_bytes.size();
    if (room < length) return 0;
    if (!m_fold) return std::memcmp(at, m_bytes.data(), length) == 0 ? length : 0;
    for (size_t k = 0; k < length; ++k) {
      if (Lower(static_cast<unsigned char>(at[k])) != static_cast<unsigned char>(m_bytes[k])) {
        return 0;
      }
    }
    return length;
  }
  size_t used = 0;
  for (const Unit& u : m_units) {
    int k = 0;
    for (; k < u.count; ++k) {
      const size_t n = u.length[k];
      if (n <= room - used && std::memcmp(at + used, u.bytes[k], n) == 0) break;
    }
    if (k == u.count) return 0;
    used += u.length[k];
  }
  return used;
}

#ifdef PLANKVIEW_SSE2
namespace {

// A probe's values, each in every lane.
struct Wanted {
  __m128i values[kMaxForms];
  __m128i orMask;
  int count = 0;
  size_t offset = 0;

  Wanted() = default;
  template <class Probe>
  explicit Wanted(const Probe& probe)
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

  template <class Form>
  QuietPlaces(const Wanted (&probes)[kForms], const Form* const (&forms)[kForms]) {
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

}  // namespace
#endif

// The first (the last, backward) place in [lo, hi) where one of the forms
// matches wholly inside data[0..size); at one place the first form counts.
// Sixty-four places a step: with paired probes (ASCII) a place qualifies
// where both pass, as they are compared side by side; otherwise the first
// probe of each form is looked at alone first, and only a step where one
// passes is looked at further (kMode: paired, oneFirst or anyFirst).
template <bool kBackward, int kMode, size_t kForms>
size_t TextSearch::Scan(const char* data, size_t size, size_t lo, size_t hi, uint64_t start,
                        size_t* length) const {
  const Pattern* forms[kForms];
  size_t ends[kForms];  // each form's places end where its shortest match no longer fits
  size_t top = 0;
  for (size_t k = 0; k < kForms; ++k) {
    forms[k] = m_patterns[k].get();
    ends[k] = size < forms[k]->m_minLength ? 0 : std::min(hi, size - forms[k]->m_minLength + 1);
    top = std::max(top, ends[k]);
  }
  if (lo >= top) return npos;
  const auto matches = [&](size_t k, size_t at) {
    const Pattern& form = *forms[k];
    if (form.m_step == 2 && ((start + at) & 1) != 0) return false;
    const size_t n = form.MatchAt(data + at, size - at);
    if (n == 0) return false;
    if (length) *length = n;
    return true;
  };
  const auto matchesAnyAt = [&](size_t at) {
    for (size_t k = 0; k < kForms; ++k) {
      const Pattern& form = *forms[k];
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
        const int bit = LowestBit64(all);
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

TextSearch::TextSearch(const CString& text, bool matchCase, FileMark mark) {
  const std::vector<Typed> typed = Decode(text);
  if (typed.empty()) return;
  std::vector<Unit> units(typed.size());
  if (mark == FileMark::utf16le || mark == FileMark::utf16be) {
    const bool bigEndian = mark == FileMark::utf16be;
    for (size_t i = 0; i < typed.size(); ++i) {
      // A byte that is not UTF-8 has no UTF-16 form.
      if (typed[i].raw) return;
      for (const char32_t f : FormsOf(typed[i].code, matchCase)) {
        units[i].Add(Utf16Of(f, bigEndian));
      }
    }
    m_patterns.push_back(std::make_unique<Pattern>(
        std::move(units), bigEndian ? Encoding::utf16be : Encoding::utf16le));
    m_maxLength = m_patterns.back()->m_maxLength;
    return;
  }

  bool ascii = true;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (typed[i].raw) {
      units[i].Add(std::string(1, static_cast<char>(typed[i].code)));
      ascii = false;
      continue;
    }
    ascii = ascii && typed[i].code < 0x80;
    for (const char32_t f : FormsOf(typed[i].code, matchCase)) units[i].Add(Utf8Of(f));
  }
  m_patterns.push_back(std::make_unique<Pattern>(std::move(units), Encoding::utf8));

  // The code page's form: only for a text it writes whole, and where that
  // differs from the UTF-8 (not for ASCII, nor where the code page is UTF-8).
  // A file with the UTF-8 mark shows no byte as the code page reads it, so a
  // match there would be nothing that is shown.
  std::string legacy;
  if (mark != FileMark::utf8 && !ascii && Utf8ToLegacy(text, legacy) && legacy != text) {
    std::vector<Unit> legacyUnits(typed.size());
    bool whole = true;
    for (size_t i = 0; i < typed.size() && whole; ++i) {
      for (const char32_t f : FormsOf(typed[i].code, matchCase)) {
        std::string form;
        if (Utf8ToLegacy(Utf8Of(f), form)) {
          legacyUnits[i].Add(form);
        } else if (f == typed[i].code) {
          whole = false;  // the typed character itself, on its own
        }
      }
      whole = whole && legacyUnits[i].count > 0;
    }
    if (whole)
      m_patterns.push_back(std::make_unique<Pattern>(std::move(legacyUnits), Encoding::legacy));
  }
  for (const auto& p : m_patterns) m_maxLength = std::max(m_maxLength, p->m_maxLength);
}

TextSearch::~TextSearch() = default;

template <bool kBackward>
size_t TextSearch::Find(const char* data, size_t size, size_t lo, size_t hi, uint64_t start,
                        size_t* length) const {
  if (m_patterns.empty()) return npos;
  bool oneValue = true;
  for (const auto& p : m_patterns) oneValue = oneValue && p->m_probes[0].count == 1;
  if (m_patterns.size() == 2) {
    return oneValue ? Scan<kBackward, oneFirst, 2>(data, size, lo, hi, start, length)
                    : Scan<kBackward, anyFirst, 2>(data, size, lo, hi, start, length);
  }
  if (m_patterns[0]->m_ascii) return Scan<kBackward, paired, 1>(data, size, lo, hi, start, length);
  return oneValue ? Scan<kBackward, oneFirst, 1>(data, size, lo, hi, start, length)
                  : Scan<kBackward, anyFirst, 1>(data, size, lo, hi, start, length);
}

size_t TextSearch::FindIn(const char* data, size_t size, uint64_t start, size_t* length) const {
  return Find<false>(data, size, 0, size, start, length);
}

size_t TextSearch::FindLastIn(const char* data, size_t size, size_t before, uint64_t start,
                              size_t* length) const {
  return Find<true>(data, size, 0, std::min(before, size), start, length);
}

namespace {

// Linux copies a read into memory that starts on a multiple of 64 bytes up
// to five times as fast as into memory a few bytes past one (measured with a
// warm page cache, Wine's reads included): every read lands on such a start.
char* Aligned(std::vector<char>& storage, size_t before) {
  const auto address = reinterpret_cast<uintptr_t>(storage.data() + before);
  return storage.data() + before + (64 - address % 64) % 64;
}

}  // namespace

uint64_t TextSearch::FindInFile(CFile& file, uint64_t from, uint32_t* length) const {
  if (m_maxLength == 0) return notFound;
  // A place is decided once the longest match there could be is in the
  // buffer; the last m_maxLength - 1 bytes of each read go before the next.
  const size_t tail = m_maxLength - 1;
  std::vector<char> storage(tail + readSize + 64);
  char* const readAt = Aligned(storage, tail);
  file.Seek(static_cast<int64_t>(from));
  uint64_t bufferAt = from;  // the file offset of the first byte held
  size_t kept = 0;
  size_t n = 0;
  for (;;) {
    const uint32_t got = file.Read(readAt, readSize);
    const char* const data = readAt - kept;
    const size_t held = kept + got;
    // At the end of the file every place left is decided.
    const size_t decided = got == 0 ? held : held > tail ? held - tail : 0;
    const size_t at = Find<false>(data, held, 0, decided, bufferAt, &n);
    if (at != npos) {
      if (length) *length = static_cast<uint32_t>(n);
      return bufferAt + at;
    }
    if (got == 0) return notFound;
    kept = held - decided;
    std::memmove(readAt - kept, data + decided, kept);
    bufferAt += decided;
  }
}

uint64_t TextSearch::FindLastInFile(CFile& file, uint64_t before, uint32_t* length) const {
  if (m_maxLength == 0 || before == 0) return notFound;
  // Pieces read from the end back, each with the first m_maxLength - 1 bytes
  // of the piece after it behind it, so that a match across two is found.
  const size_t tail = m_maxLength - 1;
  std::vector<char> storage(readSize + tail + 64);
  char* const buffer = Aligned(storage, 0);
  size_t n = 0;
  uint64_t end = before;  // the places before it are still to be looked at
  size_t kept = 0;        // bytes from end on, behind the piece
  bool first = true;
  while (end > 0) {
    const uint64_t pieceAt = end > readSize ? end - readSize : 0;
    const auto piece = static_cast<size_t>(end - pieceAt);
    size_t held;
    file.Seek(static_cast<int64_t>(pieceAt));
    if (first) {
      // The first piece reads on past before for a match that reaches past it.
      held = file.Read(buffer, static_cast<uint32_t>(piece + tail));
      first = false;
    } else {
      std::memmove(buffer + piece, buffer, kept);
      const uint32_t got = file.Read(buffer, static_cast<uint32_t>(piece));
      held = got == piece ? piece + kept : got;
    }
    const size_t at = Find<true>(buffer, held, 0, std::min(piece, held), pieceAt, &n);
    if (at != npos) {
      if (length) *length = static_cast<uint32_t>(n);
      return pieceAt + at;
    }
    kept = std::min(held, tail);
    end = pieceAt;
  }
  return notFound;
}
