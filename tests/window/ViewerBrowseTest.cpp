// "..." through the platform's real open-file dialog, answered as a user
// would: a name typed into its file-name box, then Open or Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr int kFileTypeBox = 0x470;  // cmb1

const std::string kFourBlocks = "aaaabbbbccccdd";

std::string CurrentDirectory() {
  wchar_t directory[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, directory);
  return Utf8(directory);
}

// The number of entries the dialog's file list shows.
int ListedEntries(HWND dialog) {
  HWND view = ::FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
  HWND list = ::FindWindowExA(view, nullptr, "SysListView32", nullptr);
  constexpr UINT kGetItemCount = 0x1004;  // LVM_GETITEMCOUNT
  return list != nullptr ? static_cast<int>(::SendMessageA(list, kGetItemCount, 0, 0)) : -1;
}

// The files the browse tests show, with the jump amount 4.
struct ShownFile {
  const char* name;
  std::string bytes;
  const char* firstBlock;
};
const ShownFile kFiles[] = {
    {"long.txt", kFourBlocks, "aaaa"},
    {"short.dat", "abc", "abc"},
};

class ViewerBrowseTest : public ViewerTest {
 protected:
  std::string Write(const ShownFile& file) const {
    const std::string path = dir.File(file.name);
    WriteBytes(path, file.bytes);
    return path;
  }
  // The file's path and size, its first block and the position after it.
  void ExpectFirstBlockOf(const std::string& path, const ShownFile& file) const {
    const size_t size = file.bytes.size();
    const std::string position = std::to_string(std::min<size_t>(size, 4));
    const ViewerFields expected{path, file.firstBlock, "4", "", std::to_string(size), position};
    EXPECT_EQ(Fields(), expected);
  }
  // Answers the next open-file dialog, once it is set up, with the action.
  void AnswerDialog(std::function<void(HWND)> action) {
    boxes.AnswerNext([this, action](const CaughtBox& box) {
      EXPECT_EQ(box.owner, viewer.m_hWnd);
      HWND dialog = box.hWnd;
      RunSoon([action, dialog] { action(dialog); });
    });
  }
  // Presses "..." and answers the dialog by choosing the name.
  void Browse(const std::string& name) {
    AnswerDialog([name](HWND dialog) { Choose(dialog, name); });
    Click(IDC_BROWSE);
  }
  void BrowseAndCancel() {
    AnswerDialog([](HWND dialog) { BoxCatcher::Press(dialog, IDCANCEL); });
    Click(IDC_BROWSE);
  }
  // Every box that opened was an open-file dialog: no message was shown.
  void ExpectOnlyFileDialogs(size_t count) const {
    ASSERT_EQ(boxes.Boxes().size(), count);
    for (const CaughtBox& box : boxes.Boxes()) EXPECT_EQ(box.caption, "Open");
  }
  void Run() { script.Run(viewer, std::chrono::seconds(15)); }

  TempDir other;  // a second folder to go to
};

TEST_F(ViewerBrowseTest, DialogIsCentredOverTheViewerAndListsTextFilesFirst) {
  WriteBytes(dir.File("a.txt"), "text");
  WriteBytes(dir.File("b.dat"), "data");
  ::SetCurrentDirectoryA(dir.Path().c_str());
  script.Then([&] {
    AnswerDialog([&](HWND dialog) {
      RECT shown{}, under{};
      ::GetWindowRect(dialog, &shown);
      ::GetWindowRect(viewer.m_hWnd, &under);
      // Twice the centres, so that halving an odd size is the only rounding.
      EXPECT_LE(std::abs((shown.left + shown.right) - (under.left + under.right)), 1);
      EXPECT_LE(std::abs((shown.top + shown.bottom) - (under.top + under.bottom)), 1);
      HWND types = ::GetDlgItem(dialog, kFileTypeBox);
      EXPECT_EQ(::SendMessageA(types, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(TextOf(types), "Text Files (*.txt)");
      std::vector<std::string> listed;
      for (LRESULT i = 0; i < ::SendMessageA(types, CB_GETCOUNT, 0, 0); ++i) {
        char text[64] = {};
        ::SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        listed.push_back(text);
      }
      EXPECT_EQ(listed, (std::vector<std::string>{"Text Files (*.txt)", "Data Files (*.dat)",
                                                  "Batch Files (*.bat)", "Log Files (*.log)",
                                                  "CSV Files (*.csv)", "All Files (*.*)"}));
      // It opens in the current folder, which holds text files: a.txt, not b.dat.
      EXPECT_EQ(ListedEntries(dialog), 1);
      // The read-only box is hidden.
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 0x410)));
      BoxCatcher::Press(dialog, IDCANCEL);
    });
    Click(IDC_BROWSE);
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(1);
}

TEST_F(ViewerBrowseTest, ChosenFileShowsWithItsFullPathFromTheFirstBlock) {
  script.Then([&] {
    SetJump(4);
    for (const ShownFile& file : kFiles) {
      SCOPED_TRACE(file.name);
      const std::string path = Write(file);
      Browse(path);
      ExpectFirstBlockOf(path, file);
    }
    // The default extension is added once (never "notes..txt").
    WriteBytes(dir.File("notes.txt"), "note");
    Browse(dir.File("notes"));
    EXPECT_EQ(Text(IDC_PATH), dir.File("notes.txt"));
    EXPECT_EQ(Text(IDC_DISPLAY), "note");
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(std::size(kFiles) + 1);
}

TEST_F(ViewerBrowseTest, CancelReopensTheShownFileFromItsFirstBlock) {
  script.Then([&] {
    SetJump(4);
    for (const ShownFile& file : kFiles) {
      SCOPED_TRACE(file.name);
      const std::string path = Write(file);
      Open(path);
      Click(IDOK);
      Click(IDOK);
      bool closedMeanwhile = false;
      AnswerDialog([&](HWND dialog) {
        // Closed while the dialog is up: another program can open it.
        closedMeanwhile = HeldFile(path).IsHeld();
        BoxCatcher::Press(dialog, IDCANCEL);
      });
      Click(IDC_BROWSE);
      EXPECT_TRUE(closedMeanwhile);
      ExpectFirstBlockOf(path, file);
    }
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(std::size(kFiles));
}

TEST_F(ViewerBrowseTest, CancelWithNoFileShownChangesNothing) {
  script.Then([&] {
    const ViewerFields before = Fields();
    BrowseAndCancel();
    EXPECT_EQ(Fields(), before);
    Click(IDOK);
    EXPECT_EQ(Fields(), before);
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(1);
}

// A chosen file that cannot be opened is said so, with its full path, and
// the viewer then shows no file: nothing of the one shown before stays under
// the path tried, the navigation shows nothing, Split has no file, and Cancel
// in the dialog then opens nothing.
TEST_F(ViewerBrowseTest, MissingOrHeldFileIsReportedAndTheViewerShowsNoFile) {
  const std::string shown = dir.File("shown.dat");
  const std::string held = dir.File("held.txt");
  const std::string missing = dir.File("missing.txt");
  WriteBytes(shown, kFourBlocks);
  WriteBytes(held, "held by another program");
  HeldFile holder(held);
  ASSERT_TRUE(holder.IsHeld());
  std::vector<CaughtBox> stops;
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    SetJump(4);
    for (const std::string& chosen : {missing, held}) {
      SCOPED_TRACE(chosen);
      Open(shown);
      Click(IDOK);
      const size_t start = boxes.Boxes().size();
      Browse(chosen);
      ASSERT_EQ(boxes.Boxes().size(), start + 2) << "no box after the dialog";
      stops.push_back(boxes.Boxes()[start + 1]);
      EXPECT_EQ(Fields(), (ViewerFields{chosen, "", "4", "", "0", "0"}));
      EXPECT_EQ(TextOf(viewer.m_hWnd), "Plankview V2.0");
      Type(IDC_JUMPTO, "4");
      for (int id : {IDOK, IDC_BACK, IDC_BEGINNING, IDC_END, IDC_GO}) {
        Click(id);
        EXPECT_EQ(Text(IDC_DISPLAY), "") << "after command " << id;
        EXPECT_EQ(Text(IDC_POSITION), "0") << "after command " << id;
      }
      Type(IDC_JUMPTO, "");
      Click(IDC_SPLIT);
      ASSERT_EQ(boxes.Boxes().size(), start + 3);
      EXPECT_EQ(boxes.Boxes().back().text,
                "Please select a file to split before attempting to split it.");
      BrowseAndCancel();
      EXPECT_EQ(boxes.Boxes().size(), start + 4) << "a box after Cancel";
      EXPECT_EQ(Fields(), (ViewerFields{chosen, "", "4", "", "0", "0"}));
    }
    Close();
  });
  Run();
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].text, missing + " was not found.");
  EXPECT_EQ(stops[1].text, "A sharing violation occurred while accessing " + held + ".");
  for (const CaughtBox& box : stops) {
    EXPECT_EQ(box.caption, "viewer_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_EQ(box.owner, window);
  }
}

TEST_F(ViewerBrowseTest, FolderOfTheChosenFileBecomesTheCurrentDirectory) {
  WriteBytes(other.File("c.txt"), "other");
  ::SetCurrentDirectoryA(dir.Path().c_str());
  script.Then([&] {
    // The user goes to the other folder in the dialog, then picks the file.
    AnswerDialog([&](HWND dialog) {
      Choose(dialog, other.Path());
      RunSoon([dialog] { Choose(dialog, "c.txt"); });
    });
    Click(IDC_BROWSE);
    EXPECT_EQ(Text(IDC_PATH), other.File("c.txt"));
    EXPECT_EQ(Text(IDC_DISPLAY), "other");
    EXPECT_EQ(CurrentDirectory(), other.Path());
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(1);
}

// A full path typed into the dialog while it shows another folder: the
// platform's dialog need not go there itself, yet that folder is where a
// split then writes its parts.
TEST_F(ViewerBrowseTest, PartsOfAFileChosenByItsFullPathLandBesideIt) {
  const std::string source = dir.File("source.txt");
  WriteBytes(source, "abcdefghij");
  ::SetCurrentDirectoryA(other.Path().c_str());
  script.Then([&] {
    Browse(source);
    EXPECT_EQ(Text(IDC_PATH), source);
    EXPECT_EQ(CurrentDirectory(), dir.Path());
    // Parts of at most 4 bytes, under the default mask and extension.
    RunSoon([] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      ::SetWindowTextA(::GetDlgItem(options, IDC_MAXSIZE), "4");
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
    Close();
  });
  Run();
  ExpectOnlyFileDialogs(1);
  viewer.CloseFile();
  EXPECT_EQ(ReadBytes(dir.File("File_1.txt")), "abcd");
  EXPECT_EQ(ReadBytes(dir.File("File_2.txt")), "efgh");
  EXPECT_EQ(ReadBytes(dir.File("File_3.txt")), "ij");
  EXPECT_FALSE(FileExists(other.File("File_1.txt"))) << "a part went to the folder shown first";
}

// Names in any script, as a user's own folder and files have them: each
// shown exactly as the system spells it, opened, and split beside itself
// under the default mask and under one typed in Cyrillic.
TEST_F(ViewerBrowseTest, NamesInAnyScriptOpenAndSplitBesideThemselves) {
  struct Named {
    const char* what;
    const char* name;
    std::string bytes;
  };
  const Named kNamed[] = {
      {"Cyrillic", u8"\u041e\u0442\u0447\u0451\u0442.txt", "a report in Russian"},
      // Differs from the one before only in a letter outside the code page.
      {"Cyrillic, one letter apart", u8"\u041e\u0442\u0447\u0435\u0442.txt", "another file"},
      {"Greek", u8"\u03a3\u03bf\u03c6\u03af\u03b1 \u03ba\u03b1\u03b9.txt", "Greek text, longer"},
      {"Japanese", u8"\u65e5\u672c\u8a9e\u306e\u30e1\u30e2.txt", "a Japanese memo"},
      {"an emoji, outside the 16-bit range", u8"notes \U0001F4C4.txt", "emoji"},
      {"a combining accent, kept as typed", "cafe\xCC\x81.txt", "not normalised"},
  };
  const std::string folder = dir.File(u8"Zo\u00eb \u0110or\u0111evi\u0107");
  MakeFolders(folder);
  const std::string mask = u8"\u0427\u0430\u0441\u0442\u044c_";
  std::vector<std::string> sources;
  for (const Named& named : kNamed) {
    sources.push_back(folder + PathSeparator() + named.name);
    WriteBytes(sources.back(), named.bytes);
  }
  // Two parts of each source, so that each split writes the same part names over.
  auto splitInTwo = [](size_t size, const std::string& typedMask) {
    RunSoon([size, typedMask] {
      HWND options = ::FindWindowW(L"#32770", L"Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      // The dialog keeps the last split's mask: from the defaults each time.
      ::SendMessageW(::GetDlgItem(options, IDC_DEFAULTS), BM_CLICK, 0, 0);
      CWnd::SetTextOf(::GetDlgItem(options, IDC_MAXSIZE), std::to_string((size + 1) / 2).c_str());
      if (!typedMask.empty()) CWnd::SetTextOf(::GetDlgItem(options, IDC_MASK), typedMask.c_str());
      BoxCatcher::Press(options, IDOK);
    });
  };
  const auto part = [&](const std::string& name) { return folder + PathSeparator() + name; };
  script.Then([&] {
    for (size_t i = 0; i < std::size(kNamed); ++i) {
      const Named& named = kNamed[i];
      SCOPED_TRACE(named.what);
      Browse(sources[i]);
      const ViewerFields expected{sources[i],
                                  named.bytes,
                                  "2047",
                                  "",
                                  std::to_string(named.bytes.size()),
                                  std::to_string(named.bytes.size())};
      EXPECT_EQ(Fields(), expected);
      EXPECT_EQ(CurrentDirectory(), folder);
      for (const std::string& typedMask : {std::string(), mask}) {
        const std::string stem = typedMask.empty() ? "File_" : typedMask;
        splitInTwo(named.bytes.size(), typedMask);
        // From the second source on, the parts of the one before are there.
        if (i > 0)
          boxes.AnswerNext([](const CaughtBox& box) { BoxCatcher::Press(box.hWnd, IDYES); });
        Click(IDC_SPLIT);
        EXPECT_EQ(ReadBytes(part(stem + "1.txt")) + ReadBytes(part(stem + "2.txt")), named.bytes)
            << "split under " << stem;
      }
      EXPECT_EQ(Text(IDC_PATH), sources[i]);
    }
    Close();
  });
  Run();
  std::vector<std::string> expectedBoxes;
  for (size_t i = 0; i < std::size(kNamed); ++i) {
    expectedBoxes.push_back("Open");
    if (i == 0) continue;
    for (const std::string& stem : {std::string("File_"), mask}) {
      expectedBoxes.push_back(stem + "1.txt and 1 other file of the split already exist in " +
                              FolderAsShown(folder) + ". Replace them?");
    }
  }
  std::vector<std::string> seenBoxes;
  for (const CaughtBox& box : boxes.Boxes()) {
    seenBoxes.push_back(box.caption == "Open" ? box.caption : box.text);
  }
  EXPECT_EQ(seenBoxes, expectedBoxes);
  std::vector<std::string> expectedNames = {"File_1.txt", "File_2.txt", mask + "1.txt",
                                            mask + "2.txt"};
  for (const Named& named : kNamed) expectedNames.push_back(named.name);
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(NamesIn(folder), expectedNames) << "a name was changed, or a part went elsewhere";
}

}  // namespace
