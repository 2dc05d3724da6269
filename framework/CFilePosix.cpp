// The POSIX backend: the same observable behaviour as the Win32 one, so that
// the core and its tests run natively. Paths are bytes, handed to the system
// as they come (the program's UTF-8), at any length it takes. Windows' share
// modes are imitated with locks that conflict between any two opens of the
// same file, even in one process and through different hard links:
// - flock(): share mode 0 is an exclusive lock, a reader that lets others read
//   (and only read) a shared one. Remove and Rename take an exclusive one to
//   see whether anyone holds the file in a way that forbids deleting it.
// - A reader that shares everything (shareDenyNone) keeps no flock, or those
//   probes would refuse to delete the file it holds or rename it away, as
//   Windows does not. It marks itself instead with an open file description lock
//   (F_OFD_SETLK, which does not meet a flock) on one byte far past any real
//   data, and only tries a shared flock for a moment, to see that nobody
//   holds the file exclusively. An exclusive open takes its flock first and
//   then looks for such a mark (F_OFD_GETLK): of two opens racing each other
//   at least one sees the other and is refused, since both kinds of lock are
//   taken under the same lock of the file's in the kernel. A read lock is
//   enough for the mark: looking for a write lock finds any lock at all, also
//   through a descriptor open only for writing, which could not set a read
//   lock itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "CFile.h"

static_assert(sizeof(off_t) == 8, "the file class needs 64-bit offsets");

namespace {

struct ErrnoCause {
  int error;
  CFileException::Cause cause;
};

// ENOENT is refined by Open (a missing folder is a bad path, as Windows says
// "path not found"), and EINVAL by Seek; the rest means the same everywhere.
constexpr ErrnoCause kErrnoCauses[] = {
    {ENOENT, CFileException::fileNotFound},     {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},    {ELOOP, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles}, {ENFILE, CFileException::tooManyOpenFiles},
    {EACCES, CFileException::accessDenied},     {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},      {EISDIR, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile},       {EWOULDBLOCK, CFileException::sharingViolation},
    {ENOSPC, CFileException::diskFull},         {EDQUOT, CFileException::diskFull},
    {EFBIG, CFileException::diskFull},          {EIO, CFileException::hardIO},
    {ESPIPE, CFileException::badSeek},          {ENOLCK, CFileException::lockViolation},
    {EDEADLK, CFileException::lockViolation},
};

// lseek's EINVAL is an offset out of range, as Windows reports a bad seek.
CFileException::Cause SeekCause(int error) {
  return error == EINVAL ? CFileException::badSeek : FileCauseFromOsError(error);
}

CString FullPathOf(const char* path) {
  if (path[0] == '/') return path;
  std::vector<char> cwd(PATH_MAX);
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return path;  // the best name left to report
    cwd.resize(cwd.size() * 2);
  }
  CString full = cwd.data();
  if (full.back() != '/') full += '/';  // only the root ends in one
  return full + path;
}

bool IsFolder(const CString& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

CString ParentOf(const CString& fullPath) {
  const size_t slash = fullPath.find_last_of('/');
  return slash == 0 ? CString("/") : fullPath.substr(0, slash);
}

// Windows refuses a read on a write-only handle (and the reverse) as access
// denied; POSIX says EBADF, which would read as a closed file.
CFileException::Cause TransferCause(int fd, int error) {
  if (error == EBADF && fcntl(fd, F_GETFD) != -1) return CFileException::accessDenied;
  return FileCauseFromOsError(error);
}

}  // namespace

CFileException::Cause FileCauseFromOsError(long osError) {
  for (const ErrnoCause& entry : kErrnoCauses) {
    if (entry.error == osError) return entry.cause;
  }
  return CFileException::genericException;
}

namespace {

// O_NONBLOCK so that a FIFO cannot hold the open until its other end appears;
// Open clears it again once it knows the file is a regular one. (A file under
// another program's lease then fails at once, as a sharing violation, where
// it would have waited for the lease to be given up.)
int OpenWithoutBlocking(const CString& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes the lock that stands for an open's sharing (LOCK_EX: none, LOCK_SH:
// reading only); 0, or the error.
int LockFor(int fd, int operation) {
  int locked;
  do {
    locked = flock(fd, operation | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

int LockExclusive(int fd) { return LockFor(fd, LOCK_EX); }

// The byte whose lock marks an open that shares everything (see the top of
// this file): past every file a disk holds.
constexpr off_t kSharesAllMark = INT64_MAX - 16;

struct flock MarkAt(short type) {
  struct flock mark = {};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = kSharesAllMark;
  mark.l_len = 1;
  return mark;
}

// Sets this open's mark (a read lock: the descriptor is open for reading);
// 0, or the error.
int SetMark(int fd) {
  struct flock mark = MarkAt(F_RDLCK);
  int set;
  do {
    set = fcntl(fd, F_OFD_SETLK, &mark);
  } while (set != 0 && errno == EINTR);
  return set == 0 ? 0 : errno;
}

// 0 when no other open has set the mark; EWOULDBLOCK when one has, as a
// conflicting flock says; else the error.
int MarkFree(int fd) {
  struct flock mark = MarkAt(F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &mark) != 0) return errno;
  return mark.l_type == F_UNLCK ? 0 : EWOULDBLOCK;
}

enum class Sharing { none, reading, everything };

// Takes what stands for an open's sharing on fd; 0, or the error, with fd to
// be closed (which lets go of it all).
int TakeSharing(int fd, Sharing sharing) {
  switch (sharing) {
    case Sharing::reading:
      return LockFor(fd, LOCK_SH);
    case Sharing::everything: {
      if (const int markError = SetMark(fd); markError != 0) return markError;
      // Only to see that nobody holds the file exclusively: a flock kept
      // would stop Remove and Rename.
      if (const int lockError = LockFor(fd, LOCK_SH); lockError != 0) return lockError;
      flock(fd, LOCK_UN);
      return 0;
    }
    case Sharing::none:
      break;
  }
  if (const int lockError = LockExclusive(fd); lockError != 0) return lockError;
  return MarkFree(fd);
}

CFile::Identity IdentityFrom(const struct stat& info) {
  CFile::Identity identity;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return identity;
}

// What Windows (and Wine, which shows such a file as read-only) makes of the
// permission bits: a file that nobody may write is read-only to everyone.
bool IsReadOnly(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool CFile::Rename(const char* from, const char* to, CFileException* error) {
  const CString fromPath = (from && from[0]) ? FullPathOf(from) : CString();
  const CString toPath = (to && to[0]) ? FullPathOf(to) : CString();
  auto fail = [&](CFileException::Cause cause, int osError) {
    if (error) *error = CFileException(cause, osError, toPath);
    return false;
  };
  if (fromPath.empty() || toPath.empty()) return fail(CFileException::badPath, ENOENT);
  // As Windows: a file in the way that someone holds, or that is read-only,
  // is not replaced. Its lock is held until the name has moved. Windows
  // replaces no open file even when its reader shares deletion (the reader
  // may be deleted or renamed away instead), and says access denied.
  int fd = OpenWithoutBlocking(toPath, O_RDONLY);
  if (fd >= 0) {
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && IsReadOnly(info)) {
      close(fd);
      return fail(CFileException::accessDenied, EACCES);
    }
    if (const int lockError = LockExclusive(fd); lockError != 0) {
      close(fd);
      return fail(FileCauseFromOsError(lockError), lockError);
    }
    if (const int markError = MarkFree(fd); markError != 0) {
      close(fd);
      const int cause = markError == EWOULDBLOCK ? EACCES : markError;
      return fail(FileCauseFromOsError(cause), cause);
    }
  }
  // Nor is a file moved away from a name while someone holds it without
  // sharing deletion; a reader that shares everything lets it go.
  // (A name moved onto another name of the same file is locked once, above.)
  int fromFd = OpenWithoutBlocking(fromPath, O_RDONLY);
  struct stat fromInfo, toInfo;
  if (fromFd >= 0 && fd >= 0 && fstat(fromFd, &fromInfo) == 0 && fstat(fd, &toInfo) == 0 &&
      fromInfo.st_dev == toInfo.st_dev && fromInfo.st_ino == toInfo.st_ino) {
    close(fromFd);
    fromFd = -1;
  }
  if (fromFd >= 0) {
    if (const int lockError = LockExclusive(fromFd); lockError != 0) {
      close(fromFd);
      if (fd >= 0) close(fd);
      return fail(FileCauseFromOsError(lockError), lockError);
    }
  }
  const bool renamed = rename(fromPath.c_str(), toPath.c_str()) == 0;
  const int renameError = errno;
  if (fromFd >= 0) close(fromFd);
  if (fd >= 0) close(fd);
  if (renamed) return true;
  return fail(FileCauseFromOsError(renameError), renameError);
}

bool CFile::Remove(const char* path, CFileException* error) {
  const CString fullPath = (path && path[0]) ? FullPathOf(path) : CString();
  auto fail = [&](CFileException::Cause cause, int osError) {
    if (error) *error = CFileException(cause, osError, fullPath);
    return false;
  };
  if (fullPath.empty()) return fail(CFileException::badPath, ENOENT);

  // Windows deletes no file that is open without sharing deletion: the flock
  // that such opens take tells whether one is, and is held until the name is
  // gone. A reader that shares everything takes none, and goes on reading
  // what it holds.
  const int fd = OpenWithoutBlocking(fullPath, O_RDONLY);
  if (fd >= 0) {
    if (const int lockError = LockExclusive(fd); lockError != 0) {
      close(fd);
      return fail(FileCauseFromOsError(lockError), lockError);
    }
  }
  const bool removed = unlink(fullPath.c_str()) == 0;
  const int unlinkError = errno;
  if (fd >= 0) close(fd);
  if (removed) return true;
  if (unlinkError == ENOENT && !IsFolder(ParentOf(fullPath))) {
    return fail(CFileException::badPath, unlinkError);
  }
  return fail(FileCauseFromOsError(unlinkError), unlinkError);
}

bool CFile::EnterFolderOf(const char* fullPath) {
  const char* slash = fullPath ? std::strrchr(fullPath, '/') : nullptr;
  if (!slash) return true;
  return chdir(CString(fullPath, static_cast<size_t>(slash + 1 - fullPath)).c_str()) == 0;
}

bool CFile::Open(const char* path, unsigned flags, CFileException* error) {
  Abort();
  m_position = 0;
  m_fullPath.clear();

  CString fullPath = (path && path[0]) ? FullPathOf(path) : CString();
  auto fail = [&](CFileException::Cause cause, int osError) {
    if (error) *error = CFileException(cause, osError, fullPath);
    return false;
  };

  if (fullPath.empty()) return fail(CFileException::badPath, ENOENT);

  const bool writing = (flags & modeWrite) != 0;
  const int access = writing ? O_WRONLY : O_RDONLY;
  // Never O_TRUNC: a file another program holds must survive our failed open,
  // so truncation waits until the lock is ours. A missing file is made with
  // O_EXCL, so that the read-only rule below spares a file this open made,
  // whatever the umask left of its write bits, as Windows lets its creator write.
  const bool create = (flags & modeCreate) != 0;
  bool made = false;
  int fd = OpenWithoutBlocking(fullPath, access);
  if (fd < 0 && errno == ENOENT && create) {
    fd = OpenWithoutBlocking(fullPath, access | O_CREAT | O_EXCL);
    made = fd >= 0;
    // Made by someone else meanwhile, or a symbolic link to a missing file.
    if (fd < 0 && errno == EEXIST) fd = OpenWithoutBlocking(fullPath, access | O_CREAT);
  }
  if (fd < 0) {
    const int openError = errno;
    if (openError == ENOENT && !IsFolder(ParentOf(fullPath))) {
      return fail(CFileException::badPath, openError);
    }
    // A FIFO nobody reads, a socket or a missing device: not a file either.
    if (openError == ENXIO) return fail(CFileException::accessDenied, openError);
    return fail(FileCauseFromOsError(openError), openError);
  }

  auto failClosing = [&](CFileException::Cause cause, int osError) {
    close(fd);
    return fail(cause, osError);
  };

  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int statError = errno;
    return failClosing(FileCauseFromOsError(statError), statError);
  }
  // Only regular files: Windows refuses to open a folder as a file, and what
  // goes to a device or a FIFO is lost to the split (or never comes back).
  if (!S_ISREG(info.st_mode)) {
    return failClosing(CFileException::accessDenied, S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
  }
  // Root may write any file here, where Windows refuses a read-only one to
  // every user; a split must not overwrite it for root alone.
  if (writing && !made && IsReadOnly(info)) {
    return failClosing(CFileException::accessDenied, EACCES);
  }

  const int statusFlags = fcntl(fd, F_GETFL);
  if (statusFlags == -1 || fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) == -1) {
    const int fcntlError = errno;
    return failClosing(FileCauseFromOsError(fcntlError), fcntlError);
  }

  // Exclusive, as Windows' share mode 0: it collides with every other open.
  // A reader that lets others read shares the file with readers like it, and
  // one that shares everything with every open but an exclusive one; a writer
  // never shares, since no other open of ours lets anyone write.
  Sharing sharing = Sharing::none;
  if (!writing && (flags & shareDenyNone)) {
    sharing = Sharing::everything;
  } else if (!writing && (flags & shareDenyWrite)) {
    sharing = Sharing::reading;
  }
  if (const int lockError = TakeSharing(fd, sharing); lockError != 0) {
    return failClosing(FileCauseFromOsError(lockError), lockError);
  }

  // Only a file with content is truncated: on ext4 a truncation to zero makes
  // the next close flush the whole file, which a new part need not wait for.
  const bool truncate = create && (flags & modeNoTruncate) == 0;
  if (truncate && info.st_size > 0 && ftruncate(fd, 0) != 0) {
    const int truncateError = errno;
    return failClosing(FileCauseFromOsError(truncateError), truncateError);
  }

  m_fd = fd;
  m_fullPath = std::move(fullPath);
  return true;
}

bool CFile::OpenReadBack(const CFile& writer, CFileException* error) {
  Abort();
  m_position = 0;
  m_fullPath.clear();
  auto fail = [&](CFileException::Cause cause, int osError) {
    if (error) *error = CFileException(cause, osError, writer.m_fullPath);
    return false;
  };
  if (writer.m_fd < 0) return fail(CFileException::invalidFile, EBADF);
  const int fd = OpenWithoutBlocking(writer.m_fullPath, O_RDONLY);
  if (fd < 0) {
    const int openError = errno;
    return fail(FileCauseFromOsError(openError), openError);
  }
  // No lock of its own: the writer's exclusive one stands for both, as
  // Windows lets a reader that shares writing in beside a writer that shares
  // reading, and still refuses everyone else.
  struct stat mine, held;
  if (fstat(fd, &mine) != 0 || fstat(writer.m_fd, &held) != 0 || !S_ISREG(mine.st_mode) ||
      mine.st_dev != held.st_dev || mine.st_ino != held.st_ino) {
    close(fd);
    return fail(CFileException::fileNotFound, ENOENT);
  }
  m_fd = fd;
  m_fullPath = writer.m_fullPath;
  return true;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  char* next = static_cast<char*>(buffer);
  uint32_t total = 0;
  // A regular file reads short only at its end or before a failing spot, but a
  // signal can cut a read short; keep going so that a short count means one of those.
  while (total < count) {
    const ssize_t got = read(m_fd, next + total, count - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes that came before the failure are handed over, as ReadFile does;
      // the next read starts at the failing spot and reports it.
      if (total > 0) break;
      const int transferError = errno;
      Throw(TransferCause(m_fd, transferError), transferError);
    }
    if (got == 0) break;
    total += static_cast<uint32_t>(got);
    m_position += static_cast<uint64_t>(got);
  }
  return total;
}

void CFile::Write(const void* buffer, uint32_t count) {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  const char* next = static_cast<const char*>(buffer);
  uint32_t total = 0;
  while (total < count) {
    const ssize_t put = write(m_fd, next + total, count - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int transferError = errno;
      Throw(TransferCause(m_fd, transferError), transferError);
    }
    if (put == 0) Throw(CFileException::diskFull, ENOSPC);
    total += static_cast<uint32_t>(put);
    m_position += static_cast<uint64_t>(put);
  }
}

uint64_t CFile::Seek(int64_t offset) {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  if (offset < 0) Throw(CFileException::badSeek, EINVAL);
  const off_t at = lseek(m_fd, static_cast<off_t>(offset), SEEK_SET);
  if (at < 0) {
    const int seekError = errno;
    Throw(SeekCause(seekError), seekError);
  }
  m_position = static_cast<uint64_t>(at);
  return m_position;
}

uint64_t CFile::SeekToEnd() {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  const off_t at = lseek(m_fd, 0, SEEK_END);
  if (at < 0) {
    const int seekError = errno;
    Throw(SeekCause(seekError), seekError);
  }
  m_position = static_cast<uint64_t>(at);
  return m_position;
}

void CFile::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  m_fd = -1;
  // The descriptor is gone even when close reports a failure (EINTR included
  // on Linux), so there is nothing to retry; the failure is still the user's
  // to hear about, since it can mean lost data.
  if (close(fd) != 0) ThrowOsError(errno);
}

void CFile::Abort() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}

bool CFile::IsOpen() const { return m_fd >= 0; }

CString CFile::FullPathFor(const char* path) {
  return path == nullptr || path[0] == '\0' ? CString() : ::FullPathOf(path);
}

bool CFile::IdentityOf(const char* path, Identity* identity) {
  if (path == nullptr || path[0] == '\0') return false;
  struct stat info;
  if (stat(FullPathOf(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (identity) *identity = IdentityFrom(info);
  return true;
}

bool CFile::NamesIn(const char* folder, std::vector<CString>* names) {
  if (folder == nullptr || folder[0] == '\0') return false;
  DIR* listing = opendir(FullPathOf(folder).c_str());
  if (!listing) return false;
  std::vector<CString> found;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (!entry) break;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    found.emplace_back(name);
  }
  const bool complete = errno == 0;
  closedir(listing);
  if (!complete) return false;
  if (names) *names = std::move(found);
  return true;
}

CFile::Identity CFile::FileIdentity() const {
  if (m_fd < 0) return Identity();
  struct stat info;
  if (fstat(m_fd, &info) != 0) ThrowOsError(errno);
  return IdentityFrom(info);
}

void CFile::SetLength(uint64_t length) {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  if (length > static_cast<uint64_t>(INT64_MAX)) ThrowOsError(EFBIG);
  int cut;
  do {
    cut = ftruncate(m_fd, static_cast<off_t>(length));
  } while (cut != 0 && errno == EINTR);
  if (cut != 0) {
    const int truncateError = errno;
    // The length is in range, so EINVAL is Linux refusing a handle opened for
    // reading, which Windows refuses as access denied.
    Throw(
        truncateError == EINVAL ? CFileException::accessDenied : TransferCause(m_fd, truncateError),
        truncateError);
  }
}

uint64_t CFile::GetLength() const {
  if (m_fd < 0) Throw(CFileException::invalidFile, EBADF);
  struct stat info;
  if (fstat(m_fd, &info) != 0) ThrowOsError(errno);
  return static_cast<uint64_t>(info.st_size);
}
