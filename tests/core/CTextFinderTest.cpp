// The viewer's search through the block reader: where each search starts, in
// either direction, how a match is shown, and what stays when there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CTextFinder.h"
#include "CaseMapping.h"
#include "CoreRigs.h"
#include "RecordingRunner.h"
#include "TextSearch.h"
#include "Utf16Bytes.h"

namespace {

class TextFinder : public ::testing::Test {
 protected:
  void OpenFile(const std::string& bytes, const std::string& jump = "4") {
    content = bytes;
    rig.SetJump(jump);
    ASSERT_TRUE(rig.Open(rig.MakeFile("f.txt", bytes)));
  }
  CTextFinder::Result Down(const std::string& text, bool matchCase) {
    return finder.Find(text, matchCase, FindDirection::down);
  }
  CTextFinder::Result Up(const std::string& text, bool matchCase) {
    return finder.Find(text, matchCase, FindDirection::up);
  }
  ReaderRig rig;
  CTextFinder finder{rig.reader};
  std::string content;
};

TEST_F(TextFinder, WalksEveryMatchDownThenBackUpInOrderThenFindsNoMore) {
  // Overlapping matches, and one ending the file.
  OpenFile("xaaay.aa.a..aa");
  const auto walk = [&](FindDirection direction) {
    std::vector<uint64_t> found;
    while (finder.Find("aa", true, direction) == CTextFinder::found) {
      found.push_back(finder.MatchOffset());
      EXPECT_EQ(finder.MatchLength(), 2u);
      EXPECT_EQ(rig.reader.m_displayText, content.substr(finder.MatchOffset(), 4));
      EXPECT_EQ(rig.window.controls.position, std::min<uint64_t>(finder.MatchOffset() + 4, 14));
      if (found.size() >= 10) break;
    }
    return found;
  };
  EXPECT_EQ(walk(FindDirection::down), (std::vector<uint64_t>{1, 2, 6, 12}));
  EXPECT_EQ(rig.reader.m_displayText, "aa");  // the last match stays on display
  EXPECT_EQ(walk(FindDirection::up), (std::vector<uint64_t>{6, 2, 1}));
  EXPECT_EQ(rig.reader.m_displayText, "aaay");
  EXPECT_EQ(finder.MatchOffset(), 1u);
  ASSERT_EQ(Down("aa", true), CTextFinder::found);  // on from the first match
  EXPECT_EQ(finder.MatchOffset(), 2u);
  EXPECT_TRUE(rig.window.messages.empty());
}

TEST_F(TextFinder, AMatchIsShownAsTheBlockGoToWouldShowSoBackAndNextGoOnFromIt) {
  OpenFile("0123456789abcdefXYZ");
  for (FindDirection direction : {FindDirection::down, FindDirection::up}) {
    SCOPED_TRACE(direction == FindDirection::down ? "down" : "up from the end");
    if (direction == FindDirection::up) rig.reader.End();
    ASSERT_EQ(finder.Find("9ab", true, direction), CTextFinder::found);
    EXPECT_EQ(finder.MatchOffset(), 9u);
    // GoTo 13 would show [9, 13) and leave the offset at 13.
    EXPECT_EQ(rig.reader.m_displayText, "9abc");
    EXPECT_EQ(rig.window.controls.position, 13u);
    rig.reader.Next();
    EXPECT_EQ(rig.reader.m_displayText, "defX");
    EXPECT_EQ(rig.reader.m_position, 17u);
    rig.reader.Back();
    EXPECT_EQ(rig.reader.m_displayText, "9abc");
    EXPECT_EQ(rig.reader.m_position, 13u);
  }
}

TEST_F(TextFinder, SearchesFromTheBlockOnDisplayOnceAnotherBlockWasShown) {
  OpenFile("ab..ab..ab..ab..");
  ASSERT_EQ(Down("ab", true), CTextFinder::found);  // from the first block
  EXPECT_EQ(finder.MatchOffset(), 0u);
  ASSERT_EQ(Down("ab", true), CTextFinder::found);  // one byte after it
  EXPECT_EQ(finder.MatchOffset(), 4u);

  rig.reader.End();  // the block [12, 16): the search starts at its start
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 12u);

  rig.reader.Beginning();
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);

  rig.GoTo("10");  // the block [6, 10) contains the start of the match at 8
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 8u);

  rig.reader.Back();  // from the match's block [8, 12) to [4, 8)
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 4u);

  // A command that shows nothing leaves the match on display: the search goes on after it.
  rig.GoTo("100");
  EXPECT_EQ(rig.reader.m_displayText, "ab..");
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 8u);

  // Another file starts from its first block.
  ASSERT_TRUE(rig.Open(rig.MakeFile("g.txt", "..ab")));
  ASSERT_EQ(Down("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2u);
}

TEST_F(TextFinder, UpFindsTheLastMatchThatStartsBeforeTheBlockOnDisplay) {
  OpenFile("ab..ab..ab..ab..");
  rig.reader.End();  // [12, 16)
  ASSERT_EQ(Up("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 8u);
  ASSERT_EQ(Up("ab", true), CTextFinder::found);  // before the match
  EXPECT_EQ(finder.MatchOffset(), 4u);
  ASSERT_EQ(Down("ab", true), CTextFinder::found);  // one byte after it
  EXPECT_EQ(finder.MatchOffset(), 8u);

  rig.GoTo("7");  // [3, 7): the match at 4 lies in it, the one at 0 before it
  ASSERT_EQ(Up("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);
  EXPECT_EQ(rig.reader.m_displayText, "ab..");
  rig.window.ClearLog();
  EXPECT_EQ(Up("ab", true), CTextFinder::notFound);  // nothing before the start
  EXPECT_TRUE(rig.window.pushes.empty());
  EXPECT_EQ(rig.reader.m_displayText, "ab..");

  // A match that starts just before the block and reaches into it.
  rig.GoTo("9");  // [5, 9)
  ASSERT_EQ(Up("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 4u);
}

TEST_F(TextFinder, NoMatchKeepsTheViewAndTheFileOffset) {
  OpenFile("abcdefghij");
  rig.reader.Next();  // [4, 8), offset 8
  rig.window.ClearLog();
  EXPECT_EQ(Down("abc", true), CTextFinder::notFound);  // only before the block
  EXPECT_EQ(Down("ABC", true), CTextFinder::notFound);
  EXPECT_EQ(Down("efghijk", true), CTextFinder::notFound);  // past the end
  EXPECT_EQ(Down("", true), CTextFinder::notFound);
  EXPECT_EQ(Up("ij", true), CTextFinder::notFound);    // only after the block's start
  EXPECT_EQ(Up("efg", false), CTextFinder::notFound);  // at it, not before it
  EXPECT_EQ(Up("ABC", true), CTextFinder::notFound);
  EXPECT_EQ(Up("", false), CTextFinder::notFound);
  EXPECT_TRUE(rig.window.pushes.empty());
  EXPECT_EQ(rig.window.controls.display, "efgh");
  EXPECT_EQ(rig.window.controls.position, 8u);
  rig.reader.Next();  // goes on from where the offset was
  EXPECT_EQ(rig.reader.m_displayText, "ij");
  // Either case, from the block on display.
  rig.reader.Back();  // [2, 6)
  ASSERT_EQ(Down("EFG", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 4u);
}

// The typed text arrives as UTF-8 and is looked for as the file holds text:
// in a file marked UTF-16 as UTF-16, in any other as UTF-8 and as the legacy
// code page (1252 here) writes it.
TEST_F(TextFinder, LooksForTheTypedTextAsTheFileHoldsIt) {
  struct FindCase {
    const char* label;
    std::string file;
    std::string typed;
    bool matchCase;
    uint64_t at;  // where the match starts, or kNone
    uint32_t length;
    std::string shown;
  };
  constexpr uint64_t kNone = UINT64_MAX;
  const std::string legacy =
      "x Gr\xF6\xDF"
      "e";  // Größe in 1252
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  const FindCase cases[] = {
      {"letters outside ASCII", legacy, "Größe", true, 2, 5, "Größ"},
      {"letters of either case", legacy, "gRÖßE", false, 2, 5, "Größ"},
      {"letters of the other case", legacy, "gRÖßE", true, kNone, 0, ""},
      {"capital O umlaut is the other case of o umlaut",
       "x GR\xD6\xDF"
       "E",
       "Größe", false, 2, 5, "GRÖß"},
      {"the file's UTF-8", "x Größe", "Größe", true, 2, 7, "Grö"},
      {"Cyrillic of either case", "x ОТЧЁТ", "отчёт", false, 2, 10, "ОТ"},
      {"the euro sign", "costs 5\x80", "5€", true, 6, 2, "5€.."},
      {"an unassigned byte as Windows reads it", "..\x81\xE9", "\xC2\x81é", true, 2, 2,
       "\xC2\x81é.."},
      // Cyrillic is not in 1252: no search for the '?' it would become.
      {"a text the code page cannot write", "?????? ??", "При", false, kNone, 0, ""},
      // a with macron: neither the look-alike 'a' nor '?' stands in for it.
      {"one character it cannot write", "mana m?na", "māna", false, kNone, 0, ""},
      {"UTF-16 LE", le + Le(u"x ОТЧЁТ"), "отчёт", false, 6, 10, "ОТ"},
      {"UTF-16 BE", be + Be(u"Größe"), "GRÖßE", false, 2, 10, "Gr"},
      {"not the code page's bytes in a UTF-16 file", le + legacy, "Größe", true, kNone, 0, ""},
      {"not at an odd offset of a UTF-16 file", le + "." + Le(u"Ab.."), "Ab", true, kNone, 0, ""},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.label);
    ReaderRig rig;
    CTextFinder finder(rig.reader);
    rig.SetJump("4");
    // A block's worth more, so that the one End shows lies after the match.
    ASSERT_TRUE(rig.Open(rig.MakeFile("text.txt", c.file + "....")));
    for (FindDirection direction : {FindDirection::down, FindDirection::up}) {
      if (direction == FindDirection::up) rig.reader.End();
      const RecordingOwner::Controls before = rig.window.controls;
      rig.window.ClearLog();
      const CTextFinder::Result result = finder.Find(c.typed, c.matchCase, direction);
      if (c.at == kNone) {
        EXPECT_EQ(result, CTextFinder::notFound);
        EXPECT_TRUE(rig.window.pushes.empty());
        EXPECT_EQ(rig.window.controls.display, before.display);
        continue;
      }
      ASSERT_EQ(result, CTextFinder::found);
      EXPECT_EQ(finder.MatchOffset(), c.at);
      EXPECT_EQ(finder.MatchLength(), c.length);
      EXPECT_EQ(rig.window.controls.display, c.shown);
    }
  }
}

// A character whose other case takes fewer bytes: long s is two bytes of
// UTF-8, s one.
TEST_F(TextFinder, TheMatchLengthIsTheMatchsOwnInTheFile) {
  if (UpperCase(U'\u017F') != U'S') {
    GTEST_SKIP() << "the platform maps long s to no other case";
  }
  OpenFile("x Sſs");
  ASSERT_EQ(Down("ſ", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2u);
  EXPECT_EQ(finder.MatchLength(), 1u);
  ASSERT_EQ(Down("ſ", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 3u);
  EXPECT_EQ(finder.MatchLength(), 2u);
  ASSERT_EQ(Down("ſ", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 5u);
  EXPECT_EQ(finder.MatchLength(), 1u);
  ASSERT_EQ(Up("ſ", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 3u);
  EXPECT_EQ(finder.MatchLength(), 2u);
}

constexpr uint64_t kRead = TextSearch::readSize;

// The search runs as the runner's job. Its progress first hears the bytes the
// search will go through: down from where it starts to the end, up from the
// start of the file to where it starts; then the bytes gone through, rising
// to all of them when nothing is found. The view and the file offset stay.
TEST_F(TextFinder, ProgressHearsTheBytesTheSearchGoesThrough) {
  const uint64_t size = 2 * kRead + 100;
  OpenFile(std::string(size, '.'));
  struct Case {
    FindDirection direction;
    std::string goTo;  // the block on display: [point - 4, point)
    uint64_t total;
  };
  const Case cases[] = {
      {FindDirection::down, "4", size},
      {FindDirection::down, "5004", size - 5000},
      {FindDirection::up, "5004", 5000},
      {FindDirection::up, std::to_string(size), size - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction == FindDirection::down ? "down" : "up") + " from " +
                 c.goTo);
    rig.GoTo(c.goTo);
    const uint64_t end = rig.window.controls.position;
    rig.window.ClearLog();
    RecordingRunner runner;
    EXPECT_EQ(finder.Find("x", true, c.direction, runner), CTextFinder::notFound);
    ASSERT_FALSE(runner.progress.log.empty());
    EXPECT_EQ(runner.progress.log.front(), "begin " + std::to_string(c.total));
    const std::vector<uint64_t>& advances = runner.progress.advances;
    ASSERT_FALSE(advances.empty());
    EXPECT_TRUE(std::is_sorted(advances.begin(), advances.end()));
    EXPECT_EQ(advances.back(), c.total);
    EXPECT_TRUE(rig.window.events.empty());
    rig.reader.Next();
    EXPECT_EQ(rig.window.controls.position, std::min(end + 4, size));
  }
}

// A search asked to stop is cancelled and leaves everything as a search that
// finds nothing does: the view, the file offset, and where the next search
// starts. Also when the stop came once the search had found its match.
TEST_F(TextFinder, AStoppedSearchIsCancelledAndLeavesEverythingAsItWas) {
  const uint64_t size = 3 * kRead;
  std::string bytes(size, '.');
  bytes.replace(10, 6, "needle");
  bytes.replace(kRead + kRead / 2, 6, "needle");
  bytes.replace(2 * kRead + kRead / 2, 6, "needle");
  OpenFile(bytes);
  ASSERT_EQ(Down("needle", true), CTextFinder::found);
  ASSERT_EQ(finder.MatchOffset(), 10u);
  const auto expectUnchanged = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(rig.window.events.empty());
    EXPECT_EQ(rig.window.controls.display, "need");
    EXPECT_EQ(rig.window.controls.position, 14u);
    EXPECT_EQ(finder.MatchOffset(), 10u);
  };
  rig.window.ClearLog();
  {
    RecordingRunner runner;
    runner.progress.stopAtBytes = kRead;  // after the first read, before the second match
    EXPECT_EQ(finder.Find("needle", true, FindDirection::down, runner), CTextFinder::cancelled);
    EXPECT_EQ(runner.progress.advances, (std::vector<uint64_t>{kRead}));
    expectUnchanged("stopped down");
  }
  {
    RecordingRunner runner;
    runner.stopAfterwards = true;
    EXPECT_EQ(finder.Find("needle", true, FindDirection::down, runner), CTextFinder::cancelled);
    expectUnchanged("stopped once found");
  }
  // On from the first match, as if no search had run since.
  ASSERT_EQ(Down("needle", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kRead + kRead / 2);

  rig.reader.End();
  rig.window.ClearLog();
  {
    RecordingRunner runner;
    runner.progress.stopAtBytes = kRead;
    EXPECT_EQ(finder.Find("needle", true, FindDirection::up, runner), CTextFinder::cancelled);
    EXPECT_TRUE(rig.window.events.empty());
    EXPECT_EQ(rig.window.controls.position, size);
  }
  rig.reader.Back();  // goes on from the offset End left
  EXPECT_EQ(rig.window.controls.position, size - 4);
  ASSERT_EQ(Up("needle", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2 * kRead + kRead / 2);
}

// With wrap, a search that finds nothing its way goes on from the other end
// up to where it began; Wrapped says so only then. A lone match found again
// from the block it shows is a wrapped find too.
TEST_F(TextFinder, WrapGoesOnFromTheOtherEndAndSaysSoOnlyWhenItDid) {
  OpenFile("ab..ab......");  // matches at 0 and 4; blocks of four
  struct Case {
    const char* what;
    std::string goTo;  // the block on display: [point - 4, point)
    FindDirection direction;
    uint64_t match;
    bool wrapped;
  };
  const Case cases[] = {
      {"down, no wrap needed", "4", FindDirection::down, 0, false},
      {"down past the end", "12", FindDirection::down, 0, true},
      {"down, the match after the block's start", "6", FindDirection::down, 4, false},
      {"down from past the last match", "9", FindDirection::down, 0, true},
      {"up, no wrap needed", "12", FindDirection::up, 4, false},
      {"up before the start", "4", FindDirection::up, 4, true},
      {"up from the second match's block", "8", FindDirection::up, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.GoTo(c.goTo);
    ASSERT_EQ(finder.Find("ab", true, c.direction, true), CTextFinder::found);
    EXPECT_EQ(finder.MatchOffset(), c.match);
    EXPECT_EQ(finder.Wrapped(), c.wrapped);
    EXPECT_EQ(rig.reader.m_displayText, content.substr(c.match, 4));
  }
  // Down from the second match: on from the start to the first.
  rig.GoTo("8");
  ASSERT_EQ(finder.Find("ab", true, FindDirection::down, true), CTextFinder::found);
  ASSERT_EQ(finder.MatchOffset(), 4u);
  ASSERT_EQ(finder.Find("ab", true, FindDirection::down, true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);
  EXPECT_TRUE(finder.Wrapped());

  OpenFile("..x.........");
  rig.GoTo("4");
  ASSERT_EQ(finder.Find("x", true, FindDirection::down, true), CTextFinder::found);
  EXPECT_FALSE(finder.Wrapped());
  ASSERT_EQ(finder.Find("x", true, FindDirection::down, true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2u);
  EXPECT_TRUE(finder.Wrapped());
  ASSERT_EQ(finder.Find("x", true, FindDirection::up, true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2u);
  EXPECT_TRUE(finder.Wrapped());
}

// A wrapped search is one job: the bar goes once from nothing to the whole
// file, however far each way went; with no match anywhere it finds nothing
// and leaves the view. A stop in the first stretch reads nothing more.
TEST_F(TextFinder, AWrappedSearchIsOneJobOverTheWholeFile) {
  const uint64_t size = 3 * kRead;
  std::string bytes(size, '.');
  bytes.replace(kRead / 2, 6, "needle");
  OpenFile(bytes);
  for (FindDirection direction : {FindDirection::down, FindDirection::up}) {
    SCOPED_TRACE(direction == FindDirection::down ? "down" : "up");
    rig.GoTo(std::to_string(kRead + 4));  // [kRead, kRead + 4)
    rig.window.ClearLog();
    RecordingRunner runner;
    const CString text = direction == FindDirection::down ? "needle" : "nothing";
    const CTextFinder::Result result = finder.Find(text, true, direction, runner, true);
    const std::vector<uint64_t>& advances = runner.progress.advances;
    ASSERT_FALSE(advances.empty());
    EXPECT_EQ(runner.progress.log.front(), "begin " + std::to_string(size));
    EXPECT_EQ(std::count_if(runner.progress.log.begin(), runner.progress.log.end(),
                            [](const std::string& line) { return line.rfind("begin", 0) == 0; }),
              1);
    EXPECT_TRUE(std::is_sorted(advances.begin(), advances.end()));
    if (direction == FindDirection::down) {
      ASSERT_EQ(result, CTextFinder::found);
      EXPECT_EQ(finder.MatchOffset(), kRead / 2);
      EXPECT_TRUE(finder.Wrapped());
      EXPECT_LE(advances.back(), size);
    } else {
      EXPECT_EQ(result, CTextFinder::notFound);
      EXPECT_FALSE(finder.Wrapped());
      EXPECT_EQ(advances.back(), size);
      EXPECT_TRUE(rig.window.events.empty());
      EXPECT_EQ(rig.window.controls.position, kRead + 4);
    }
  }
  // The lone match from the beginning across two reads, and reaching past
  // where the search began; up, from the end at the block's own start.
  bytes.assign(size, '.');
  bytes.replace(kRead - 3, 6, "needle");
  OpenFile(bytes);
  for (FindDirection direction : {FindDirection::down, FindDirection::up}) {
    SCOPED_TRACE(direction == FindDirection::down ? "down" : "up");
    rig.GoTo(std::to_string(kRead + 1));  // [kRead - 3, kRead + 1)
    if (direction == FindDirection::down) {
      ASSERT_EQ(finder.Find("needle", true, direction), CTextFinder::found);
    }
    ASSERT_EQ(finder.Find("needle", true, direction, true), CTextFinder::found);
    EXPECT_EQ(finder.MatchOffset(), kRead - 3);
    EXPECT_TRUE(finder.Wrapped());
  }

  rig.GoTo(std::to_string(kRead + 4));
  RecordingRunner runner;
  runner.progress.stopAtCall = 1;
  EXPECT_EQ(finder.Find("needle", true, FindDirection::down, runner, true), CTextFinder::cancelled);
  EXPECT_EQ(runner.progress.advances.size(), 1u);
  EXPECT_EQ(rig.window.controls.position, kRead + 4);
}

// An expression goes through the same contract as a text: the first match
// at or after the block's start, shown as its block, with its own length;
// wrapping from the other end. One that cannot be searched with says why and
// leaves everything as it was.
TEST_F(TextFinder, AnExpressionIsFoundAsATextIsOrSaysWhyItCannotBe) {
  OpenFile("ab12\nx\nAB345\n" + std::string(20000, 'a') + "b\n");
  const FindQuery digits{"ab[0-9]+", false, true};
  ASSERT_EQ(finder.Find(digits, FindDirection::down), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);
  EXPECT_EQ(finder.MatchLength(), 4u);
  ASSERT_EQ(finder.Find(digits, FindDirection::down), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 7u);
  EXPECT_EQ(finder.MatchLength(), 5u);
  EXPECT_EQ(rig.reader.m_displayText, "AB34");
  EXPECT_EQ(finder.Find(FindQuery{"ab[0-9]+", true, true}, FindDirection::down),
            CTextFinder::notFound);
  ASSERT_EQ(finder.Find(FindQuery{"ab[0-9]+", true, true}, FindDirection::down, true),
            CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);
  EXPECT_TRUE(finder.Wrapped());
  // The only match again, from the beginning, though it reaches past where
  // the search began.
  const FindQuery lineEnd{"b[0-9]+$", true, true};
  rig.GoTo("5");  // [1, 5)
  ASSERT_EQ(finder.Find(lineEnd, FindDirection::down), CTextFinder::found);
  ASSERT_EQ(finder.MatchOffset(), 1u);
  ASSERT_EQ(finder.Find(lineEnd, FindDirection::down, true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 1u);
  EXPECT_EQ(finder.MatchLength(), 3u);
  EXPECT_TRUE(finder.Wrapped());
  // The same characters as a text are not in the file.
  EXPECT_EQ(finder.Find(FindQuery{"ab[0-9]+", false, false}, FindDirection::down, true),
            CTextFinder::notFound);

  rig.window.ClearLog();
  const std::pair<const char*, CTextFinder::Result> refused[] = {
      {"ab(", CTextFinder::invalidRegex},
      {"(a+)+$", CTextFinder::tooComplex},
  };
  for (const auto& [pattern, why] : refused) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(finder.Find(FindQuery{pattern, false, true}, FindDirection::down, true), why);
    EXPECT_TRUE(rig.window.events.empty());
    EXPECT_EQ(rig.reader.m_displayText, "b12\n");
    EXPECT_FALSE(finder.Wrapped());
  }
}

TEST_F(TextFinder, WithNoFileOpenNothingHappens) {
  for (FindDirection direction : {FindDirection::down, FindDirection::up}) {
    ReaderRig rig;
    CTextFinder finder(rig.reader);
    rig.window.ClearLog();
    EXPECT_EQ(finder.Find("a", true, direction), CTextFinder::noFile);
    EXPECT_TRUE(rig.window.events.empty());
    ASSERT_TRUE(rig.Open(rig.MakeFile("f.txt", "abc")));
    rig.reader.Close();
    rig.window.ClearLog();
    EXPECT_EQ(finder.Find("a", true, direction), CTextFinder::noFile);
    EXPECT_TRUE(rig.window.events.empty());
  }
}

// Offsets past 4 GiB stay exact, and a long run of zero bytes is crossed, down
// and up from the end.
TEST_F(TextFinder, FindsAndShowsAMatchPastFourGiBDownAndUp) {
  constexpr uint64_t kMarkerAt = (uint64_t{1} << 32) + 123456789;
  constexpr uint64_t kSize = kMarkerAt + 330000000;
  const std::string path = rig.dir.File("large.bin");
  MakeSizedFile(path, kSize);
  WriteBytesAt(path, kMarkerAt, "marker");
  WriteBytesAt(path, kMarkerAt + 300000000, "second marker");
  rig.SetJump("9999");
  ASSERT_TRUE(rig.Open(path));
  // Start some 100 MB before it, so that the run stays short.
  rig.GoTo(std::to_string(kMarkerAt - 100000000));
  ASSERT_EQ(Down("MARKER", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt);
  EXPECT_EQ(rig.reader.m_displayText, "marker");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + 9999);
  ASSERT_EQ(Down("marker", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt + 300000007);
  EXPECT_EQ(rig.reader.m_displayText, "marker");

  rig.reader.End();
  ASSERT_EQ(Up("Marker", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt + 300000007);
  EXPECT_EQ(finder.MatchLength(), 6u);
  EXPECT_EQ(rig.reader.m_displayText, "marker");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + 300000007 + 9999);
  ASSERT_EQ(Up("Marker", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt);
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + 9999);
}

}  // namespace
