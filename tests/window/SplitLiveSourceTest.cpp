// "Split File" on a file another program writes while the viewer shows it:
// the file stays writable throughout, a split copies the size it started
// with and says so when the file grew, stops when it was cut short, and an
// output that is the shown file (by the mask, or through a hard link) is
// still refused. The job's reads of the source are held (ReadHold) while the
// writer acts, so that the change always comes in the middle of the split.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CFile.h"
#include "JobWatching.h"
#include "ReadHold.h"
#include "SplitTestSupport.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WideText.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

constexpr uint64_t kPart = 100000;
constexpr uint64_t kSize = 3 * kPart;

// Another program holding the file open for writing, as loggers do:
// appending, sharing reading and writing.
class Writer {
 public:
  explicit Writer(const std::string& path)
      : m_handle(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Writer() {
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  bool Append(const std::string& bytes) {
    DWORD put = 0;
    return ::SetFilePointer(m_handle, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
           ::WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
           put == bytes.size();
  }
  bool CutTo(uint64_t length) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    return ::SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_handle);
  }

 private:
  HANDLE m_handle;
};

class SplitLiveSourceTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ::SetCurrentDirectoryA(dir.Path().c_str());
    bytes = Letters(kSize, 2027);
    source = dir.File("grow.log");
    WriteBytes(source, bytes);
  }
  void TearDown() override {
    watcher.Finish();
    viewer.CloseFile();
    ViewerTest::TearDown();
  }

  // "Split File" with parts of the given size (-1: the whole file in one).
  void SplitInto(const std::string& partBytes, const std::string& mask = "File_") {
    RunSoon([partBytes, mask] {
      HWND options = ::FindWindowA("#32770", "Split File Options");
      ASSERT_NE(options, nullptr) << "no options dialog is up";
      ::SetWindowTextA(::GetDlgItem(options, IDC_MAXSIZE), partBytes.c_str());
      ::SetWindowTextA(::GetDlgItem(options, IDC_MASK), mask.c_str());
      BoxCatcher::Press(options, IDOK);
    });
    Click(IDC_SPLIT);
  }

  // While the split is held at byte at of the source, lets the writer act;
  // then lets the split go on.
  void ChangeDuringTheSplit(uint64_t at, std::function<bool(Writer&)> change) {
    hold.emplace(source);
    ASSERT_TRUE(hold->Patched()) << "the reads of the source cannot be held";
    hold->HoldAt(at);
    watcher.Start([this, change] {
      if (!hold->AwaitHeld()) {
        ADD_FAILURE() << "the split never reached the held read";
        return;
      }
      Writer writer(source);
      EXPECT_TRUE(writer.IsOpen()) << "the shown file cannot be written";
      EXPECT_TRUE(change(writer)) << "the writer's call failed";
      hold->Release();
    });
  }

  // The part files in the folder, in order of their names.
  std::vector<std::string> Parts() const {
    std::vector<std::string> parts;
    for (const std::string& name : NamesIn(dir.Path())) {
      if (name.rfind("File_", 0) == 0) parts.push_back(name);
    }
    return parts;
  }

  std::string source, bytes;
  std::optional<ReadHold> hold;  // before the watcher, which uses it
  Watcher watcher;
};

struct GrowCase {
  const char* name;
  const char* partBytes;
  std::vector<std::string> parts;
  const char* line;  // under the buttons, FOLDER standing for the parts' folder
};

class SplitGrowTest : public SplitLiveSourceTest, public ::testing::WithParamInterface<GrowCase> {};

// A file appended to during the split: the parts hold exactly its first
// bytes, as many as it had when the split started, and the line under the
// buttons says so. The writer held the file open before the viewer opened it.
TEST_P(SplitGrowTest, ThePartsHoldTheFirstBytesAndTheLineSaysTheFileGrew) {
  const GrowCase& c = GetParam();
  const std::string added(5000, '+');
  std::string status, display;
  script.Then([&] {
    Writer early(source);
    ASSERT_TRUE(early.IsOpen());
    Open(source);
    display = Text(IDC_DISPLAY);
    ChangeDuringTheSplit(kPart + kPart / 2, [&](Writer& writer) { return writer.Append(added); });
    SplitInto(c.partBytes);
    watcher.Finish();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  viewer.CloseFile();

  EXPECT_EQ(display, bytes.substr(0, 2047)) << "a file open for writing did not show";
  std::string line = c.line;
  line.replace(line.find("FOLDER"), 6, FolderAsShown(dir.Path()));
  EXPECT_EQ(status, line);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  EXPECT_EQ(Parts(), c.parts);
  std::string held;
  for (const std::string& part : c.parts) held += ReadBytes(dir.File(part));
  EXPECT_TRUE(held == bytes) << "the parts do not hold the first " << kSize << " bytes";
  EXPECT_TRUE(ReadBytes(source) == bytes + added);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SplitGrowTest,
    ::testing::Values(
        GrowCase{"ThreeParts",
                 "100000",
                 {"File_1.txt", "File_2.txt", "File_3.txt"},
                 "3 parts written to FOLDER (File_1.txt to File_3.txt). grow.log grew "
                 "during the split; the parts hold its first 300,000 bytes."},
        GrowCase{"OnePart",
                 "-1",
                 {"File_1.txt"},
                 "1 part written to FOLDER (File_1.txt). grow.log grew during the "
                 "split; the parts hold its first 300,000 bytes."}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
  const char* name;
  uint64_t heldAt;
  uint64_t cutTo;
  std::vector<std::string> kept;
  const char* message;
};

class SplitCutTest : public SplitLiveSourceTest, public ::testing::WithParamInterface<CutCase> {};

// A file cut short during the split: the split stops at the end it came to,
// deletes the part it could not fill, keeps the ones before it whole, writes
// no list of checksums, and says so in a box of its own.
TEST_P(SplitCutTest, StopsAndDeletesThePartItCouldNotFill) {
  const CutCase& c = GetParam();
  HWND window = nullptr;
  std::string status;
  script.Then([&] {
    window = viewer.m_hWnd;
    Open(source);
    ChangeDuringTheSplit(c.heldAt, [&](Writer& writer) { return writer.CutTo(c.cutTo); });
    SplitInto("100000");
    watcher.Finish();
    status = Text(IDC_STATUS);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(60));
  viewer.CloseFile();

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectMessage(boxes.Boxes()[0], c.message, window);
  EXPECT_EQ(status, "");
  EXPECT_EQ(Parts(), c.kept);
  for (size_t k = 0; k < c.kept.size(); ++k) {
    EXPECT_TRUE(ReadBytes(dir.File(c.kept[k])) == bytes.substr(k * kPart, kPart)) << c.kept[k];
  }
  EXPECT_TRUE(ReadBytes(source) == bytes.substr(0, c.cutTo));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SplitCutTest,
    ::testing::Values(
        CutCase{"InTheSecondPart",
                kPart + kPart / 2,
                kPart + 20000,
                {"File_1.txt"},
                "Split stopped: grow.log became shorter during the split. The incomplete part "
                "File_2.txt was deleted; the parts before it are complete."},
        CutCase{"InTheFirstPart",
                kPart / 2,
                10000,
                {},
                "Split stopped: grow.log became shorter during the split. The incomplete part "
                "File_1.txt was deleted."}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
  const char* name;
  const char* sourceName;
  const char* mask;
  const char* link;  // a hard link made to the source before the split; none when null
  std::vector<std::string> kept;
};

class SplitRefusalTest : public SplitLiveSourceTest,
                         public ::testing::WithParamInterface<Refusal> {};

// An output that is the shown file, which others may write now, is refused
// as before, whether the mask names it or a hard link leads to it: the split
// stops with the open error and the file is as it was.
TEST_P(SplitRefusalTest, AnOutputThatIsTheShownFileIsStillRefused) {
  const Refusal& r = GetParam();
  const std::string shown = dir.File(r.sourceName);
  if (shown != source) {
    CFile::Remove(source.c_str());
    WriteBytes(shown, bytes);
  }
  if (r.link != nullptr) {
    ASSERT_TRUE(::CreateHardLinkW(Wide(dir.File(r.link)).c_str(), Wide(shown).c_str(), nullptr));
  }
  HWND window = nullptr;
  script.Then([&] {
    window = viewer.m_hWnd;
    Open(shown);
    SplitInto("100000", r.mask);
    Close();
  });
  script.Run(viewer, std::chrono::seconds(30));
  viewer.CloseFile();

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  ExpectMessage(boxes.Boxes()[0], "Error opening output file. Terminating split sequence.", window);
  std::vector<std::string> expected = r.kept;
  expected.push_back(r.sourceName);
  if (r.link != nullptr) expected.push_back(r.link);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names = NamesIn(dir.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  for (size_t k = 0; k < r.kept.size(); ++k) {
    EXPECT_TRUE(ReadBytes(dir.File(r.kept[k])) == bytes.substr(k * kPart, kPart)) << r.kept[k];
  }
  EXPECT_TRUE(ReadBytes(shown) == bytes) << "the shown file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SplitRefusalTest,
    ::testing::Values(
        Refusal{"TheMaskNamesTheSource", "log_1.txt", "log_", nullptr, {}},
        Refusal{"AHardLinkToTheSource", "grow.log", "File_", "File_2.txt", {"File_1.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
