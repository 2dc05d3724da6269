// Which file a path leads to, and what a folder holds, asked of the system
// without opening anything for reading or writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CFile.h"
#include "FileChecks.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>

#include "WideText.h"
#else
#include <unistd.h>
#endif

namespace {

const std::string kSep = PathSeparator();

// The two systems take the names in opposite order: Windows wants the new name first, POSIX the
// existing one. Both names must be on one volume, which holds for two files in the same temporary
// folder.
bool MakeHardLink(const std::string& existing, const std::string& link) {
#ifdef _WIN32
  return CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) != FALSE;
#else
  return ::link(existing.c_str(), link.c_str()) == 0;
#endif
}

// A failed lookup is recorded but does not stop the test, and the identity then comes back as the
// call left it. Two failed lookups could therefore compare equal.
CFile::Identity IdentityAt(const std::string& path) {
  CFile::Identity identity;
  EXPECT_TRUE(CFile::IdentityOf(path.c_str(), &identity)) << path;
  return identity;
}

// The system promises no order for a folder's entries, so the names are sorted by their bytes
// before they are compared.
std::vector<std::string> SortedNamesIn(const std::string& folder) {
  std::vector<CString> names;
  EXPECT_TRUE(CFile::NamesIn(folder.c_str(), &names)) << folder;
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

class CFileIdentityTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(CFileIdentityTest, EverySpellingOfOneFileHasItsIdentity) {
  const std::string path = dir_.File("source.bin");
  WriteBytes(path, "one file");
  // The folder has to exist although the path only passes through it: POSIX resolves sub before it
  // applies the two dots.
  std::filesystem::create_directory(dir_.File("sub"));
  const std::string link = dir_.File("link.bin");
  ASSERT_TRUE(MakeHardLink(path, link));

  const CFile::Identity identity = IdentityAt(path);
  // Rules out a default identity, with which the equalities below could hold without proving
  // anything.
  EXPECT_NE(identity, CFile::Identity());
  EXPECT_EQ(IdentityAt(link), identity);
  EXPECT_EQ(IdentityAt(dir_.File("sub") + kSep + ".." + kSep + "source.bin"), identity);

  CFile file;
  ASSERT_TRUE(file.Open(link.c_str(), kIn));
  EXPECT_EQ(file.FileIdentity(), identity);
  file.Close();

  // Same content, same size, another file.
  const std::string copy = dir_.File("copy.bin");
  WriteBytes(copy, "one file");
  EXPECT_NE(IdentityAt(copy), identity);
  // The same object is opened again on the copy, so an identity kept from the file it had open
  // before would show here.
  ASSERT_TRUE(file.Open(copy.c_str(), kIn));
  EXPECT_NE(file.FileIdentity(), identity);
}

// Found without reading or writing, so also while another open shares nothing.
TEST_F(CFileIdentityTest, FileHeldExclusivelyStillHasItsIdentity) {
  const std::string path = dir_.File("held.bin");
  WriteBytes(path, "held");
  const CFile::Identity identity = IdentityAt(path);
  {
    // The inner block ends the exclusive hold before the writer below opens the same file.
    HeldFile held(path);
    ASSERT_TRUE(held.IsHeld());
    EXPECT_EQ(IdentityAt(path), identity);
  }
  CFile writer;
  // Without modeNoTruncate the opening could empty the file; with it, the last check shows that
  // the four bytes outlived both the opening and the lookups.
  ASSERT_TRUE(writer.Open(path.c_str(), kOut | CFile::modeNoTruncate));
  EXPECT_EQ(IdentityAt(path), identity);
  EXPECT_EQ(writer.FileIdentity(), identity);
  writer.Close();
  EXPECT_EQ(ReadBytes(path), "held");
}

TEST_F(CFileIdentityTest, NoIdentityWhereThereIsNoDiskFile) {
  std::filesystem::create_directory(dir_.File("folder"));
  WriteBytes(dir_.File("plain.bin"), "x");
  std::vector<std::string> paths = {
      dir_.File("folder"),
      dir_.File("folder") + kSep,
      dir_.File("missing.bin"),
      dir_.File("nowhere") + kSep + "in.bin",
      dir_.File("plain.bin") + kSep + "in.bin",
      "",
  };
#ifdef _WIN32
  paths.push_back(dir_.File("NUL.txt"));
  // Declared at function level so that the pipe still exists when the loop below asks for its
  // name.
  OwnPipe pipe;
  paths.push_back(pipe.Name());
#else
  // A plain open of a FIFO for reading waits for a writer, so a lookup that did this would hang
  // here.
  MakeFifo(dir_.File("fifo"));
  paths.push_back(dir_.File("fifo"));
  paths.push_back("/dev/null");
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    CFile::Identity identity;
    // A marker set before the call: a failed lookup must leave the caller's identity as it was.
    identity.volume = 7;
    EXPECT_FALSE(CFile::IdentityOf(path.c_str(), &identity));
    EXPECT_EQ(identity.volume, 7u) << "a failure wrote the identity";
  }
}

TEST_F(CFileIdentityTest, NamesInListsFilesAndFoldersByTheirOwnNames) {
  WriteBytes(dir_.File("Отчёт.txt"), "a");
  WriteBytes(dir_.File("\U0001F4C1 plan.txt"), "b");
  WriteBytes(dir_.File("plain.bin"), "");
  std::filesystem::create_directory(dir_.File("sub"));
  // In byte order of UTF-8: p is 0x70, s is 0x73, the Cyrillic name starts with 0xD0 and the
  // folder sign with 0xF0. The exact list also shows that the entries . and .. are left out.
  const std::vector<std::string> expected = {"plain.bin", "sub", "Отчёт.txt",
                                             "\U0001F4C1 plan.txt"};
  EXPECT_EQ(SortedNamesIn(dir_.Path()), expected);
  EXPECT_EQ(SortedNamesIn(dir_.Path() + kSep), expected);
  EXPECT_TRUE(SortedNamesIn(dir_.File("sub")).empty());

  // Made only after the listings above, which would otherwise contain it as a fifth name.
  const std::string cyrillic = dir_.File("Папка");
  MakeFolders(cyrillic);
  WriteBytes(cyrillic + kSep + "Часть 1.bin", "c");
  EXPECT_EQ(SortedNamesIn(cyrillic), (std::vector<std::string>{"Часть 1.bin"}));
}

TEST_F(CFileIdentityTest, NamesInFailsWhereThereIsNoFolder) {
  WriteBytes(dir_.File("plain.bin"), "x");
  for (const std::string& folder : {dir_.File("missing"), dir_.File("plain.bin"),
                                    dir_.File("missing") + kSep + "deeper", std::string()}) {
    SCOPED_TRACE(folder);
    // The list starts with an entry so that a failure that clears it or adds to it is noticed.
    std::vector<CString> names = {"untouched"};
    EXPECT_FALSE(CFile::NamesIn(folder.c_str(), &names));
    EXPECT_EQ(names, std::vector<CString>{"untouched"});
  }
}

// A rename replaces the file in the way, but not one that someone holds:
// that one stays as it was, and so does the file that was to take its name.
TEST_F(CFileIdentityTest, RenameReplacesAFileButNotOneThatIsHeld) {
  const std::string from = dir_.File("new.bin");
  const std::string to = dir_.File("old.bin");
  WriteBytes(from, "new");
  WriteBytes(to, "old, and longer");
  {
    CFile held;
    // Held for reading only, which is already enough to refuse the replacement.
    ASSERT_TRUE(held.Open(to.c_str(), kIn));
    CFileException error;
    EXPECT_FALSE(CFile::Rename(from.c_str(), to.c_str(), &error));
    EXPECT_NE(error.m_cause, CFileException::none);
    // The error names the target, the file in the way, and not the one being renamed.
    EXPECT_EQ(error.m_strFileName, to);
  }
  EXPECT_EQ(ReadBytes(to), "old, and longer");
  EXPECT_EQ(ReadBytes(from), "new");

  EXPECT_TRUE(CFile::Rename(from.c_str(), to.c_str()));
  // The old content is the longer one, so writing over it in place without cutting it would leave
  // "new, and longer".
  EXPECT_EQ(ReadBytes(to), "new");
  EXPECT_FALSE(FileExists(from));
}

}  // namespace
