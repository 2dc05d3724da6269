// The search by lines on its own: expressions against grep's own answers,
// folding in several scripts, UTF-16 files, the literal filter against a
// plain model, the errors, and Find All's rows, count, cap and cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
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
  auto search = LineSearch::Create(FindSpec{CString(text.c_str()), matchCase, regex}, mark, &error);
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

}  // namespace
