// The viewer's search through the block reader: where each search starts, how
// a match is shown, and what stays when there is none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CTextFinder.h"
#include "CoreRigs.h"

namespace {

class TextFinder : public ::testing::Test {
 protected:
  void OpenFile(const std::string& bytes, const std::string& jump = "4") {
    content = bytes;
    rig.SetJump(jump);
    ASSERT_TRUE(rig.Open(rig.MakeFile("f.txt", bytes)));
  }
  ReaderRig rig;
  CTextFinder finder{rig.reader};
  std::string content;
};

TEST_F(TextFinder, FindNextWalksEveryMatchInOrderThenFindsNoMore) {
  // Overlapping matches, and one ending the file.
  OpenFile("xaaay.aa.a..aa");
  std::vector<uint64_t> found;
  while (finder.FindNext("aa", true) == CTextFinder::found) {
    found.push_back(finder.MatchOffset());
    EXPECT_EQ(rig.reader.m_displayText, content.substr(finder.MatchOffset(), 4));
    EXPECT_EQ(rig.window.controls.position, std::min<uint64_t>(finder.MatchOffset() + 4, 14));
    ASSERT_LT(found.size(), 10u);
  }
  EXPECT_EQ(found, (std::vector<uint64_t>{1, 2, 6, 12}));
  EXPECT_EQ(rig.reader.m_displayText, "aa");  // the last match stays on display
  EXPECT_TRUE(rig.window.messages.empty());
}

TEST_F(TextFinder, AMatchIsShownAsTheBlockGoToWouldShowSoBackAndNextGoOnFromIt) {
  OpenFile("0123456789abcdefXYZ");
  ASSERT_EQ(finder.FindNext("9ab", true), CTextFinder::found);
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

TEST_F(TextFinder, SearchesFromTheBlockOnDisplayOnceAnotherBlockWasShown) {
  OpenFile("ab..ab..ab..ab..");
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);  // from the first block
  EXPECT_EQ(finder.MatchOffset(), 0u);
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);  // one byte after it
  EXPECT_EQ(finder.MatchOffset(), 4u);

  rig.reader.End();  // the block [12, 16): the search starts at its start
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 12u);

  rig.reader.Beginning();
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 0u);

  rig.GoTo("10");  // the block [6, 10) contains the start of the match at 8
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 8u);

  rig.reader.Back();  // from the match's block [8, 12) to [4, 8)
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 4u);

  // A command that shows nothing leaves the match on display: the search goes on after it.
  rig.GoTo("100");
  EXPECT_EQ(rig.reader.m_displayText, "ab..");
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 8u);

  // Another file starts from its first block.
  ASSERT_TRUE(rig.Open(rig.MakeFile("g.txt", "..ab")));
  ASSERT_EQ(finder.FindNext("ab", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 2u);
}

TEST_F(TextFinder, NoMatchKeepsTheViewAndTheFileOffset) {
  OpenFile("abcdefghij");
  rig.reader.Next();  // [4, 8), offset 8
  rig.window.ClearLog();
  EXPECT_EQ(finder.FindNext("abc", true), CTextFinder::notFound);  // only before the block
  EXPECT_EQ(finder.FindNext("ABC", true), CTextFinder::notFound);
  EXPECT_EQ(finder.FindNext("efghijk", true), CTextFinder::notFound);  // past the end
  EXPECT_EQ(finder.FindNext("", true), CTextFinder::notFound);
  EXPECT_TRUE(rig.window.pushes.empty());
  EXPECT_EQ(rig.window.controls.display, "efgh");
  EXPECT_EQ(rig.window.controls.position, 8u);
  rig.reader.Next();  // goes on from where the offset was
  EXPECT_EQ(rig.reader.m_displayText, "ij");
  // Either case, from the block on display.
  rig.reader.Back();  // [2, 6)
  ASSERT_EQ(finder.FindNext("EFG", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), 4u);
}

// The typed text arrives as UTF-8 and is looked for as the legacy code page
// (1252 here) writes it; only ASCII letters match either case.
TEST_F(TextFinder, LooksForTheTypedTextAsTheCodePageWritesIt) {
  struct FindCase {
    const char* label;
    std::string file;
    std::string typed;
    bool matchCase;
    uint64_t at;  // where the match starts, or kNone
    std::string shown;
  };
  constexpr uint64_t kNone = UINT64_MAX;
  const std::string grosse =
      "Gr\xC3\xB6\xC3\x9F"
      "e";  // Größe
  const FindCase cases[] = {
      {"letters outside ASCII",
       "x Gr\xF6\xDF"
       "e",
       grosse, true, 2, "Gr\xC3\xB6\xC3\x9F"},
      {"ASCII letters of either case",
       "x Gr\xF6\xDF"
       "e",
       "gR\xC3\xB6\xC3\x9F"
       "E",
       false, 2, "Gr\xC3\xB6\xC3\x9F"},
      {"ASCII letters of the other case",
       "x Gr\xF6\xDF"
       "e",
       "gR\xC3\xB6\xC3\x9F"
       "E",
       true, kNone, ""},
      {"capital O umlaut is no other case of o umlaut",
       "x GR\xD6\xDF"
       "E",
       grosse, false, kNone, ""},
      {"the file's UTF-8 is not the text", "x " + grosse, grosse, true, kNone, ""},
      {"the euro sign", "costs 5\x80", "5\xE2\x82\xAC", true, 6, "5\xE2\x82\xAC"},
      {"an unassigned byte as Windows reads it", "..\x81.", "\xC2\x81.", true, 2, "\xC2\x81."},
      // Cyrillic is not in 1252: no search for the '?' it would become.
      {"a text the code page cannot write", "?????? ??", "\xD0\x9F\xD1\x80\xD0\xB8", false, kNone,
       ""},
      // a with macron: neither the look-alike 'a' nor '?' stands in for it.
      {"one character it cannot write", "mana m?na", "m\xC4\x81na", false, kNone, ""},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.label);
    ReaderRig rig;
    CTextFinder finder(rig.reader);
    rig.SetJump("4");
    ASSERT_TRUE(rig.Open(rig.MakeFile("legacy.txt", c.file)));
    const RecordingOwner::Controls before = rig.window.controls;
    rig.window.ClearLog();
    const CTextFinder::Result result = finder.FindNext(c.typed, c.matchCase);
    if (c.at == kNone) {
      EXPECT_EQ(result, CTextFinder::notFound);
      EXPECT_TRUE(rig.window.pushes.empty());
      EXPECT_EQ(rig.window.controls.display, before.display);
      continue;
    }
    ASSERT_EQ(result, CTextFinder::found);
    EXPECT_EQ(finder.MatchOffset(), c.at);
    EXPECT_EQ(rig.window.controls.display, c.shown);
  }
}

TEST_F(TextFinder, WithNoFileOpenNothingHappens) {
  rig.window.ClearLog();
  EXPECT_EQ(finder.FindNext("a", true), CTextFinder::noFile);
  EXPECT_TRUE(rig.window.events.empty());
  OpenFile("abc");
  rig.reader.Close();
  rig.window.ClearLog();
  EXPECT_EQ(finder.FindNext("a", true), CTextFinder::noFile);
  EXPECT_TRUE(rig.window.events.empty());
}

// Offsets past 4 GiB stay exact, and a long run of zero bytes is crossed.
TEST_F(TextFinder, FindsAndShowsAMatchPastFourGiB) {
  constexpr uint64_t kSize = (uint64_t{5} << 30);
  constexpr uint64_t kMarkerAt = (uint64_t{1} << 32) + 123456789;
  const std::string path = rig.dir.File("large.bin");
  MakeSizedFile(path, kSize);
  WriteBytesAt(path, kMarkerAt, "marker");
  WriteBytesAt(path, kMarkerAt + 300000000, "second marker");
  rig.SetJump("9999");
  ASSERT_TRUE(rig.Open(path));
  // Start some 100 MB before it, so that the run stays short.
  rig.GoTo(std::to_string(kMarkerAt - 100000000));
  ASSERT_EQ(finder.FindNext("MARKER", false), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt);
  EXPECT_EQ(rig.reader.m_displayText, "marker");
  EXPECT_EQ(rig.reader.m_position, kMarkerAt + 9999);
  ASSERT_EQ(finder.FindNext("marker", true), CTextFinder::found);
  EXPECT_EQ(finder.MatchOffset(), kMarkerAt + 300000007);
  EXPECT_EQ(rig.reader.m_displayText, "marker");
}

}  // namespace
