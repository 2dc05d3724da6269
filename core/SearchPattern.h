// SearchPattern: one form of the search's text, as UTF-8, the legacy code
// page or UTF-16 writes it, and the places of a match that the scan looks at
// first (PatternScan).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "TextForms.h"

// One form of the text: its characters' byte strings, and two places of a
// match whose bytes are checked many at a time before a place is compared in
// full.
class SearchPattern {
 public:
  // One character of the text: the byte strings any of which stands for it
  // there. No form is the start of another (UTF-8, UTF-16 and the code pages
  // all encode so), so at most one of them matches at a place.
  struct Unit {
    int count = 0;
    unsigned char length[kMaxForms] = {};
    char bytes[kMaxForms][kMaxFormBytes] = {};

    void Add(const std::string& form) {
      if (form.empty() || form.size() > kMaxFormBytes || count == kMaxForms) return;
      for (int k = 0; k < count; ++k) {
        if (length[k] == form.size() && std::memcmp(bytes[k], form.data(), form.size()) == 0)
          return;
      }
      length[count] = static_cast<unsigned char>(form.size());
      std::memcpy(bytes[count], form.data(), form.size());
      ++count;
    }
    // The lengths of its shortest and its longest form.
    size_t Shortest() const { return count == 0 ? 0 : *std::min_element(length, length + count); }
    size_t Longest() const { return count == 0 ? 0 : *std::max_element(length, length + count); }
  };

  enum class Encoding { utf8, legacy, utf16le, utf16be };

  // A place of a match whose byte is one of count values. With orMask 0x20 the
  // byte is compared with that bit set, so that exactly two bytes pass.
  struct Probe {
    size_t offset = 0;
    int count = 1;
    unsigned char orMask = 0;
    unsigned char values[kMaxForms] = {};
  };

  SearchPattern(std::vector<Unit> units, Encoding encoding);

  // Whether the byte at the probe's place from at passes. Defined here so
  // that the scan's bytewise loops, which ask at every place, have it inline.
  bool Passes(const Probe& probe, const char* at) const {
    const auto byte = static_cast<unsigned char>(at[probe.offset] | probe.orMask);
    for (int k = 0; k < probe.count; ++k) {
      if (byte == probe.values[k]) return true;
    }
    return false;
  }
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
