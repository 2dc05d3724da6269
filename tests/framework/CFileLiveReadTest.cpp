// A reader that shares everything (shareDenyNone), as the viewer holds a log
// that another program goes on writing: who may open, write, delete and
// rename the file beside it, natively as under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFile.h"
#include "FileChecks.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>

#include "WideText.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr unsigned kLive = CFile::modeRead | CFile::shareDenyNone;
constexpr unsigned kShared = CFile::modeRead | CFile::shareDenyWrite;
constexpr unsigned kWrite = CFile::modeWrite | CFile::shareExclusive;
constexpr const char* kContent = "content that must survive";

// Another program writing the file through the system's own call, not CFile,
// sharing as loggers do: reading only, or reading and writing (POSIX opens
// know no sharing: both are a plain open for appending).
class OutsideWriter {
 public:
  OutsideWriter(const std::string& path, bool sharesWriting) {
#ifdef _WIN32
    const DWORD share = FILE_SHARE_READ | (sharesWriting ? FILE_SHARE_WRITE : 0);
    m_handle = ::CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_WRITE, share, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    (void)sharesWriting;
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
#endif
  }
  ~OutsideWriter() {
#ifdef _WIN32
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
#else
    if (m_fd >= 0) ::close(m_fd);
#endif
  }
  OutsideWriter(const OutsideWriter&) = delete;
  OutsideWriter& operator=(const OutsideWriter&) = delete;

  bool IsOpen() const {
#ifdef _WIN32
    return m_handle != INVALID_HANDLE_VALUE;
#else
    return m_fd >= 0;
#endif
  }
  bool Append(const std::string& bytes) {
#ifdef _WIN32
    ::SetFilePointer(m_handle, 0, nullptr, FILE_END);
    DWORD put = 0;
    return ::WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
           put == bytes.size();
#else
    return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
#endif
  }
  // Cuts the file to length, as copy-then-truncate rotation does.
  bool CutTo(uint64_t length) {
#ifdef _WIN32
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    return ::SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_handle);
#else
    return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
  int m_fd = -1;
#endif
};

bool MakeHardLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  return ::CreateHardLinkW(Wide(link).c_str(), Wide(target).c_str(), nullptr) != FALSE;
#else
  return ::link(target.c_str(), link.c_str()) == 0;
#endif
}

// What holder reads from its start.
std::string ReadAll(CFile& holder) {
  holder.Seek(0);
  std::string bytes(4096, '\0');
  bytes.resize(holder.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

class CFileLiveReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("grow.log");
    WriteBytes(path_, kContent);
  }

  TempDir dir_;
  std::string path_;
};

// Who opens beside whom, one file held by the first and opened by the second,
// through its own name or a hard link to it. Every output of ours is an
// exclusive open, so none is ever the live reader's file.
TEST_F(CFileLiveReadTest, AReaderThatSharesEverythingAdmitsAllButExclusiveOpens) {
  const std::string link = dir_.File("link.log");
  ASSERT_TRUE(MakeHardLink(path_, link));
  struct Case {
    const char* what;
    unsigned holder;
    unsigned opener;
    bool throughLink;
    bool opens;
  };
  const Case cases[] = {
      {"live reader beside a live reader", kLive, kLive, false, true},
      {"reader denying writing beside a live reader", kLive, kShared, false, true},
      {"live reader beside a reader denying writing", kShared, kLive, false, true},
      {"exclusive reader beside a live reader", kLive, kIn, false, false},
      {"writer beside a live reader", kLive, kWrite, false, false},
      {"output beside a live reader", kLive, kOut, false, false},
      {"output through a hard link beside a live reader", kLive, kOut, true, false},
      {"live reader beside an exclusive reader", kIn, kLive, false, false},
      {"live reader beside a writer", kWrite, kLive, false, false},
      {"live reader through a hard link beside a writer", kWrite, kLive, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& opened = c.throughLink ? link : path_;
    CFile holder;
    ASSERT_TRUE(holder.Open(path_.c_str(), c.holder));
    if (c.opens) {
      CFile opener;
      ASSERT_TRUE(opener.Open(opened.c_str(), c.opener));
      EXPECT_EQ(ReadAll(opener), kContent);
      EXPECT_EQ(ReadAll(holder), kContent) << "the holder reads on meanwhile";
    } else {
      ExpectOpenFails(opened, c.opener, CFileException::sharingViolation, opened);
    }
    holder.Close();
    EXPECT_EQ(ReadBytes(path_), kContent) << "a refused output cuts nothing";
  }

  // Another program's open without sharing keeps a live reader out too.
  HeldFile held(path_);
  ASSERT_TRUE(held.IsHeld());
  ExpectOpenFails(path_, kLive, CFileException::sharingViolation, path_);
}

// Another program may append to the file and cut it while it is held, also
// when it held the file open for writing first; the reader sees each change
// through its handle.
TEST_F(CFileLiveReadTest, AnotherProgramWritesTheFileALiveReaderHolds) {
  for (const bool sharesWriting : {false, true}) {
    SCOPED_TRACE(sharesWriting ? "writer shares writing" : "writer shares reading only");
    WriteBytes(path_, kContent);
    CFile reader;
    {
      OutsideWriter first(path_, sharesWriting);
      ASSERT_TRUE(first.IsOpen());
      ASSERT_TRUE(reader.Open(path_.c_str(), kLive)) << "a file open for writing opens";
      EXPECT_TRUE(first.Append(" and more"));
      EXPECT_EQ(reader.GetLength(), 34u);
      EXPECT_EQ(ReadAll(reader), std::string(kContent) + " and more");
      EXPECT_TRUE(first.CutTo(7));
      EXPECT_EQ(reader.GetLength(), 7u);
      EXPECT_EQ(ReadAll(reader), "content");
    }
    // A writer that comes while the reader holds the file.
    OutsideWriter second(path_, sharesWriting);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(second.Append("!"));
    EXPECT_EQ(ReadAll(reader), "content!");
  }
}

// The file may be deleted or renamed away while a live reader holds it,
// which goes on reading what it opened; a rename over it is refused, as
// Windows replaces no open file. A reader that denies writing keeps it in
// place, as before.
TEST_F(CFileLiveReadTest, ALiveReaderLetsTheFileBeDeletedAndRenamedAway) {
  const std::string moved = dir_.File("grow.log.1");
  const std::string fresh = dir_.File("fresh.log");
  enum class Change { remove, renameAway, renameOver };
  struct Case {
    const char* what;
    Change change;
    bool alsoSharedReader;
    bool done;
    CFileException::Cause cause;  // of a refusal
  };
  const Case cases[] = {
      {"remove", Change::remove, false, true, CFileException::none},
      {"rename away", Change::renameAway, false, true, CFileException::none},
      {"rename a new file over it", Change::renameOver, false, false, CFileException::accessDenied},
      {"remove beside a reader denying writing", Change::remove, true, false,
       CFileException::sharingViolation},
      {"rename away beside a reader denying writing", Change::renameAway, true, false,
       CFileException::sharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFile::Remove(moved.c_str());
    WriteBytes(path_, kContent);
    WriteBytes(fresh, "a new log");
    CFile reader;
    ASSERT_TRUE(reader.Open(path_.c_str(), kLive));
    CFile other;
    if (c.alsoSharedReader) {
      ASSERT_TRUE(other.Open(path_.c_str(), kShared));
    }
    CFileException error;
    bool done = false;
    switch (c.change) {
      case Change::remove:
        done = CFile::Remove(path_.c_str(), &error);
        break;
      case Change::renameAway:
        done = CFile::Rename(path_.c_str(), moved.c_str(), &error);
        break;
      case Change::renameOver:
        done = CFile::Rename(fresh.c_str(), path_.c_str(), &error);
        break;
    }
    EXPECT_EQ(done, c.done) << error.GetErrorMessage();
    if (!c.done) {
      EXPECT_EQ(error.m_cause, c.cause);
    }
    EXPECT_EQ(ReadAll(reader), kContent) << "the reader keeps what it opened";
    other.Close();
    reader.Close();
    if (!c.done) {
      EXPECT_EQ(ReadBytes(path_), kContent);
      EXPECT_TRUE(FileExists(c.change == Change::renameOver ? fresh : path_));
      continue;
    }
    switch (c.change) {
      case Change::remove:
        EXPECT_FALSE(FileExists(path_)) << "gone once its last reader closed";
        break;
      case Change::renameAway:
        EXPECT_FALSE(FileExists(path_));
        EXPECT_EQ(ReadBytes(moved), kContent);
        break;
      case Change::renameOver:
        break;
    }
  }
}

}  // namespace
