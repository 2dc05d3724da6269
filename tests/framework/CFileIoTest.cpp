/*
 * Drives CFile through writing, reading, seeking, resizing and refusal on real files, and compares
 * what it reports with what helper functions find on disk. A typical test opens a path with kOut
 * or kIn, moves data, checks the position after each step, then closes the file before reading its
 * bytes or size independently. Failures go through ExpectThrows, which checks both the cause and
 * the path carried by the exception. The fixture's tests work in dir_, while the disk-full test
 * needs a small file system supplied from outside and cleans up after itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "CFile.h"
#include "FileChecks.h"
#include "TestFiles.h"

namespace {

// Runs operation, expecting a CFileException with cause for the file at path.
void ExpectThrows(const std::function<void()>& operation, CFileException::Cause cause,
                  const std::string& path) {
  // An exception of another type is not caught here and reaches GoogleTest as a failure of the
  // calling test. A mismatch in cause or path is recorded without ending that test, so the state
  // checks after the call still run.
  try {
    operation();
    ADD_FAILURE() << "nothing was thrown";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, cause) << error.GetErrorMessage();
    EXPECT_EQ(error.m_strFileName, path);
  }
}

// Makes a single Read call, so count is an upper limit: the string is sized for it first, then cut
// to the number of bytes Read returned. With 20000 bytes left and a count of 50000, the result has
// 20000.
std::string ReadAll(CFile& file, uint32_t count) {
  std::string bytes(count, '\0');
  bytes.resize(file.Read(&bytes[0], count));
  return bytes;
}

// GoogleTest builds a new fixture for each test, so dir_ is constructed anew and two tests can
// both use a name such as old.bin.
class CFileIoTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(CFileIoTest, WrittenBytesReadBackWithPositionsTracked) {
  const std::string path = dir_.File("data.bin");
  const std::string bytes = PatternBytes(70000, 1);
  CFile out;
  ASSERT_TRUE(out.Open(path.c_str(), kOut));
  EXPECT_EQ(out.GetPosition(), 0u);
  out.Write(bytes.data(), 10000);
  EXPECT_EQ(out.GetPosition(), 10000u);
  out.Write(bytes.data() + 10000, 60000);
  EXPECT_EQ(out.GetPosition(), 70000u);
  // An empty write must add nothing; the whole-file comparison after Close would show any stray
  // byte.
  out.Write(bytes.data(), 0);
  out.Close();
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(ReadBytes(path), bytes);

  CFile in;
  ASSERT_TRUE(in.Open(path.c_str(), kIn));
  EXPECT_EQ(ReadAll(in, 50000), bytes.substr(0, 50000));
  EXPECT_EQ(in.GetPosition(), 50000u);
  // A read across the end stops there, and the next one finds nothing.
  EXPECT_EQ(ReadAll(in, 50000), bytes.substr(50000));
  EXPECT_EQ(in.GetPosition(), 70000u);
  EXPECT_EQ(ReadAll(in, 50000), "");
  EXPECT_EQ(in.GetPosition(), 70000u);
}

TEST_F(CFileIoTest, CreateTruncatesAnExistingFile) {
  const std::string path = dir_.File("old.bin");
  WriteBytes(path, PatternBytes(1000, 2));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kOut));
  // Checked before the first write, which shows that Open itself dropped the 1000 old bytes.
  EXPECT_EQ(file.SeekToEnd(), 0u);
  file.Write("abc", 3);
  file.Close();
  EXPECT_EQ(ReadBytes(path), "abc");

  // Opening and closing with no write between must also leave the file empty.
  ASSERT_TRUE(file.Open(path.c_str(), kOut));
  file.Close();
  EXPECT_EQ(FileSizeOf(path), 0u);
}

// Opened as it stands, so that it can be looked at before anything is lost;
// a missing one is still made.
TEST_F(CFileIoTest, CreateWithoutTruncatingKeepsAnExistingFile) {
  constexpr unsigned kKeep = kOut | CFile::modeNoTruncate;
  const std::string path = dir_.File("old.bin");
  const std::string old = PatternBytes(1000, 2);
  WriteBytes(path, old);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kKeep));
  EXPECT_EQ(file.GetLength(), 1000u);
  EXPECT_EQ(file.GetPosition(), 0u);
  file.Write("abc", 3);
  file.Close();
  // The write replaces bytes in place: three new ones, then the 997 old ones that followed them.
  EXPECT_EQ(ReadBytes(path), "abc" + old.substr(3));

  const std::string missing = dir_.File("new.bin");
  ASSERT_TRUE(file.Open(missing.c_str(), kKeep));
  EXPECT_EQ(file.GetLength(), 0u);
  file.Close();
  EXPECT_TRUE(FileExists(missing));
}

// Cut or padded with zero bytes, past 4 GiB too, with the offset left where
// it was: the next write lands there, wherever the end has gone.
TEST_F(CFileIoTest, SetLengthCutsOrPadsAndLeavesTheOffset) {
  const std::string path = dir_.File("length.bin");
  const std::string bytes = PatternBytes(5000, 4);
  // Equals 4294967303; a length cut to 32 bits would come out as 7.
  constexpr uint64_t kPast4GiB = (uint64_t{1} << 32) + 7;
  // With the offset at 10, lengths 0 and 3 put the end before it, 4999 cuts one byte of the 5000,
  // and the last two pad.
  for (uint64_t length : {uint64_t{0}, uint64_t{3}, uint64_t{4999}, uint64_t{8192}, kPast4GiB}) {
    SCOPED_TRACE(length);
    CFile file;
    // kOut truncates, so each round starts from an empty file whatever length the round before
    // left.
    ASSERT_TRUE(file.Open(path.c_str(), kOut));
    file.Write(bytes.data(), 5000);
    file.Seek(10);
    file.SetLength(length);
    EXPECT_EQ(file.GetLength(), length);
    EXPECT_EQ(file.GetPosition(), 10u);
    file.Write("Z", 1);
    // One byte written at offset 10 ends at 11, so lengths 0 and 3 grow to 11 while the larger
    // ones stay as set.
    const uint64_t end = std::max<uint64_t>(length, 11);
    EXPECT_EQ(file.GetLength(), end);
    // Only the size is compared here, as building the expected contents would take a string of
    // over 4 GiB.
    if (length > 8192) {
      file.Close();
      EXPECT_EQ(FileSizeOf(path), end);
      continue;
    }
    file.Close();
    // For length 3 this keeps three pattern bytes, pads with zeros to 11 and puts Z at index 10,
    // so the old bytes 3 to 9 must not reappear.
    std::string expected = bytes.substr(0, std::min<uint64_t>(length, 5000));
    expected.resize(end, '\0');
    expected[10] = 'Z';
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST_F(CFileIoTest, SetLengthNeedsAFileOpenForWriting) {
  const std::string path = dir_.File("length.bin");
  WriteBytes(path, "abc");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  ExpectThrows([&] { file.SetLength(1); }, CFileException::accessDenied, path);
  EXPECT_EQ(file.GetLength(), 3u);
  file.Close();
  EXPECT_EQ(ReadBytes(path), "abc");
}

TEST_F(CFileIoTest, ReadAtOrPastTheEndReturnsNothing) {
  const std::string empty = dir_.File("empty.bin");
  const std::string small = dir_.File("small.bin");
  WriteBytes(empty, "");
  WriteBytes(small, "abc");
  CFile file;
  ASSERT_TRUE(file.Open(empty.c_str(), kIn));
  EXPECT_EQ(ReadAll(file, 16), "");
  EXPECT_EQ(file.SeekToEnd(), 0u);

  ASSERT_TRUE(file.Open(small.c_str(), kIn));
  // Seeking beyond the end is allowed and by itself reads as nothing; the offset stays at 100 and
  // is not pulled back to 3.
  EXPECT_EQ(file.Seek(100), 100u);
  EXPECT_EQ(ReadAll(file, 16), "");
  EXPECT_EQ(file.GetPosition(), 100u);
}

TEST_F(CFileIoTest, SeekMovesTheOffsetAndANegativeOneFails) {
  const std::string path = dir_.File("seek.bin");
  const std::string bytes = PatternBytes(1000, 3);
  WriteBytes(path, bytes);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  EXPECT_EQ(file.Seek(600), 600u);
  EXPECT_EQ(ReadAll(file, 10), bytes.substr(600, 10));

  // The offset stands at 610 here, from the seek to 600 and the ten bytes read.
  for (int64_t offset : {int64_t{-1}, INT64_MIN}) {
    SCOPED_TRACE(offset);
    ExpectThrows([&] { file.Seek(offset); }, CFileException::badSeek, path);
    // The failed seek moved nothing.
    EXPECT_EQ(file.GetPosition(), 610u);
  }
  // Reading proves where the file really stands, not just what GetPosition reports.
  EXPECT_EQ(ReadAll(file, 10), bytes.substr(610, 10));
  EXPECT_EQ(file.SeekToEnd(), 1000u);
  EXPECT_EQ(file.GetPosition(), 1000u);
  EXPECT_EQ(file.Seek(0), 0u);
  EXPECT_EQ(ReadAll(file, 5), bytes.substr(0, 5));
}

TEST_F(CFileIoTest, NegativeSeekMessageNamesTheFullPath) {
  const std::string path = dir_.File("seek.bin");
  WriteBytes(path, "abc");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  try {
    file.Seek(-5);
    FAIL() << "nothing was thrown";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetErrorMessage(), "Seek failed on " + path);
  }
}

TEST_F(CFileIoTest, TransferAgainstTheOpenModeIsDenied) {
  const std::string path = dir_.File("mode.bin");
  WriteBytes(path, "abc");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  ExpectThrows([&] { file.Write("x", 1); }, CFileException::accessDenied, path);
  file.Close();
  EXPECT_EQ(ReadBytes(path), "abc");

  ASSERT_TRUE(file.Open(path.c_str(), kOut));
  char byte;
  ExpectThrows([&] { file.Read(&byte, 1); }, CFileException::accessDenied, path);
}

TEST_F(CFileIoTest, ClosedFileRefusesEveryTransfer) {
  const std::string path = dir_.File("closed.bin");
  WriteBytes(path, "abc");
  CFile closed;
  ASSERT_TRUE(closed.Open(path.c_str(), kIn));
  closed.Close();
  CFile neverOpened;
  char byte;
  struct Case {
    CFile* file;
    std::string path;  // the name the error gives
  };
  // A closed file still names its last path in errors, while one never opened gives an empty name.
  for (const Case& c : {Case{&closed, path}, Case{&neverOpened, ""}}) {
    SCOPED_TRACE(c.path);
    CFile& file = *c.file;
    ExpectThrows([&] { file.Read(&byte, 1); }, CFileException::invalidFile, c.path);
    ExpectThrows([&] { file.Write("x", 1); }, CFileException::invalidFile, c.path);
    ExpectThrows([&] { file.Seek(0); }, CFileException::invalidFile, c.path);
    ExpectThrows([&] { file.SeekToEnd(); }, CFileException::invalidFile, c.path);
    ExpectThrows([&] { file.SetLength(0); }, CFileException::invalidFile, c.path);
    ExpectThrows([&] { file.GetLength(); }, CFileException::invalidFile, c.path);
    EXPECT_EQ(file.FileIdentity(), CFile::Identity());
    // Closing again is harmless.
    file.Close();
    file.Abort();
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(ReadBytes(path), "abc");
}

// Offsets past 4 GiB, where a 32-bit slip would land somewhere else.
TEST_F(CFileIoTest, OffsetsPast4GiBAreExact) {
  constexpr uint64_t k4GiB = uint64_t{1} << 32;
  constexpr uint64_t kSize = 5 * (uint64_t{1} << 30);
  const std::string path = dir_.File("big.bin");
  // The checks below count on the bytes between markers reading as zero.
  MakeSizedFile(path, kSize);
  struct Marker {
    uint64_t offset;
    std::string bytes;
  };
  const Marker markers[] = {
      {k4GiB - 3, PatternBytes(7, 10)},  // straddles 2^32
      {k4GiB + 64, PatternBytes(16, 11)},
      {k4GiB + 1000001, PatternBytes(4096, 12)},
      {kSize - 5, PatternBytes(5, 13)},  // ends at the end
  };
  for (const Marker& m : markers) WriteBytesAt(path, m.offset, m.bytes);

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  EXPECT_EQ(file.SeekToEnd(), kSize);
  for (const Marker& m : markers) {
    SCOPED_TRACE(m.offset);
    EXPECT_EQ(file.Seek(static_cast<int64_t>(m.offset)), m.offset);
    // Asks for three bytes more than the marker holds. The first three markers are followed by
    // zeros, but the last ends at kSize, so its request for 8 bytes returns 5.
    EXPECT_EQ(ReadAll(file, static_cast<uint32_t>(m.bytes.size()) + 3),
              m.bytes + (m.offset + m.bytes.size() < kSize ? std::string(3, '\0') : ""));
    EXPECT_EQ(file.GetPosition(), std::min(m.offset + m.bytes.size() + 3, kSize));
  }

  // Our own writes land there too, and a write past the end extends the file.
  const std::string written = PatternBytes(100, 14);
  // The object still holds this path for exclusive reading, so Open must let go of that before it
  // can succeed. kOut also truncates, so the markers are gone and both writes below start past the
  // current end.
  ASSERT_TRUE(file.Open(path.c_str(), kOut));
  file.Seek(static_cast<int64_t>(k4GiB + 500000));
  file.Write(written.data(), 100);
  EXPECT_EQ(file.GetPosition(), k4GiB + 500100);
  file.Seek(static_cast<int64_t>(kSize));
  file.Write("end", 3);
  EXPECT_EQ(file.GetPosition(), kSize + 3);
  EXPECT_EQ(file.SeekToEnd(), kSize + 3);
  file.Close();
  EXPECT_EQ(FileSizeOf(path), kSize + 3);
  ASSERT_TRUE(file.Open(path.c_str(), kIn));
  file.Seek(static_cast<int64_t>(k4GiB + 499999));
  // The 102 bytes are the 100 written plus one on each side, which must be zero fill. A write
  // landing one byte off would break the match.
  EXPECT_EQ(ReadAll(file, 102), '\0' + written + '\0');
  file.Seek(static_cast<int64_t>(kSize));
  EXPECT_EQ(ReadAll(file, 10), "end");
}

TEST(CFileDiskFullTest, WriteOnAFullFileSystemThrowsDiskFullNamingTheFile) {
  const std::string dir = SmallFileSystemDir();
  if (dir.empty()) {
    GTEST_SKIP() << "PLANKVIEW_FULL_DIR names no small file system to fill";
  }
  const std::string path =
      dir + PathSeparator() + "plankview-fill-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".bin";
  // Declared before file, so it is destroyed after it and the file is no longer in use when
  // removed. It also runs when an ASSERT leaves the test early.
  struct RemoveAfter {
    const std::string& path;
    ~RemoveAfter() { std::remove(path.c_str()); }
  } cleanup{path};

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kOut));
  // A size that does not divide the file system's, so that the last write
  // that gets anywhere is a short one.
  const std::string chunk = PatternBytes(40000, 4);
  // Bounded, so that a folder that is not small fails the test instead of
  // filling a real disk.
  constexpr int kMostChunks = 1 << 15;
  // Counts whole writes only, since the one that throws skips the increment.
  int chunks = 0;
  try {
    for (; chunks < kMostChunks; ++chunks) {
      file.Write(chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    ADD_FAILURE() << "1.2 GB was written to " << dir << " without running out of room";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(error.m_strFileName, path);
    EXPECT_EQ(error.GetErrorMessage(), "Disk full while accessing " + path + ".");
  }
  // The position counts what did get written, short write included.
  const uint64_t position = file.GetPosition();
  // With room for 100000 bytes, two whole chunks and a short write of 20000 fit: the position is
  // 100000, at least 2 * 40000.
  EXPECT_GE(position, chunk.size() * static_cast<uint64_t>(chunks));
  file.Abort();
  // Abort must keep what was written, so the size on disk has to equal the position taken before
  // it.
  EXPECT_EQ(FileSizeOf(path), position);
}

}  // namespace
