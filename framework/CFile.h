// CFile: an unbuffered binary file handle with 64-bit offsets.
//
// Paths are UTF-8 and of any length the system takes; the full path is kept
// as the system spells it, in UTF-8.
//
// Opening fails quietly (false, and the cause in an optional CFileException);
// every other failure is thrown as a CFileException naming the file's full path.
// The Win32 backend is the product; the POSIX backend exists so that the core
// and its tests also run natively, and behaves the same: an open refuses every
// other open of the same file, by any path, while it is held (readers opened
// with shareDenyWrite admit each other, and readers opened with shareDenyNone
// admit every open but an exclusive one, and let the file be deleted or
// renamed); only disk files open; a read-only file does not open for writing.
#pragma once

#include <cstdint>
#include <vector>

#include "CFileException.h"
#include "CString.h"

class CFile {
 public:
  // Every open is exclusive unless it says shareDenyWrite or shareDenyNone:
  // shareExclusive only says so at the call.
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    shareExclusive = 0x0010,  // nobody else may open the file while we hold it
    modeCreate = 0x1000,      // create the file, or truncate it if it exists
    // With modeCreate: an existing file is opened as it stands, untruncated,
    // so that the caller can look at what it is (Identity) before SetLength(0).
    modeNoTruncate = 0x2000,
    // For reading: others may read the file meanwhile, nobody may write it
    // (and the file is not opened while anyone writes it). For writing: the
    // writer may read back what it wrote through OpenReadBack; every other
    // open of ours is still refused (on Win32 another program's read that
    // admits a writer is let in).
    shareDenyWrite = 0x0020,
    // For reading a file that others go on writing (a log): anyone may read,
    // write, rename or delete it meanwhile, and a file someone holds open for
    // writing opens. Only an exclusive open (every output of ours) is refused
    // while it is held, and refuses it. Remove, and Rename from its name,
    // succeed while it is held, and the holder goes on reading the file it
    // opened; a Rename over it fails as accessDenied, as Windows replaces no
    // open file. Readers opened with shareDenyWrite open beside it, and while
    // one of them holds the file it is not removed, as before. (On Windows
    // and under Wine a deleted file stays under its name, "delete pending",
    // until its last handle closes; on POSIX the name is gone at once.) For
    // readers only: a writer given it shares nothing.
    shareDenyNone = 0x0040,
  };

  // Which file an open handle or a path leads to, whatever the spelling of
  // its path or the link it was reached through: two equal identities are
  // one file. The zero identity is none.
  struct Identity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const Identity& other) const {
      return volume == other.volume && index == other.index;
    }
    bool operator!=(const Identity& other) const { return !(*this == other); }
  };

  CFile() = default;
  ~CFile();  // closes without throwing
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens an existing file (or, with modeCreate, creates or truncates one).
  // Returns false on failure, filling *error when given. Anything that is not
  // a disk file (a folder, a device such as NUL or COM1, also as NUL.txt in
  // any folder, a pipe, a console, a FIFO or a socket) is closed again unread
  // and unwritten, and fails as accessDenied: what is written to a device is
  // lost, and a FIFO would hold a read or an open forever. A read-only file
  // (POSIX: no write permission bit at all) fails to open for writing as
  // accessDenied, for every user, root included, and is left as it was.
  // The system error given with these refusals: ERROR_ACCESS_DENIED on Win32;
  // on POSIX EISDIR for a folder, ENXIO for anything else that is not a
  // regular file, EACCES for a read-only one. On Win32 a file name (the last
  // part of the path) with a character no Windows file system takes (<>:"|?*
  // or a control character), or a path that is not UTF-8, fails as badPath
  // with ERROR_INVALID_NAME, and nothing is made.
  bool Open(const char* path, unsigned flags, CFileException* error = nullptr);
  // Opens for reading, with an offset of its own, the file that writer holds
  // open for writing with shareDenyWrite, while writer goes on writing it: a
  // program reading back the very bytes it wrote, which nobody else can
  // change meanwhile. False, the cause in *error when given, when writer is
  // not open so, or its path no longer leads to the file it holds.
  bool OpenReadBack(const CFile& writer, CFileException* error = nullptr);

  // Deletes the file at path, named as Open names it (relative names in the
  // folder entered last, any length). False when it is not deleted, the cause
  // in *error when given: a missing file, a folder, a file held open by
  // anyone. On Win32 a name Open refuses as badPath is refused here as well.
  static bool Remove(const char* path, CFileException* error = nullptr);

  // Gives the file at from the name to, replacing a file of that name, both
  // named as Open names paths (same folder, or at least the same volume).
  // False when it is not done, the cause in *error (naming to): a file at
  // to that is held open by anyone, or read-only, stays as it was.
  static bool Rename(const char* from, const char* to, CFileException* error = nullptr);

  // Makes the folder of fullPath (everything up to its last separator, so a
  // drive root stays a root) the one relative paths are opened in. A path
  // without a folder changes nothing. False when the folder cannot be entered;
  // the folder in force stays. On Win32 a folder the system refuses for its
  // length (Windows without the long-path setting takes none of MAX_PATH-1
  // characters or more) is still entered for this class's opens.
  static bool EnterFolderOf(const char* fullPath);
  // The full path an open of path would name the file by, as the user knows it
  // (relative names resolved against the folder entered last); path itself
  // when it cannot be made full.
  static CString FullPathFor(const char* path);

  // The identity of the disk file at path (named as Open names it), found
  // without reading or writing it, so also for a file someone holds
  // exclusively. False when there is no file there, or it is no disk file (a
  // folder, a device, a pipe).
  static bool IdentityOf(const char* path, Identity* identity);
  // The names (no folder) of the files and folders in folder, named as Open
  // names paths, "." and ".." left out, in no set order; false when the folder
  // cannot be listed.
  static bool NamesIn(const char* folder, std::vector<CString>* names);

  // Of the open file (the zero identity when none is open).
  Identity FileIdentity() const;
  // Sets the file's length, cutting it or padding it with zero bytes; the
  // offset stays where it was. Throws on failure.
  void SetLength(uint64_t length);
  uint64_t GetLength() const;

  // Reads up to count bytes at the current offset; 0 at the end of the file.
  uint32_t Read(void* buffer, uint32_t count);
  // Writes count bytes; a failure or a short write is thrown (a short write as diskFull).
  void Write(const void* buffer, uint32_t count);

  // Moves to offset bytes from the start; a negative offset throws badSeek.
  uint64_t Seek(int64_t offset);
  uint64_t SeekToEnd();
  uint64_t GetPosition() const;

  // Closes the file, throwing if the system reports a failure (for example a
  // delayed write error). Closing a closed file does nothing.
  void Close();
  // Closes the file, ignoring any failure.
  void Abort();

  bool IsOpen() const;
  const CString& GetFilePath() const { return m_fullPath; }

 private:
  [[noreturn]] void ThrowOsError(long osError) const;
  [[noreturn]] void Throw(CFileException::Cause cause, long osError) const;

#ifdef _WIN32
  void* m_handle = nullptr;  // HANDLE; nullptr when closed
#else
  int m_fd = -1;
#endif
  // Every handle is ours alone, so the offset is tracked here instead of
  // asking the system on every read.
  uint64_t m_position = 0;
  CString m_fullPath;
};

// Maps an operating-system error (GetLastError() on Windows, errno elsewhere)
// to the cause the program reports.
CFileException::Cause FileCauseFromOsError(long osError);
