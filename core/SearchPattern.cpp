#include "SearchPattern.h"

#include <tuple>
#include <utility>

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }

}  // namespace

SearchPattern::SearchPattern(std::vector<Unit> units, Encoding encoding)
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

SearchPattern::Probe SearchPattern::ProbeOf(size_t offset, const std::vector<unsigned char>& set) {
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
void SearchPattern::ChooseAsciiProbes() {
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
void SearchPattern::ChooseProbes(Encoding encoding) {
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

size_t SearchPattern::MatchAt(const char* at, size_t room) const {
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
