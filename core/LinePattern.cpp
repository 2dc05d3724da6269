#include "LinePattern.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cctype>
#include <cstring>
#include <exception>
#include <type_traits>
#include <vector>

#include "CaseMapping.h"
#include "LegacyText.h"
#include "LineFeedScan.h"
#include "TextSearch.h"

namespace {

// Below the literal's length a filter would pick too many lines to pay; so
// for a run of classes.
constexpr size_t minLiteral = 3;
constexpr size_t minClassRun = 8;

char32_t FoldOf(char32_t c) {
  // A character folds to its lower case only when it is that lower case or
  // its upper case: the few that map onto a letter one way only (the Kelvin
  // sign onto k, the dotted capital I onto i) stay themselves, so that a
  // folded match is always among the forms TextSearch looks for.
  const char32_t lower = LowerCase(c);
  return lower == c || UpperCase(lower) == c ? lower : c;
}

// The folds of the Basic Multilingual Plane, made once: the platform's case
// mapping is a call per character.
struct FoldTable {
  FoldTable() : fold(0x10000) {
    for (char32_t c = 0; c < 0x10000; ++c) fold[c] = static_cast<char16_t>(FoldOf(c));
  }
  std::vector<char16_t> fold;
};

char32_t Fold(char32_t c) {
  static const FoldTable table;
  return c < 0x10000 ? table.fold[c] : FoldOf(c);
}

// The C++ library's traits, as Boost ships them, with the case of every
// script folded through the platform's mapping (the library's own wide case
// tables are the "C" locale's, ASCII only).
struct FoldingTraits : boost::cpp_regex_traits<wchar_t> {
  wchar_t translate(wchar_t c) const { return c; }
  wchar_t translate(wchar_t c, bool icase) const { return icase ? translate_nocase(c) : c; }
  wchar_t translate_nocase(wchar_t c) const { return static_cast<wchar_t>(Fold(Code(c))); }
  wchar_t tolower(wchar_t c) const { return static_cast<wchar_t>(LowerCase(Code(c))); }
  wchar_t toupper(wchar_t c) const { return static_cast<wchar_t>(UpperCase(Code(c))); }
  static char32_t Code(wchar_t c) {
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
  }
};

using WideRegex = boost::basic_regex<wchar_t, FoldingTraits>;
using NarrowRegex = boost::basic_regex<char, boost::cpp_regex_traits<char>>;

// The characters of a line as the engine reads them, and where each starts
// in the line's bytes (one entry more: the line's end).
void PushUnit(std::wstring& text, std::vector<uint32_t>& starts, char32_t c, uint32_t at) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      text.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      starts.push_back(at);
      text.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      starts.push_back(at);
      return;
    }
  }
  text.push_back(static_cast<wchar_t>(c));
  starts.push_back(at);
}

// The length of the UTF-8 sequence at p (room bytes there) and its code
// point, or 0 when the bytes there are not UTF-8.
size_t Utf8At(const unsigned char* p, size_t room, char32_t& c) {
  const unsigned char b = p[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  size_t n;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = b & 0x1F;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = b & 0x0F;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = b & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (room < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// The legacy code page's character for each byte.
struct LegacyTable {
  LegacyTable() : code(256) {
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const CString utf8 = LegacyToUtf8(&byte, 1);
      char32_t c = 0xFFFD;
      const std::string s(utf8);
      if (!s.empty()) Utf8At(reinterpret_cast<const unsigned char*>(s.data()), s.size(), c);
      code[b] = c;
    }
  }
  std::vector<char32_t> code;
};

char32_t LegacyOf(unsigned char b) {
  static const LegacyTable table;
  return table.code[b];
}

bool IsAscii(const char* p, size_t n) {
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

std::wstring WideOf(const std::string& text) {
  std::wstring wide;
  std::vector<uint32_t> starts;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t n = Utf8At(p + i, text.size() - i, c);
    if (n == 0) {
      // A byte that is not UTF-8 stands for the code page's character.
      c = LegacyOf(p[i]);
      n = 1;
    }
    PushUnit(wide, starts, c, 0);
    i += n;
  }
  return wide;
}

}  // namespace

struct LinePattern::Scratch::Data {
  std::wstring text;
  std::vector<uint32_t> starts;
  boost::match_results<const wchar_t*> wideMatch;
  boost::match_results<const char*> narrowMatch;
};

LinePattern::Scratch::Scratch() : m_data(std::make_unique<Data>()) {}
LinePattern::Scratch::~Scratch() = default;
LinePattern::Scratch::Scratch(Scratch&&) noexcept = default;
LinePattern::Scratch& LinePattern::Scratch::operator=(Scratch&&) noexcept = default;

struct LinePattern::Regexes {
  WideRegex wide;
  // The same expression over bytes, for lines of ASCII only (the most of a
  // log), which need no decoding; only for an expression of ASCII only in an
  // 8-bit file, which matches such a line alike either way.
  NarrowRegex narrow;
  bool hasNarrow = false;
};

LinePattern::~LinePattern() = default;

std::unique_ptr<LinePattern> LinePattern::Create(const FindQuery& query, FileMark mark) {
  std::unique_ptr<LinePattern> pattern(new LinePattern);
  pattern->m_mark = mark;
  const std::string text(query.text);
  if (!query.regex) {
    pattern->m_plain = true;
    pattern->m_literal = text;
    pattern->m_filter = std::make_unique<TextSearch>(query.text, query.matchCase, mark);
    return pattern;
  }
  auto regexes = std::make_unique<Regexes>();
  using boost::regex_constants::icase;
  using boost::regex_constants::perl;
  const auto flags = query.matchCase ? perl : perl | icase;
  try {
    regexes->wide.assign(WideOf(text), flags);
  } catch (const std::exception&) {
    return nullptr;
  }
  const bool eightBit = mark == FileMark::none || mark == FileMark::utf8;
  if (eightBit && IsAscii(text.data(), text.size())) {
    try {
      regexes->narrow.assign(text, flags);
      regexes->hasNarrow = true;
    } catch (const std::exception&) {
      regexes->hasNarrow = false;
    }
  }
  pattern->m_regexes = std::move(regexes);
  // A file without a mark may hold lines in the code page, where a character
  // outside ASCII has other bytes, or none: only ASCII is looked for there.
  pattern->m_literal = RequiredLiteral(text, mark == FileMark::none);
  if (pattern->m_literal.size() >= minLiteral) {
    pattern->m_filter =
        std::make_unique<TextSearch>(CString(pattern->m_literal.c_str()), query.matchCase, mark);
  } else {
    pattern->m_literal.clear();
    if (eightBit) {
      std::vector<ByteSet> run = RequiredClassRun(text, query.matchCase);
      if (run.size() >= minClassRun) {
        pattern->m_sameSets =
            std::all_of(run.begin(), run.end(), [&](const ByteSet& set) { return set == run[0]; });
        pattern->m_classRun = std::move(run);
      }
    }
  }
  return pattern;
}

size_t LinePattern::FindClassRun(const char* data, size_t size) const {
  const size_t k = m_classRun.size();
  if (size < k) return TextSearch::npos;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  if (m_sameSets) {
    const ByteSet& set = m_classRun[0];
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
      run = set[p[i]] ? run + 1 : 0;
      if (run == k) return i + 1 - k;
    }
    return TextSearch::npos;
  }
  for (size_t i = 0; i + k <= size; ++i) {
    size_t j = 0;
    while (j < k && m_classRun[j][p[i + j]]) ++j;
    if (j == k) return i;
  }
  return TextSearch::npos;
}

namespace {

// The matches of re in [begin, end) from from on, as Perl's //g finds them:
// each after the one before; after an empty match one character further.
template <typename Char, typename Regex, typename Match, typename Hit>
void EachMatch(const Regex& re, const Char* begin, const Char* end, const Char* from, Match& m,
               Hit&& hit) {
  using namespace boost::regex_constants;
  const Char* pos = from;
  while (pos <= end) {
    match_flag_type flags = match_single_line;
    if (pos != begin) flags |= match_prev_avail;
    if (!boost::regex_search(pos, end, m, re, flags, begin)) return;
    const Char* const first = m[0].first;
    const Char* const last = m[0].second;
    if (!hit(first, last)) return;
    pos = last == first ? last + 1 : last;
  }
}

}  // namespace

template <typename Hit>
void LinePattern::MatchLine(const char* line, size_t size, uint64_t at, size_t from,
                            Scratch& scratch, Hit&& hit) const {
  if (m_plain) {
    size_t length = 0;
    while (from < size) {
      const size_t found = m_filter->FindIn(line + from, size - from, at + from, &length);
      if (found == TextSearch::npos) return;
      if (!hit(from + found, length)) return;
      from += found + length;
    }
    return;
  }
  // The mark is not text: a line at the file's start begins after it.
  size_t skip = 0;
  if (at == 0) {
    if (m_mark == FileMark::utf8) skip = 3;
    if (m_mark == FileMark::utf16le || m_mark == FileMark::utf16be) skip = 2;
    skip = std::min(skip, size);
  }
  const char* const text = line + skip;
  const size_t bytes = size - skip;
  const size_t start = from > skip ? from - skip : 0;
  Scratch::Data& d = *scratch.m_data;
  if (m_regexes->hasNarrow && IsAscii(text, bytes)) {
    EachMatch(m_regexes->narrow, text, text + bytes, text + start, d.narrowMatch,
              [&](const char* first, const char* last) {
                return hit(skip + static_cast<size_t>(first - text),
                           static_cast<size_t>(last - first));
              });
    return;
  }
  // Decode the line as the viewer does.
  d.text.clear();
  d.starts.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (m_mark == FileMark::utf16le || m_mark == FileMark::utf16be) {
    const bool le = m_mark == FileMark::utf16le;
    for (size_t i = 0; i + 2 <= bytes;) {
      const auto unitAt = [&](size_t k) -> char32_t {
        return le ? p[k] | (p[k + 1] << 8) : (p[k] << 8) | p[k + 1];
      };
      const char32_t u = unitAt(i);
      if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= bytes) {
        const char32_t v = unitAt(i + 2);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          PushUnit(d.text, d.starts, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00),
                   static_cast<uint32_t>(i));
          i += 4;
          continue;
        }
      }
      PushUnit(d.text, d.starts, u, static_cast<uint32_t>(i));
      i += 2;
    }
    d.starts.push_back(static_cast<uint32_t>(bytes & ~size_t{1}));
  } else {
    bool utf8 = true;
    for (size_t i = 0; i < bytes;) {
      char32_t c;
      size_t n = Utf8At(p + i, bytes - i, c);
      if (n == 0) {
        if (m_mark == FileMark::none) {
          utf8 = false;
          break;
        }
        c = 0xFFFD;
        n = 1;
      }
      PushUnit(d.text, d.starts, c, static_cast<uint32_t>(i));
      i += n;
    }
    if (!utf8) {
      // Not UTF-8: the code page's characters, a byte each.
      d.text.clear();
      d.starts.clear();
      for (size_t i = 0; i < bytes; ++i)
        PushUnit(d.text, d.starts, LegacyOf(p[i]), static_cast<uint32_t>(i));
    }
    d.starts.push_back(static_cast<uint32_t>(bytes));
  }
  const wchar_t* const begin = d.text.data();
  const wchar_t* const end = begin + d.text.size();
  const size_t first = static_cast<size_t>(
      std::lower_bound(d.starts.begin(), d.starts.end() - 1, start) - d.starts.begin());
  EachMatch(m_regexes->wide, begin, end, begin + first, d.wideMatch,
            [&](const wchar_t* a, const wchar_t* b) {
              const uint32_t from = d.starts[static_cast<size_t>(a - begin)];
              const uint32_t to = d.starts[static_cast<size_t>(b - begin)];
              return hit(skip + from, static_cast<size_t>(to - from));
            });
}

template <typename Line>
void LinePattern::CandidateLines(const char* data, size_t size, uint64_t at, Line&& line) const {
  const LineUnits units = m_mark == FileMark::utf16le   ? LineUnits::utf16le
                          : m_mark == FileMark::utf16be ? LineUnits::utf16be
                                                        : LineUnits::bytes;
  const size_t width = LineFeedWidth(units);
  const auto lineEnd = [&](size_t i) -> size_t {
    if (units == LineUnits::bytes) {
      const void* lf = std::memchr(data + i, '\n', size - i);
      return lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    }
    const size_t after = AfterLineFeed(data + i, size - i, 1, units);
    return after == SIZE_MAX ? size : i + after - 2;
  };
  size_t pos = 0;  // a line starts here
  while (pos < size) {
    size_t start = pos;
    size_t hitAt = pos;
    if (m_filter || !m_classRun.empty()) {
      const size_t found = m_filter ? m_filter->FindIn(data + pos, size - pos, at + pos)
                                    : FindClassRun(data + pos, size - pos);
      if (found == TextSearch::npos) return;
      hitAt = pos + found;
      // Back to the start of the line that holds it.
      if (units == LineUnits::bytes) {
        for (start = hitAt; start > pos && data[start - 1] != '\n'; --start) {
        }
      } else {
        const bool le = units == LineUnits::utf16le;
        for (start = hitAt & ~size_t{1}; start > pos; start -= 2) {
          const char lo = le ? data[start - 2] : data[start - 1];
          const char hi = le ? data[start - 1] : data[start - 2];
          if (lo == '\n' && hi == 0) break;
        }
      }
    }
    const size_t end = lineEnd(hitAt);
    if (!line(start, end)) return;
    pos = end + width;
  }
}

LinePattern::Outcome LinePattern::FirstInPiece(const char* data, size_t size, uint64_t at,
                                               size_t from, Scratch& scratch,
                                               LineMatch& match) const {
  bool found = false;
  try {
    CandidateLines(data, size, at, [&](size_t start, size_t end) {
      if (end < from) return true;
      MatchLine(data + start, end - start, at + start, from > start ? from - start : 0, scratch,
                [&](size_t s, size_t n) {
                  match.offset = at + start + s;
                  match.length = static_cast<uint32_t>(n);
                  found = true;
                  return false;
                });
      return !found;
    });
  } catch (const std::exception&) {
    return Outcome::tooComplex;
  }
  return found ? Outcome::found : Outcome::none;
}

LinePattern::Outcome LinePattern::LastInPiece(const char* data, size_t size, uint64_t at,
                                              size_t before, Scratch& scratch,
                                              LineMatch& match) const {
  bool found = false;
  try {
    CandidateLines(data, size, at, [&](size_t start, size_t end) {
      if (start >= before) return false;
      MatchLine(data + start, end - start, at + start, 0, scratch, [&](size_t s, size_t n) {
        if (start + s >= before) return false;
        match.offset = at + start + s;
        match.length = static_cast<uint32_t>(n);
        found = true;
        return true;
      });
      return true;
    });
  } catch (const std::exception&) {
    return Outcome::tooComplex;
  }
  return found ? Outcome::found : Outcome::none;
}

LinePattern::Outcome LinePattern::EachMatchingLine(const char* data, size_t size, uint64_t at,
                                                   Scratch& scratch, const LineFound& found) const {
  try {
    CandidateLines(data, size, at, [&](size_t start, size_t end) {
      uint64_t matches = 0;
      size_t first = 0;
      MatchLine(data + start, end - start, at + start, 0, scratch, [&](size_t s, size_t) {
        if (matches++ == 0) first = start + s;
        return true;
      });
      if (matches > 0) found(start, first, matches);
      return true;
    });
  } catch (const std::exception&) {
    return Outcome::tooComplex;
  }
  return Outcome::none;
}

namespace {

// The place after the character class that starts at p[i] ('['), or npos.
size_t AfterClass(const std::string& p, size_t i) {
  size_t j = i + 1;
  if (j < p.size() && p[j] == '^') ++j;
  if (j < p.size() && p[j] == ']') ++j;  // a ']' first is one of the class
  while (j < p.size()) {
    if (p[j] == '\\') {
      j += 2;
    } else if (p[j] == '[' && j + 1 < p.size() &&
               (p[j + 1] == ':' || p[j + 1] == '=' || p[j + 1] == '.')) {
      const size_t close = p.find(std::string(1, p[j + 1]) + "]", j + 2);
      if (close == std::string::npos) return std::string::npos;
      j = close + 2;
    } else if (p[j] == ']') {
      return j + 1;
    } else {
      ++j;
    }
  }
  return std::string::npos;
}

// The place after the group that starts at p[i] ('('), or npos.
size_t AfterGroup(const std::string& p, size_t i) {
  int depth = 0;
  for (size_t j = i; j < p.size();) {
    const char c = p[j];
    if (c == '\\') {
      j += 2;
    } else if (c == '[') {
      j = AfterClass(p, j);
      if (j == std::string::npos) return j;
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return j + 1;
      ++j;
    }
  }
  return std::string::npos;
}

// At p[i] a quantifier may start: whether one does, how far it goes, and
// whether it lets the atom before it go unmatched. False from *ok when it
// cannot be told.
size_t QuantifierAt(const std::string& p, size_t i, bool& optional, bool& ok,
                    unsigned long* leastOut = nullptr, bool* exactOut = nullptr) {
  optional = false;
  ok = true;
  if (leastOut) *leastOut = 1;
  if (exactOut) *exactOut = false;
  if (i >= p.size()) return 0;
  size_t j = i;
  const char c = p[i];
  if (c == '*' || c == '?') {
    optional = true;
    if (leastOut) *leastOut = 0;
    ++j;
  } else if (c == '+') {
    ++j;
  } else if (c == '{') {
    size_t k = i + 1;
    size_t digits = 0;
    unsigned long least = 0;
    while (k < p.size() && p[k] >= '0' && p[k] <= '9') {
      least = least * 10 + static_cast<unsigned long>(p[k] - '0');
      if (least > 100000) least = 100000;
      ++k;
      ++digits;
    }
    // Anything else after '{' is left to the engine to read: no literal.
    const size_t close = p.find('}', i);
    if (digits == 0 || close == std::string::npos) {
      ok = false;
      return 0;
    }
    for (size_t m = k; m < close; ++m) {
      if (!(p[m] == ',' || (p[m] >= '0' && p[m] <= '9'))) {
        ok = false;
        return 0;
      }
    }
    optional = least == 0;
    if (leastOut) *leastOut = least;
    if (exactOut) *exactOut = k == close;
    j = close + 1;
  } else {
    return 0;
  }
  // Lazy or possessive.
  if (j < p.size() && (p[j] == '?' || p[j] == '+')) ++j;
  return j - i;
}

// Modifiers inside the expression ((?i), (?x), ...) change what its
// characters mean: no literal or class run is taken from it then.
bool HasInlineModifier(const std::string& p) {
  for (size_t k = p.find("(?"); k != std::string::npos; k = p.find("(?", k + 1)) {
    const char next = k + 2 < p.size() ? p[k + 2] : '\0';
    if (!(next == ':' || next == '=' || next == '!' || next == '<' || next == '>')) return true;
  }
  return false;
}

}  // namespace

std::string RequiredLiteral(const std::string& p, bool asciiOnly) {
  if (HasInlineModifier(p)) return {};
  std::string best;
  std::string run;
  const auto endRun = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  size_t i = 0;
  while (i < p.size()) {
    const auto c = static_cast<unsigned char>(p[i]);
    std::string literal;  // the atom at i when it is one character
    size_t next;
    if (c == '|' || c == ')') {
      return {};
    } else if (c == '(') {
      next = AfterGroup(p, i);
      if (next == std::string::npos) return {};
    } else if (c == '[') {
      next = AfterClass(p, i);
      if (next == std::string::npos) return {};
    } else if (c == '.' || c == '^' || c == '$') {
      next = i + 1;
    } else if (c == '*' || c == '+' || c == '?' || c == '{') {
      return {};
    } else if (c == '\\') {
      if (i + 1 >= p.size()) return {};
      const auto e = static_cast<unsigned char>(p[i + 1]);
      if (e < 0x80 && std::isalnum(e)) {
        // Escapes of one place that stand for no character of their own.
        if (!std::strchr("dDwWsSbBtnrfeahHvVRAzZGK", static_cast<char>(e))) return {};
        next = i + 2;
      } else if (e == '<' || e == '>' || e == '`' || e == '\'') {
        next = i + 2;  // the start or end of a word or of the line
      } else if (e < 0x80) {
        literal.assign(1, static_cast<char>(e));
        next = i + 2;
      } else {
        char32_t code;
        const size_t n = Utf8At(reinterpret_cast<const unsigned char*>(p.data() + i + 1),
                                p.size() - i - 1, code);
        if (n == 0) return {};
        literal = p.substr(i + 1, n);
        next = i + 1 + n;
      }
    } else if (c < 0x80) {
      literal.assign(1, static_cast<char>(c));
      next = i + 1;
    } else {
      char32_t code;
      const size_t n =
          Utf8At(reinterpret_cast<const unsigned char*>(p.data() + i), p.size() - i, code);
      if (n == 0) return {};
      literal = p.substr(i, n);
      next = i + n;
    }
    const bool usable = !literal.empty() &&
                        !(asciiOnly && static_cast<unsigned char>(literal[0]) >= 0x80) &&
                        literal != "\xEF\xBF\xBD";
    bool optional;
    bool ok;
    const size_t quantifier = QuantifierAt(p, next, optional, ok);
    if (!ok) return {};
    if (!usable) {
      endRun();
    } else if (quantifier == 0) {
      run += literal;
    } else {
      // The character must be there once (or may be missing) and the run
      // cannot go on past its repeats.
      if (!optional) run += literal;
      endRun();
    }
    i = next + quantifier;
  }
  endRun();
  return best;
}

namespace {

// The bytes of a bracket class of ASCII letters, digits and ranges of them
// alone ([0-9a-fA-F]); false for any other.
bool SimpleClass(const std::string& p, size_t i, size_t after, ByteSet& set) {
  set.fill(false);
  for (size_t j = i + 1; j + 1 < after;) {
    const auto c = static_cast<unsigned char>(p[j]);
    if (c >= 0x80 || !std::isalnum(c)) return false;
    if (j + 3 < after && p[j + 1] == '-') {
      const auto d = static_cast<unsigned char>(p[j + 2]);
      if (d >= 0x80 || !std::isalnum(d) || d < c) return false;
      for (unsigned b = c; b <= d; ++b) set[b] = true;
      j += 3;
    } else {
      set[c] = true;
      ++j;
    }
  }
  return true;
}

}  // namespace

std::vector<ByteSet> RequiredClassRun(const std::string& p, bool matchCase) {
  if (HasInlineModifier(p)) return {};
  std::vector<ByteSet> best;
  std::vector<ByteSet> run;
  const auto endRun = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  size_t i = 0;
  while (i < p.size()) {
    const auto c = static_cast<unsigned char>(p[i]);
    ByteSet set;
    bool usable = false;
    size_t next;
    if (c == '|' || c == ')' || c == '*' || c == '+' || c == '?' || c == '{') {
      return {};
    } else if (c == '(') {
      next = AfterGroup(p, i);
      if (next == std::string::npos) return {};
    } else if (c == '[') {
      next = AfterClass(p, i);
      if (next == std::string::npos) return {};
      usable = SimpleClass(p, i, next, set);
    } else if (c == '\\') {
      if (i + 1 >= p.size()) return {};
      const auto e = static_cast<unsigned char>(p[i + 1]);
      if (e < 0x80 && std::isalnum(e) && !std::strchr("dDwWsSbBtnrfeahHvVRAzZGK", e)) return {};
      if (e >= 0x80) return {};
      next = i + 2;
    } else {
      // A character of its own: ASCII letters and digits only, where
      // folding is known to stay in ASCII.
      next = i + 1;
      if (c < 0x80 && std::isalnum(c)) {
        set.fill(false);
        set[c] = true;
        usable = true;
      } else if (c >= 0x80) {
        while (next < p.size() && (static_cast<unsigned char>(p[next]) & 0xC0) == 0x80) ++next;
      }
    }
    if (usable && !matchCase) {
      for (unsigned b = 'a'; b <= 'z'; ++b) {
        if (set[b] || set[b - 0x20]) set[b] = set[b - 0x20] = true;
      }
    }
    bool optional;
    bool ok;
    unsigned long least;
    bool exact;
    const size_t quantifier = QuantifierAt(p, next, optional, ok, &least, &exact);
    if (!ok) return {};
    if (!usable) {
      endRun();
    } else if (quantifier == 0) {
      run.push_back(set);
    } else {
      for (unsigned long k = 0; k < least && k < 1000; ++k) run.push_back(set);
      if (!exact) endRun();
    }
    i = next + quantifier;
  }
  endRun();
  return best;
}
