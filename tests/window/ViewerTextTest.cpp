// How the viewer shows a block: text in the encoding it is written in, named
// beside the "Hex" and "Wrap" boxes; a hex dump; long lines wrapped or not;
// the box's caret and view kept when the dialog gives it the focus.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "FindFixture.h"
#include "TestFiles.h"
#include "Utf16Bytes.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr uint64_t k4GiB = uint64_t{1} << 32;

class ViewerTextTest : public ViewerTest {
 protected:
  // The jump amount, then the file, then the block that ends at goTo (the
  // first block when goTo is 0).
  void Show(const std::string& bytes, uint32_t jump, uint64_t goTo = 0) {
    const std::string path = dir.File("text" + std::to_string(++m_files) + ".txt");
    WriteBytes(path, bytes);
    SetJump(jump);
    Open(path);
    if (goTo != 0) GoTo(goTo);
  }
  void GoTo(uint64_t point) {
    Type(IDC_JUMPTO, std::to_string(point));
    Click(IDC_GO);
  }
  bool Checked(int id) const { return ::IsDlgButtonChecked(viewer.m_hWnd, id) == BST_CHECKED; }
  // A click on a check box, as the mouse gives it.
  void Toggle(int id) const { Click(id); }

  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    ::SendMessageW(Item(IDC_DISPLAY), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // The first character the display box shows at its top.
  LRESULT TopCharacter() const {
    HWND box = Item(IDC_DISPLAY);
    return ::SendMessageW(box, EM_LINEINDEX, ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  }
  LRESULT TopLine() const {
    return ::SendMessageW(Item(IDC_DISPLAY), EM_GETFIRSTVISIBLELINE, 0, 0);
  }
  void Focus(int id) const {
    ::SendMessageW(viewer.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
  }
  LOGFONTW FontOf(HWND window) const {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    return font;
  }
  bool HasFixedPitch(HWND window) const {
    HDC dc = ::GetDC(window);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    // The bit is set for a font of variable pitch.
    return (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  }
  LONG StyleOf(int id) const { return ::GetWindowLongW(Item(id), GWL_STYLE); }

 private:
  int m_files = 0;
};

const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

TEST_F(ViewerTextTest, EachBlockIsShownInItsEncodingWhichIsNamed) {
  struct Case {
    const char* label;
    std::string bytes;
    uint32_t jump;
    uint64_t goTo;
    std::string display;
    const char* encoding;
  };
  const Case cases[] = {
      {"UTF-8 Cyrillic cut at both ends", u8"\u041f\u0440\u0438\u0432\u0435\u0442", 10, 11,
       u8"\ufffd\u0440\u0438\u0432\u0435\ufffd", "UTF-8"},
      {"UTF-8 Japanese cut at both ends", u8"\u65e5\u672c\u8a9e", 6, 8, u8"\ufffd\u672c\ufffd",
       "UTF-8"},
      {"UTF-8 emoji whole", u8"a\U0001F600b", 20, 0, u8"a\U0001F600b", "UTF-8"},
      {"UTF-8 emoji cut at the end", u8"a\U0001F600b", 4, 0, u8"a\ufffd", "UTF-8"},
      {"the UTF-8 mark, not shown", kUtf8Mark + u8"Gr\u00f6\u00dfe", 20, 0, u8"Gr\u00f6\u00dfe",
       "UTF-8"},
      {"after the UTF-8 mark a byte that is not UTF-8",
       kUtf8Mark + "a\xFF"
                   "b",
       20, 0, u8"a\ufffdb", "UTF-8"},
      {"UTF-16 LE, an even jump", kLeMark + Le(u"Gr\u00f6\u00dfe"), 12, 0, u8"Gr\u00f6\u00dfe",
       "UTF-16 LE"},
      {"UTF-16 LE, an odd jump cuts a unit", kLeMark + Le(u"Gr\u00f6\u00dfe"), 5, 0, u8"G\ufffd",
       "UTF-16 LE"},
      {"UTF-16 LE, a block at an odd offset", kLeMark + Le(u"Gr\u00f6\u00dfe"), 4, 7,
       u8"\ufffdr\ufffd", "UTF-16 LE"},
      {"UTF-16 BE", kBeMark + Be(u"\u041e\u0442\u0447\u0451\u0442"), 20, 0,
       u8"\u041e\u0442\u0447\u0451\u0442", "UTF-16 BE"},
      {"UTF-16 surrogate pair cut at the end", kLeMark + Le(u"a\U0001F600b"), 6, 0, u8"a\ufffd",
       "UTF-16 LE"},
      {"UTF-16 surrogate pair cut at the start", kLeMark + Le(u"a\U0001F600b"), 4, 10, u8"\ufffdb",
       "UTF-16 LE"},
      {"UTF-16 up to a zero unit", kLeMark + Le(std::u16string(u"a\0b", 3)), 20, 0, "a",
       "UTF-16 LE"},
      {"Windows-1252", "caf\xE9 \x80", 20, 0, u8"caf\u00e9 \u20ac", "ANSI"},
      {"Windows-1252 with a lead byte last in the file", "caf\xE9", 20, 0, u8"caf\u00e9", "ANSI"},
      {"neither UTF-8 nor text", "\xC3(\x81", 20, 0, u8"\u00c3(\u0081", "ANSI"},
      {"up to a zero byte", std::string("ab\0cd", 5), 20, 0, "ab", "UTF-8"},
  };
  script.Then([&] {
    for (const Case& c : cases) {
      Show(c.bytes, c.jump, c.goTo);
      EXPECT_EQ(Text(IDC_DISPLAY), c.display) << c.label;
      EXPECT_EQ(Text(IDC_ENCODING), c.encoding) << c.label;
    }
    // No block is shown of an empty file.
    Show("", 20);
    EXPECT_EQ(Text(IDC_ENCODING), "");
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

std::string Spaces(size_t count) { return std::string(count, ' '); }

TEST_F(ViewerTextTest, HexShowsEveryByteReadOnlyInAFixedFontAndFindSelectsTheMatchsBytes) {
  const std::string lead(0x800, 'x');
  const std::string block = std::string(
                                "Hello\r\n\0\xFF"
                                "ABCDEFG",
                                16) +
                            "tail";
  script.Then([&] {
    Show(lead + block + "more", 20, 0x800 + 20);
    const std::string text = Text(IDC_DISPLAY);
    const LOGFONTW textFont = FontOf(Item(IDC_DISPLAY));
    Toggle(IDC_HEX);
    EXPECT_TRUE(Checked(IDC_HEX));
    EXPECT_EQ(Text(IDC_DISPLAY),
              "00000800  48 65 6C 6C 6F 0D 0A 00  FF 41 42 43 44 45 46 47  Hello....ABCDEFG\r\n"
              "00000810  74 61 69 6C" +
                  Spaces(37) + "  tail");
    EXPECT_EQ(Text(IDC_POSITION), std::to_string(0x800 + 20));
    EXPECT_EQ(Text(IDC_ENCODING), "UTF-8");  // of the text up to the zero byte
    EXPECT_TRUE(StyleOf(IDC_DISPLAY) & ES_READONLY);
    EXPECT_TRUE(HasFixedPitch(Item(IDC_DISPLAY)));
    EXPECT_FALSE(HasFixedPitch(Item(IDC_JUMP)));
    EXPECT_EQ(FontOf(Item(IDC_DISPLAY)).lfHeight, textFont.lfHeight);

    // A block at an odd offset, with its offset as its first line's.
    GoTo(7 + 20);
    EXPECT_EQ(Text(IDC_DISPLAY),
              "00000007  78 78 78 78 78 78 78 78  78 78 78 78 78 78 78 78  xxxxxxxxxxxxxxxx\r\n"
              "00000017  78 78 78 78" +
                  Spaces(37) + "  xxxx");

    // Back to text: the same block as text, in the box as it was.
    Toggle(IDC_HEX);
    EXPECT_FALSE(Checked(IDC_HEX));
    EXPECT_EQ(Text(IDC_DISPLAY), std::string(20, 'x'));
    EXPECT_FALSE(StyleOf(IDC_DISPLAY) & ES_READONLY);
    EXPECT_EQ(std::wstring(FontOf(Item(IDC_DISPLAY)).lfFaceName), textFont.lfFaceName);
    GoTo(0x800 + 20);
    EXPECT_EQ(Text(IDC_DISPLAY), text);

    // A match in hex: its bytes selected.
    Toggle(IDC_HEX);
    Click(IDC_BEGINNING);
    ::PostMessageW(viewer.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
  });
  script.Then([&] {
    HWND dialog = FindThreadWindow([this](HWND window) {
      return ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == viewer.m_hWnd;
    });
    ASSERT_NE(dialog, nullptr);
    TypeFindText(dialog, "abc");
    ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  script.Then([&] {
    EXPECT_EQ(Text(IDC_DISPLAY).substr(0, 76),
              "00000809  41 42 43 44 45 46 47 74  61 69 6C 6D 6F 72 65" + Spaces(3) +
                  "  ABCDEFGtailmore");
    EXPECT_EQ(Selection(), std::make_pair(DWORD{10}, DWORD{18}));  // "41 42 43"
    EXPECT_EQ(::GetFocus(), Item(IDC_DISPLAY));
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerTextTest, HexOffsetsHaveSixteenDigitsInAFileOfFourGiBOrMore) {
  script.Then([&] {
    const std::string path = dir.File("large.bin");
    MakeSizedFile(path, k4GiB + 64);
    WriteBytesAt(path, k4GiB + 3, std::string("\x01\xFE", 2));
    SetJump(8);
    Open(path);
    Toggle(IDC_HEX);
    EXPECT_EQ(Text(IDC_DISPLAY),
              "0000000000000000  00 00 00 00 00 00 00 00" + Spaces(25) + "  ........");
    GoTo(k4GiB + 8);
    EXPECT_EQ(Text(IDC_DISPLAY),
              "0000000100000000  00 00 00 01 FE 00 00 00" + Spaces(25) + "  ........");
    Close();
  });
  script.Run(viewer);
}

// Long lines: 80 lines of 150 characters, each line's own letter. A block of
// 9999 bytes holds 65 of them and part of the 66th.
std::string LongLines() {
  std::string text;
  for (int line = 0; line < 80; ++line) {
    text += std::string(150, static_cast<char>('a' + line % 26)) + "\r\n";
  }
  return text;
}

TEST_F(ViewerTextTest, WrapKeepsTheTextTheSelectionTheTopLineAndTheBoxsPlace) {
  script.Then([&] {
    Show(LongLines(), 9999);
    HWND box = Item(IDC_DISPLAY);
    RECT before{};
    ::GetWindowRect(box, &before);
    const std::string text = Text(IDC_DISPLAY);
    ::SendMessageW(box, EM_LINESCROLL, 0, 20);
    ::SendMessageW(box, EM_SETSEL, 20 * 152 + 5, 20 * 152 + 9);
    const LRESULT top = TopCharacter();
    EXPECT_EQ(top, 20 * 152);
    const auto selection = Selection();

    Toggle(IDC_WRAP);
    EXPECT_TRUE(Checked(IDC_WRAP));
    HWND wrapped = Item(IDC_DISPLAY);
    EXPECT_EQ(StyleOf(IDC_DISPLAY) & (ES_AUTOHSCROLL | WS_HSCROLL), 0);
    EXPECT_TRUE(StyleOf(IDC_DISPLAY) & (ES_MULTILINE | WS_VSCROLL | WS_TABSTOP));
    EXPECT_EQ(Text(IDC_DISPLAY), text);
    EXPECT_EQ(Selection(), selection);
    EXPECT_EQ(TopCharacter(), top);
    // Each long line now takes more than one line of the box.
    EXPECT_GT(::SendMessageW(wrapped, EM_GETLINECOUNT, 0, 0), 100);
    RECT after{};
    ::GetWindowRect(wrapped, &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    // Its place in the tab order: after "...", before "Back".
    EXPECT_EQ(::GetWindow(wrapped, GW_HWNDPREV), Item(IDC_BROWSE));
    EXPECT_EQ(::GetWindow(wrapped, GW_HWNDNEXT), Item(IDC_BACK));
    EXPECT_EQ(FontOf(wrapped).lfHeight, FontOf(Item(IDC_JUMP)).lfHeight);

    Toggle(IDC_WRAP);
    EXPECT_FALSE(Checked(IDC_WRAP));
    EXPECT_EQ(StyleOf(IDC_DISPLAY) & (ES_AUTOHSCROLL | WS_HSCROLL), ES_AUTOHSCROLL | WS_HSCROLL);
    EXPECT_EQ(Text(IDC_DISPLAY), text);
    EXPECT_EQ(Selection(), selection);
    EXPECT_EQ(TopCharacter(), top);
    EXPECT_EQ(::SendMessageW(Item(IDC_DISPLAY), EM_GETLINECOUNT, 0, 0), 66);

    // Wrapped, the box goes on showing blocks, in hex too.
    Toggle(IDC_WRAP);
    SetJump(4);
    Click(IDC_BEGINNING);
    EXPECT_EQ(Text(IDC_DISPLAY), "aaaa");
    Toggle(IDC_HEX);
    EXPECT_EQ(Text(IDC_DISPLAY), "00000000  61 61 61 61" + Spaces(37) + "  aaaa");
    EXPECT_TRUE(StyleOf(IDC_DISPLAY) & ES_READONLY);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerTextTest, TheDialogGivingTheBoxTheFocusKeepsItsCaretSelectionAndTopLine) {
  struct Way {
    const char* name;
    std::function<void()> focus;  // posted: it acts in the viewer's loop
  };
  const Way ways[] = {
      {"Tab from \"...\"",
       [&] {
         Focus(IDC_BROWSE);
         PostKey(Item(IDC_BROWSE), VK_TAB);
       }},
      {"WM_NEXTDLGCTL",
       [&] {
         ::PostMessageW(viewer.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_DISPLAY)),
                        TRUE);
       }},
  };
  script.Then([&] { Show(LongLines(), 9999); });
  // Wrapping makes the box again: the new one is treated the same.
  for (bool wrap : {false, true}) {
    for (const Way& way : ways) {
      script.Then([&, wrap] {
        if (Checked(IDC_WRAP) != wrap) Toggle(IDC_WRAP);
        // A block shown anew starts at its top, the caret at its start.
        Click(IDC_BEGINNING);
        Focus(IDC_JUMP);
        way.focus();
      });
      script.Then([&, wrap] {
        SCOPED_TRACE(std::string(way.name) + (wrap ? ", wrapped" : ""));
        EXPECT_EQ(::GetFocus(), Item(IDC_DISPLAY));
        EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
        EXPECT_EQ(TopLine(), 0);
      });
    }
  }
  // A selection made in the box is there, the view where it was, when the focus comes back.
  LRESULT top = -1;
  script.Then([&] {
    ::SendMessageW(Item(IDC_DISPLAY), EM_SETSEL, 40 * 152 + 5, 40 * 152 + 9);
    top = TopLine();
    ways[0].focus();
  });
  script.Then([&] {
    EXPECT_EQ(::GetFocus(), Item(IDC_DISPLAY));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{40 * 152 + 5}, DWORD{40 * 152 + 9}));
    EXPECT_EQ(TopLine(), top);
    Close();
  });
  script.Run(viewer);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
