// Paths the file class takes: UTF-8 names in any script, paths of any length,
// relative names in the folder entered last, and (on Windows) names no Windows
// file system takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "CFile.h"
#include "FileChecks.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const std::string kSep = PathSeparator();

// Enters a folder through the file class for one test; the folder current
// before is entered again afterwards, which also ends a long folder's hold.
class FolderGuard {
 public:
  FolderGuard() : m_saved(std::filesystem::current_path().u8string()) {}
  ~FolderGuard() { CFile::EnterFolderOf((m_saved + kSep).c_str()); }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

 private:
  std::string m_saved;
};

class CFilePathTest : public ::testing::Test {
 protected:
  // A folder of exactly length characters under the test's folder, made of
  // nested folders, since one name takes at most 255.
  std::string FolderOfLength(size_t length) {
    std::string folder = dir_.Path();
    for (int level = 0; folder.size() + 1 < length; ++level) {
      const size_t left = length - folder.size() - 1;
      const std::string stem = "level" + std::to_string(level) + "-";
      const size_t size = left > 120 ? 100 : left;
      folder += kSep + (stem + std::string(120, 'f')).substr(0, size);
    }
    if (folder.size() != length) throw std::runtime_error("cannot make a folder that long");
    MakeFolders(folder);
    return folder;
  }

  // Creates path through the file class with bytes in it, reporting fullPath.
  static void ExpectCreates(const std::string& path, const std::string& bytes,
                            const std::string& fullPath) {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kOut));
    EXPECT_EQ(file.GetFilePath(), fullPath);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Close();
  }

  // Reads path whole through the file class, which reports fullPath.
  static std::string ReadThroughCFile(const std::string& path, const std::string& fullPath) {
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), kIn, &error)) {
      ADD_FAILURE() << error.GetErrorMessage();
      return {};
    }
    EXPECT_EQ(file.GetFilePath(), fullPath);
    std::string bytes(4096, '\0');
    bytes.resize(file.Read(&bytes[0], static_cast<uint32_t>(bytes.size())));
    return bytes;
  }

  TempDir dir_;
};

// Each name goes to the system as typed: two names an ANSI code page would
// both turn into "?????.txt", and a combining accent beside the precomposed
// letter, are different files. The reported path is the typed one, byte for byte.
TEST_F(CFilePathTest, NamesInAnyScriptOpenTheirOwnFiles) {
  const std::vector<std::string> names = {
      "Отчёт.txt",           "Отчет.txt", "Αναφορά.txt", "日本.txt",
      "\U0001F4C1 plan.txt",  // outside the BMP: two UTF-16 units
      "cafe\u0301.txt",       // e and a combining acute accent
      "caf\u00e9.txt",        // the precomposed letter
  };
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string path = dir_.File(names[i]);
    const CFileException missing = ExpectOpenFails(path, kIn, CFileException::fileNotFound, path);
    EXPECT_EQ(missing.GetErrorMessage(), path + " was not found.");
    ExpectCreates(path, "file " + std::to_string(i), path);
  }

  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(NamesIn(dir_.Path()), sorted);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string path = dir_.File(names[i]);
    EXPECT_EQ(ReadThroughCFile(path, path), "file " + std::to_string(i));
    EXPECT_EQ(ReadBytes(path), "file " + std::to_string(i));
  }
}

// Either side of Windows' MAX_PATH, and far past it: a file made elsewhere
// opens, a file the class makes is there, and a second open is still refused.
TEST_F(CFilePathTest, PathsOfAnyLengthOpen) {
  for (size_t length : {259u, 260u, 261u, 300u, 420u}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    const std::string folder = FolderOfLength(length - 1 - 10);
    const std::string source = folder + kSep + "source.bin";
    ASSERT_EQ(source.size(), length);

    WriteBytes(source, "from elsewhere");
    EXPECT_EQ(ReadThroughCFile(source, source), "from elsewhere");

    const std::string part = folder + kSep + "part_1.bin";
    ASSERT_EQ(part.size(), length);
    ExpectCreates(part, "made here", part);
    EXPECT_EQ(ReadBytes(part), "made here");

    CFile held;
    ASSERT_TRUE(held.Open(part.c_str(), kIn));
    ExpectOpenFails(part, kOut, CFileException::sharingViolation, part);
    CFile::Identity identity;
    EXPECT_TRUE(CFile::IdentityOf(part.c_str(), &identity));
    EXPECT_EQ(identity, held.FileIdentity());
    held.Close();
    EXPECT_EQ(ReadBytes(part), "made here");

    std::vector<CString> names;
    EXPECT_TRUE(CFile::NamesIn(folder.c_str(), &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<CString>{"part_1.bin", "source.bin"}));
  }
}

TEST_F(CFilePathTest, LongPathFailuresNameThePathAsTyped) {
  const std::string folder = FolderOfLength(290);
  const std::string missing = folder + kSep + "missing.bin";
  const CFileException error = ExpectOpenFails(missing, kIn, CFileException::fileNotFound, missing);
  EXPECT_EQ(error.GetErrorMessage(), missing + " was not found.");

  const std::string inMissingFolder = folder + kSep + "nowhere" + kSep + "part_1.bin";
  ExpectOpenFails(inMissingFolder, kOut, CFileException::badPath, inMissingFolder);
  EXPECT_TRUE(NamesIn(folder).empty());
}

#ifdef _WIN32
// The \\?\ form that opens a long path also skips the system's name handling;
// a long path must still get it: NUL.txt is the null device (refused), and a
// trailing dot is dropped from a name, as in a short path.
TEST_F(CFilePathTest, LongPathsKeepTheSystemsNameHandling) {
  for (const std::string& folder : {dir_.Path(), FolderOfLength(300)}) {
    SCOPED_TRACE(std::to_string(folder.size()) + " characters of folder");
    for (unsigned flags : {kIn, kOut}) {
      ExpectOpenFails(folder + kSep + "NUL.txt", flags, CFileException::accessDenied, "\\\\.\\NUL");
    }
    ExpectCreates(folder + kSep + "dotted.", "x", folder + kSep + "dotted");
    const std::vector<std::string> names = NamesIn(folder);
    EXPECT_EQ(std::count(names.begin(), names.end(), "dotted"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "NUL.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "dotted."), 0);
  }
}

// Nothing is made under another name: ':' would make a stream on NTFS (and a
// file Windows cannot name under Wine), and the \\?\ form would leave the rest
// to the file system. A path that is not UTF-8 names no file either.
TEST_F(CFilePathTest, NamesNoWindowsFileSystemTakesFailAndMakeNothing) {
  const std::string longFolder = FolderOfLength(300);
  const std::vector<std::string> names = {"q?mark.txt", "st*ar.txt",   "co:lon.txt", "pi|pe.txt",
                                          "lt<gt>.txt", "quo\"te.txt", "tab\t.txt"};
  for (const std::string& folder : {dir_.Path(), longFolder}) {
    for (const std::string& name : names) {
      for (unsigned flags : {kIn, kOut}) {
        SCOPED_TRACE(name + (flags == kIn ? " for reading in " : " for writing in ") +
                     std::to_string(folder.size()) + " characters of folder");
        const std::string path = folder + kSep + name;
        const CFileException error = ExpectOpenFails(path, flags, CFileException::badPath, path);
        EXPECT_EQ(error.m_lOsError, ERROR_INVALID_NAME);
      }
    }
    SCOPED_TRACE("not UTF-8");
    const std::string notUtf8 = folder + kSep + "\xD2\xE5\xF1\xF2.txt";  // cp1251
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(notUtf8.c_str(), kOut, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
  }
  EXPECT_EQ(NamesIn(dir_.Path()).size(), 1u) << "only the long folder";
  EXPECT_TRUE(NamesIn(longFolder).empty());
}

// Only the name is judged: Wine shows a Unix folder by its own name, colon and
// all (the prefix's dosdevices\c: is one), and a file in it opens.
TEST_F(CFilePathTest, FolderWineShowsWithAColonHoldsFilesAsAnyOther) {
  if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    GTEST_SKIP() << "no folder has a colon in its name on Windows";
  }
  const std::string folder = dir_.File("drive c:");
  MakeFolders(folder);
  ExpectCreates(folder + kSep + "part.txt", "in it", folder + kSep + "part.txt");
  EXPECT_EQ(ReadThroughCFile(folder + kSep + "part.txt", folder + kSep + "part.txt"), "in it");
}
#endif

// Remove names files as Open does, at any length and relative to the folder
// entered last; it deletes nothing but the file named, and no file that
// another program holds open (as Windows deletes none opened without sharing).
TEST_F(CFilePathTest, RemoveDeletesTheFileNamedAtAnyLength) {
  const auto expectRemoveFails = [](const std::string& path, CFileException::Cause cause,
                                    const std::string& fullPath) {
    CFileException error;
    EXPECT_FALSE(CFile::Remove(path.c_str(), &error));
    EXPECT_EQ(error.m_cause, cause) << error.GetErrorMessage();
    EXPECT_EQ(error.m_strFileName, fullPath);
    EXPECT_NE(error.m_lOsError, 0);
  };
  for (size_t length : {259u, 260u, 261u, 300u}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    const std::string folder = FolderOfLength(length - 1 - 10);
    const std::string part = folder + kSep + "part_1.bin";
    const std::string other = folder + kSep + "part_2.bin";
    ASSERT_EQ(part.size(), length);
    WriteBytes(part, "made");
    WriteBytes(other, "kept");
    EXPECT_TRUE(CFile::Remove(part.c_str()));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"part_2.bin"}));
    expectRemoveFails(part, CFileException::fileNotFound, part);
  }

  const std::string held = dir_.File("held.bin");
  WriteBytes(held, "in use");
  {
    HeldFile hold(held);
    ASSERT_TRUE(hold.IsHeld());
    expectRemoveFails(held, CFileException::sharingViolation, held);
  }
  EXPECT_EQ(ReadBytes(held), "in use");
  expectRemoveFails(dir_.Path(), CFileException::accessDenied, dir_.Path());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path()));
  const std::string inMissingFolder = dir_.File("nowhere") + kSep + "part_1.bin";
  expectRemoveFails(inMissingFolder, CFileException::badPath, inMissingFolder);
  expectRemoveFails("", CFileException::badPath, "");
#ifdef _WIN32
  expectRemoveFails(dir_.File("held.bin:x"), CFileException::badPath, dir_.File("held.bin:x"));
  EXPECT_EQ(ReadBytes(held), "in use");
#endif

  FolderGuard guard;
  const std::string folder = FolderOfLength(300);
  WriteBytes(folder + kSep + "File_1.txt", "relative");
  ASSERT_TRUE(CFile::EnterFolderOf((folder + kSep + "source.bin").c_str()));
  EXPECT_TRUE(CFile::Remove("File_1.txt"));
  EXPECT_TRUE(NamesIn(folder).empty());
}

// Parts with the default mask are relative names: they must land in the
// source's folder, entered with EnterFolderOf, however long its path.
TEST_F(CFilePathTest, RelativeNamesLandInTheEnteredFolder) {
  FolderGuard guard;
  const std::string unicode = dir_.File("Отчёты за год");
  MakeFolders(unicode);
  const std::string at259 = FolderOfLength(259);
  const std::string at300 = FolderOfLength(300);
  struct Case {
    const char* what;
    std::string fileInFolder;
    std::string folder;  // with its separator
  };
  std::vector<Case> cases = {
      {"short folder", dir_.File("source.bin"), dir_.Path() + kSep},
      {"folder outside the code page", unicode + kSep + "source.bin", unicode + kSep},
      {"folder of 259 characters", at259 + kSep + "source.bin", at259 + kSep},
      {"folder of 300 characters", at300 + kSep + "source.bin", at300 + kSep},
  };
#ifdef _WIN32
  MakeFolders(dir_.File("sub"));
  cases.push_back({"forward slashes", dir_.Path() + "/sub/source.bin", dir_.File("sub") + kSep});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CFile::EnterFolderOf(c.fileInFolder.c_str()));
    ExpectCreates("File_1.txt", "part", c.folder + "File_1.txt");
    EXPECT_EQ(ReadBytes(c.folder + "File_1.txt"), "part");
    ExpectOpenFails("missing.bin", kIn, CFileException::fileNotFound, c.folder + "missing.bin");

    CFile::Identity relative;
    CFile::Identity full;
    EXPECT_TRUE(CFile::IdentityOf("File_1.txt", &relative));
    EXPECT_TRUE(CFile::IdentityOf((c.folder + "File_1.txt").c_str(), &full));
    EXPECT_EQ(relative, full);
    std::vector<CString> names;
    EXPECT_TRUE(CFile::NamesIn(".", &names));
    EXPECT_NE(std::find(names.begin(), names.end(), "File_1.txt"), names.end());
  }
}

// A folder that cannot be entered, or a path without one, leaves the folder in
// force, a long one included; entering a short folder afterwards ends the long
// one's hold. A root stays a root.
TEST_F(CFilePathTest, EnteringAFolderChangesOnlyWhatItShould) {
  FolderGuard guard;
  const std::string longFolder = FolderOfLength(300);
  const auto lands = [](const std::string& expectedFolder) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open("plankview-missing.bin", kIn, &error));
    EXPECT_EQ(error.m_strFileName, expectedFolder + "plankview-missing.bin");
  };

  ASSERT_TRUE(CFile::EnterFolderOf((longFolder + kSep + "source.bin").c_str()));
  lands(longFolder + kSep);
  EXPECT_FALSE(CFile::EnterFolderOf(dir_.File("nowhere" + kSep + "source.bin").c_str()));
  lands(longFolder + kSep);
  EXPECT_FALSE(CFile::EnterFolderOf((longFolder + kSep + "nowhere" + kSep + "x.bin").c_str()));
  lands(longFolder + kSep);
  EXPECT_TRUE(CFile::EnterFolderOf("source.bin"));
  lands(longFolder + kSep);

  ASSERT_TRUE(CFile::EnterFolderOf(dir_.File("source.bin").c_str()));
  lands(dir_.Path() + kSep);

  // "C:\" or "/", not "C:" (the drive's own current folder) or "".
  const std::string root = dir_.Path().substr(0, dir_.Path().find(kSep) + 1);
  ASSERT_TRUE(CFile::EnterFolderOf((root + "source.bin").c_str()));
  lands(root);
}

}  // namespace
