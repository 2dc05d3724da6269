// The search by lines on its own: expressions against grep's own answers,
// folding in several scripts, UTF-16 files, the literal filter against a
// plain model, the errors, and Find All's rows, count, cap and cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "CFile.h"
#include "LinePattern.h"
#include "LineSearch.h"
#include "RecordingRunner.h"
#include "TestFiles.h"
#include "Utf16Bytes.h"

namespace {

struct Hit {
  uint64_t line;
  uint64_t offset;
  uint32_t length;
  bool operator==(const Hit& o) const {
    return line == o.line && offset == o.offset && length == o.length;
  }
};

std::ostream& operator<<(std::ostream& out, const Hit& h) {
  return out << "line " << h.line << " at " << h.offset << " for " << h.length;
}

bool Open(CFile& file, const std::string& path) {
  return file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
}

std::unique_ptr<LineSearch> Make(const std::string& text, bool matchCase, bool regex,
                                 FileMark mark = FileMark::none) {
  SearchError error = SearchError::tooComplex;
  auto search =
      LineSearch::Create(FindQuery{CString(text.c_str()), matchCase, regex}, mark, &error);
  EXPECT_TRUE(search) << text;
  EXPECT_EQ(error, SearchError::none);
  return search;
}

// Every match going forward through the file by FindNext, each with its line
// (counted from the line feeds before it).
std::vector<Hit> ForwardMatches(const LineSearch& search, const std::string& path,
                                const std::string& bytes) {
  CFile file;
  EXPECT_TRUE(Open(file, path));
  std::vector<Hit> hits;
  LineMatch m;
  uint64_t from = 0;
  while (search.FindNext(file, from, bytes.size(), m)) {
    uint64_t line = 1;
    for (uint64_t i = 0; i < m.offset; ++i) line += bytes[i] == '\n';
    if (m.length > 0) hits.push_back(Hit{line, m.offset, m.length});
    from = m.offset + (m.length > 0 ? m.length : 1);
  }
  return hits;
}

#ifndef _WIN32
// grep -P's matches, as "-n -b -o" lists them (empty ones it leaves out).
std::vector<Hit> GrepMatches(const std::string& pattern, bool matchCase, const std::string& path) {
  std::string quoted = "'";
  for (char c : pattern) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = std::string("LC_ALL=C.UTF-8 grep -a -P -n -b -o ") +
                              (matchCase ? "" : "-i ") + "-e " + quoted + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<Hit> hits;
  if (!pipe) return hits;
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t end = out.find('\n', pos);
    const std::string row = out.substr(pos, end - pos);
    const size_t a = row.find(':');
    const size_t b = row.find(':', a + 1);
    hits.push_back(Hit{std::stoull(row.substr(0, a)), std::stoull(row.substr(a + 1, b - a - 1)),
                       static_cast<uint32_t>(row.size() - b - 1)});
    pos = end + 1;
  }
  return hits;
}
#endif

struct GrepCase {
  const char* what;
  const char* pattern;
  bool matchCase;
};

const char kGrepLines[] =
    "ERROR 2024-01-05 connect timeout after 30s\n"
    "error: Timeout in read\n"
    "INFO all good\r\n"
    "warn: disk 91% full\r\n"
    "timeout\n"
    "\n"
    "Ошибка: ОТЧЁТ не записан, отчет пуст\n"
    "ΑΘΗΝΑ αθηνα Αθήνα\n"
    "id=0123456789abcdef0123456789ABCDEF end\n"
    "aaa bbb aaa\n"
    "tab\there and end.\n"
    "last line without a feed";

const GrepCase kGrepCases[] = {
    {"a literal", "timeout", true},
    {"a literal folded", "timeout", false},
    {"anchored at the start", "^timeout", true},
    {"anchored at the end", "end$", true},
    {"the end before a CR", "good$", true},
    {"a CR at the end", "good\\r$", true},
    {"the end of the last line", "feed$", true},
    {"classes", "[0-9]+%", true},
    {"a class folded", "[a-f0-9]{32}", false},
    {"a class not folded", "[a-f0-9]{32}", true},
    {"perl classes", "\\d{4}-\\d\\d-\\d\\d", true},
    {"word boundaries", "\\baaa\\b", true},
    {"alternation", "bbb|ERROR|good", true},
    {"alternation in a group", "(warn|error):", false},
    {"repetition, greedy", "a+", true},
    {"repetition, lazy", "E.*?O", true},
    {"a literal and an expression", "ERROR.*timeout", true},
    {"the same folded", "error.*timeout", false},
    {"Cyrillic folded", "отч.т", false},
    {"Cyrillic not folded", "отч.т", true},
    {"Greek folded", "αθηνα", false},
    {"a tab", "\\t", true},
    {"dot over a CR", "l.$", true},
    {"backreference", "(a+) bbb \\1", true},
    {"lookahead", "\\w+(?=:)", true},
    {"lookbehind", "(?<=id=)\\w{4}", true},
};

class LineSearchTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(LineSearchTest, ExpressionsMatchAsGrepDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "grep is there natively only";
#else
  const std::string path = dir.File("lines.txt");
  const std::string bytes(kGrepLines);
  WriteBytes(path, bytes);
  for (const GrepCase& c : kGrepCases) {
    SCOPED_TRACE(c.what);
    const std::vector<Hit> expected = GrepMatches(c.pattern, c.matchCase, path);
    auto search = Make(c.pattern, c.matchCase, true);
    if (!search) continue;
    EXPECT_EQ(ForwardMatches(*search, path, bytes), expected);

    // Backward, the same matches in reverse.
    CFile file;
    ASSERT_TRUE(Open(file, path));
    std::vector<uint64_t> backward;
    LineMatch m;
    uint64_t before = bytes.size();
    while (search->FindPrevious(file, before, m)) {
      if (m.length > 0) backward.insert(backward.begin(), m.offset);
      before = m.offset;
    }
    std::vector<uint64_t> offsets;
    for (const Hit& h : expected) offsets.push_back(h.offset);
    EXPECT_EQ(backward, offsets);

    // Find All: a row per line with its first match, and every match counted.
    const FindAllResult all = search->FindAll(file, bytes.size());
    std::vector<FindAllRow> rows;
    for (const Hit& h : expected) {
      if (rows.empty() || rows.back().line != h.line) rows.push_back(FindAllRow{h.line, h.offset});
    }
    ASSERT_EQ(all.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(all.rows[i].line, rows[i].line);
      EXPECT_EQ(all.rows[i].offset, rows[i].offset);
    }
    EXPECT_EQ(all.matches, expected.size());
    EXPECT_FALSE(all.capped || all.cancelled);
    EXPECT_EQ(all.searchedTo, bytes.size());
  }
#endif
}

TEST(RequiredLiteralTest, OnlyWhatEveryMatchHolds) {
  const struct {
    const char* pattern;
    const char* literal;
  } cases[] = {
      {"ERROR.*timeout", "timeout"},
      {"abc", "abc"},
      {"a|bcd", ""},            // either side may match
      {"(abc|x)defg", "defg"},  // a group is passed over
      {"abcd?e", "abc"},        // an optional character ends the run before it
      {"abc+de", "abc"},        // a repeated one after it
      {"abc{2}de", "abc"},
      {"xy{0,3}zz", "zz"},
      {"ab\\.cd\\\\e", "ab.cd\\e"},
      {"[xyz]ab]cd", "ab]cd"},
      {"[]abc]de", "de"},
      {"[^]x]yyy", "yyy"},
      {"[[:alpha:]]+qrs", "qrs"},
      {"\\d+ ms\\b", " ms"},
      {"\\<word\\>", "word"},
      {"(?i)abc", ""},  // modifiers change what it means
      {"(?:abc)", ""},
      {"(?=abc)abcd", "abcd"},
      {"\\Qa.b\\E", ""},
      {"\\x41BCD", ""},
      {"a{,2}bcd", ""},     // a brace the engine reads as it will
      {"ОТЧЁТ ok", " ok"},  // ASCII only here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequiredLiteral(c.pattern, true), c.literal) << c.pattern;
  }
  EXPECT_EQ(RequiredLiteral("ОТЧЁТ ok", false), "ОТЧЁТ ok");

  const struct {
    const char* pattern;
    size_t places;
  } runs[] = {{"[0-9a-f]{32}", 32}, {"ab[0-9]+x", 3}, {"[a-c]{2,5}[x-z]{9}", 9},
              {"a|[0-9]{9}", 0},    {"[^a]{9}", 0},   {"[a-z]{3}\\w[0-9]{4}", 4}};
  for (const auto& r : runs)
    EXPECT_EQ(RequiredClassRun(r.pattern, true).size(), r.places) << r.pattern;
  // Folded, a letter's other case is in its set; digits stay alone.
  const std::vector<ByteSet> folded = RequiredClassRun("[a-c]{8}", false);
  ASSERT_EQ(folded.size(), 8u);
  EXPECT_TRUE(folded[0]['B']);
  EXPECT_FALSE(folded[0]['D']);
}

// What a file holds and what a search of it should find, anywhere it runs.
struct FileCase {
  const char* what;
  const char* pattern;
  bool matchCase;
  FileMark mark;
  std::string bytes;
  std::vector<Hit> hits;
};

TEST_F(LineSearchTest, TextAsTheViewerDecodesIt) {
  const std::string bom16le = "\xFF\xFE";
  const std::string bom16be = "\xFE\xFF";
  const FileCase cases[] = {
      {"Cyrillic folded",
       "отч.т",
       false,
       FileMark::none,
       "x\nОТЧЁТ, отчет\n",
       {{2, 2, 10}, {2, 14, 10}}},
      {"Greek folded", "αθήνα", false, FileMark::none, "ΑΘΉΝΑ\n", {{1, 0, 10}}},
      {"Greek with its case", "αθήνα", true, FileMark::none, "ΑΘΉΝΑ\n", {}},
      {"Latin folded outside ASCII", "ÉTÉ", false, FileMark::none, "un été\n", {{1, 3, 5}}},
      {"a line in the code page", "CAF.", false, FileMark::none, "caf\xE9 noir\n", {{1, 0, 4}}},
      {"its character outside ASCII", "é n", true, FileMark::none, "caf\xE9 noir\n", {{1, 3, 3}}},
      {"the same line in UTF-8", "CAF.", false, FileMark::none, "café noir\n", {{1, 0, 5}}},
      {"the UTF-8 mark is not text",
       "^abc",
       true,
       FileMark::utf8,
       "\xEF\xBB\xBF"
       "abc\nabc",
       {{1, 3, 3}, {2, 7, 3}}},
      {"a bad byte there is U+FFFD",
       "a.b",
       true,
       FileMark::utf8,
       "\xEF\xBB\xBF"
       "a\xFF"
       "b\n",
       {{1, 3, 3}}},
      {"UTF-16 LE",
       "^отч.т",
       false,
       FileMark::utf16le,
       bom16le + Le(u"ОТЧЁТ\nотчет Ok\r\nend"),
       {{1, 2, 10}, {2, 14, 10}}},
      {"UTF-16 BE, the end before a CR",
       "ok\\r$",
       false,
       FileMark::utf16be,
       bom16be + Be(u"ОТЧЁТ\nотчет Ok\r\nend"),
       {{2, 26, 6}}},
      // Its place maps back to the file's four bytes. (On Windows the engine
      // sees its two UTF-16 units, so "." alone would not take it there.)
      {"UTF-16, a character past U+FFFF",
       "a\\S+b",
       true,
       FileMark::utf16le,
       bom16le + Le(u"a\U0001F600b"),
       {{1, 2, 8}}},
      {"UTF-16, the literal filter",
       "timeout \\d+",
       true,
       FileMark::utf16le,
       bom16le + Le(u"no\ntimeout 30\ntimeout x"),
       {{2, 8, 20}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("case.txt");
    WriteBytes(path, c.bytes);
    auto search = Make(c.pattern, c.matchCase, true, c.mark);
    ASSERT_TRUE(search);
    EXPECT_EQ(ForwardMatches(*search, path, c.bytes), c.hits);
  }
}

TEST_F(LineSearchTest, ExpressionsThatDoNotCompile) {
  for (const char* pattern : {"a(b", "[z-a]", "*a", "a{2,1}", "(?<=a+)b", "\\"}) {
    SearchError error = SearchError::none;
    EXPECT_FALSE(
        LineSearch::Create(FindQuery{CString(pattern), false, true}, FileMark::none, &error))
        << pattern;
    EXPECT_EQ(error, SearchError::invalidRegex) << pattern;
  }
  // The same text, not an expression, is looked for as it stands.
  EXPECT_TRUE(LineSearch::Create(FindQuery{CString("a(b"), false, false}, FileMark::none));
}

TEST_F(LineSearchTest, TheEngineGivingUpIsReported) {
  const std::string path = dir.File("long.txt");
  const std::string bytes = "aab\n" + std::string(20000, 'a') + "b\n";
  WriteBytes(path, bytes);
  auto search = Make("(a+)+$", true, true);
  ASSERT_TRUE(search);
  CFile file;
  ASSERT_TRUE(Open(file, path));
  const FindAllResult all = search->FindAll(file, bytes.size());
  EXPECT_EQ(all.error, SearchError::tooComplex);
  LineMatch m;
  SearchError error = SearchError::none;
  EXPECT_FALSE(search->FindNext(file, 0, bytes.size(), m, nullptr, &error));
  EXPECT_EQ(error, SearchError::tooComplex);
  error = SearchError::none;
  EXPECT_FALSE(search->FindPrevious(file, bytes.size(), m, nullptr, &error));
  EXPECT_EQ(error, SearchError::tooComplex);
}

// A line with a literal in it, or not, from a few words in either case.
std::string RandomLine(std::mt19937& random) {
  static const char* const words[] = {"err", "ERR", "Err", "time", "TIMEOUT", "out", "x",
                                      "12",  "7",   " ",   "ab",   "é",       "\t",  "eRr "};
  std::string line;
  const int count = static_cast<int>(random() % 9);
  for (int k = 0; k < count; ++k) line += words[random() % (sizeof words / sizeof *words)];
  return line;
}

TEST_F(LineSearchTest, TheLiteralFilterNeverLosesAMatch) {
  // Expressions with a literal of three letters or more, against the C++
  // library's engine run on every line (ASCII folding only in both).
  const struct {
    const char* pattern;
    const char* literal;
  } patterns[] = {{"err.*time", "time"},
                  {"ERR\\d*", "ERR"},
                  {"x?timeout", "timeout"},
                  {"(ab|12)erro?", "err"},
                  {"[0-9]+ *out", "out"},
                  {"err\\s+ab", "err"},
                  {"^time", "time"},
                  {"errx*$", "err"},
                  {"Errtime", "Errtime"},
                  // No literal: a run of classes picks the lines instead.
                  {"[a-z0-9]{8}", ""},
                  {"r[a-e][r-u]{2}[a-z]{4}", ""}};
  std::mt19937 random(20240105);
  const std::string path = dir.File("random.txt");
  for (int round = 0; round < 30; ++round) {
    std::string bytes;
    const int lines = 50 + static_cast<int>(random() % 200);
    for (int k = 0; k < lines; ++k) bytes += RandomLine(random) + (random() % 4 ? "\n" : "\r\n");
    if (random() % 2) bytes += RandomLine(random);
    WriteBytes(path, bytes);
    for (const auto& p : patterns) {
      const bool matchCase = random() % 2 == 0;
      SCOPED_TRACE(std::string(p.pattern) + (matchCase ? " with its case" : " folded") +
                   ", round " + std::to_string(round));
      auto pattern =
          LinePattern::Create(FindQuery{CString(p.pattern), matchCase, true}, FileMark::none);
      ASSERT_TRUE(pattern);
      EXPECT_EQ(pattern->Literal(), p.literal);

      // The model: each line on its own, every match as //g finds it.
      const std::regex model(p.pattern, matchCase ? std::regex::ECMAScript
                                                  : std::regex::ECMAScript | std::regex::icase);
      std::vector<FindAllRow> rows;
      uint64_t matches = 0;
      uint64_t line = 1;
      for (size_t at = 0; at <= bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        const std::string text = bytes.substr(at, end - at);
        bool first = true;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), model);
             it != std::sregex_iterator(); ++it) {
          if (first) rows.push_back(FindAllRow{line, at + static_cast<uint64_t>(it->position())});
          first = false;
          ++matches;
        }
        at = end + 1;
        ++line;
      }

      auto search = Make(p.pattern, matchCase, true);
      CFile file;
      ASSERT_TRUE(Open(file, path));
      // Small pieces, so that lines run across them and the workers share them.
      const FindAllResult all = search->FindAll(file, bytes.size(), nullptr, 1000000, 64);
      ASSERT_EQ(all.rows.size(), rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(all.rows[i].line, rows[i].line) << i;
        EXPECT_EQ(all.rows[i].offset, rows[i].offset) << i;
      }
      EXPECT_EQ(all.matches, matches);
    }
  }
}

std::string Lines(int count, const std::string& text) {
  std::string bytes;
  for (int k = 0; k < count; ++k) bytes += text + "\n";
  return bytes;
}

TEST_F(LineSearchTest, FindAllStopsAtTheCap) {
  const std::string path = dir.File("many.txt");
  const std::string bytes = Lines(10, "a hit, a HIT");
  WriteBytes(path, bytes);
  CFile file;
  ASSERT_TRUE(Open(file, path));
  for (const bool regex : {false, true}) {
    auto search = Make(regex ? "h.t" : "hit", false, regex);
    FindAllResult all = search->FindAll(file, bytes.size(), nullptr, 4, 32);
    EXPECT_TRUE(all.capped);
    ASSERT_EQ(all.rows.size(), 4u);
    EXPECT_EQ(all.rows[3].line, 4u);
    EXPECT_EQ(all.rows[3].offset, 3 * 13 + 2u);
    EXPECT_EQ(all.matches, 8u);
    // Exactly as many lines as the cap: nothing was left out.
    all = search->FindAll(file, bytes.size(), nullptr, 10, 32);
    EXPECT_FALSE(all.capped);
    EXPECT_EQ(all.rows.size(), 10u);
    EXPECT_EQ(all.matches, 20u);
  }
}

TEST_F(LineSearchTest, FindAllCancelledKeepsWhatItFound) {
  const std::string path = dir.File("many.txt");
  const std::string bytes = Lines(100, "timeout here");
  WriteBytes(path, bytes);
  CFile file;
  ASSERT_TRUE(Open(file, path));
  auto search = Make("time.ut", true, true);
  RecordingProgress progress;
  progress.stopAtCall = 3;
  const FindAllResult all = search->FindAll(file, bytes.size(), &progress, 1000000, 130);
  EXPECT_TRUE(all.cancelled);
  ASSERT_EQ(progress.advances.size(), 3u);
  // Three pieces of ten whole lines each were merged before the stop.
  EXPECT_EQ(all.searchedTo, progress.advances.back());
  EXPECT_EQ(all.searchedTo, 3 * 130u);
  EXPECT_EQ(all.rows.size(), 30u);
  EXPECT_EQ(all.rows.back().line, 30u);
  for (size_t i = 1; i < progress.advances.size(); ++i)
    EXPECT_GT(progress.advances[i], progress.advances[i - 1]);
}

TEST_F(LineSearchTest, AFileThatGrewIsSearchedToTheEndGiven) {
  const std::string path = dir.File("live.txt");
  const std::string bytes = "one timeout\ntwo time\nout timeout\n";
  WriteBytes(path, bytes);
  CFile file;
  ASSERT_TRUE(Open(file, path));
  for (const bool regex : {false, true}) {
    auto search = Make("timeout", true, regex);
    // The end cuts the last line: its match lies past it.
    const FindAllResult all = search->FindAll(file, 28);
    ASSERT_EQ(all.rows.size(), 1u);
    EXPECT_EQ(all.rows[0].offset, 4u);
    EXPECT_EQ(all.searchedTo, 28u);
    LineMatch m;
    EXPECT_FALSE(search->FindNext(file, 5, 28, m));
    EXPECT_TRUE(search->FindNext(file, 5, bytes.size(), m));
    EXPECT_EQ(m.offset, 25u);
    EXPECT_EQ(m.length, 7u);
    EXPECT_EQ(search->LineStart(file, 25), 21u);
    EXPECT_EQ(search->LineStart(file, 21), 21u);
    EXPECT_EQ(search->LineStart(file, 3), 0u);
  }
}

TEST_F(LineSearchTest, EmptyMatchesFindEmptyLines) {
  // grep -c '^$' counts 2 here: no line follows the last line feed.
  const std::string path = dir.File("empty.txt");
  const std::string bytes = "a\n\nb\r\n\n";
  WriteBytes(path, bytes);
  CFile file;
  ASSERT_TRUE(Open(file, path));
  const FindAllResult all = Make("^$", true, true)->FindAll(file, bytes.size());
  ASSERT_EQ(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[0].line, 2u);
  EXPECT_EQ(all.rows[0].offset, 2u);
  EXPECT_EQ(all.rows[1].line, 4u);
  EXPECT_EQ(all.rows[1].offset, 6u);
  EXPECT_EQ(all.matches, 2u);
}

}  // namespace
