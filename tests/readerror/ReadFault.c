/* A disk with a bad spot, for the read-error tests. Loaded ahead of the C
 * library (linked into a native test, or through LD_PRELOAD into Wine, whose
 * ReadFile reads the Unix file with read()), it makes reads of any regular
 * file whose name ends in ".bad<N>" fail with EIO from byte N on. A read that
 * starts before N and reaches past it stops short at N, as the kernel hands
 * over what it read before a failing sector; the next read then fails.
 *
 * A failing read leaves the caller's buffer undefined; this one fills it with
 * 0x7F bytes, so that nothing can count on what it held before.
 *
 * The fault goes with the name: a file renamed away reads normally, which is
 * how a test reads its bytes back. Every other file reads as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static const char kMark[] = ".bad";

/* N of a name ending in ".bad<N>", or -1. */
static off_t FaultOfName(const char* name) {
  const char* mark = NULL;
  for (const char* next = strstr(name, kMark); next; next = strstr(next + 1, kMark)) mark = next;
  if (!mark) return -1;
  const char* digits = mark + sizeof kMark - 1;
  if (*digits < '0' || *digits > '9') return -1;
  char* end = NULL;
  errno = 0;
  const unsigned long long at = strtoull(digits, &end, 10);
  if (errno != 0 || *end != '\0' || at > (unsigned long long)INT64_MAX) return -1;
  return (off_t)at;
}

/* Where reads of fd start failing, or -1 when they never do. */
static off_t FaultOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  char link[32];
  char path[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, PATH_MAX);
  if (length <= 0) return -1;
  path[length] = '\0';
  const char* slash = strrchr(path, '/');
  return FaultOfName(slash ? slash + 1 : path);
}

/* How many of count bytes at offset (-1: the file's own offset) may be read;
 * -1 with errno EIO when none may. errno is kept otherwise. */
static ssize_t Allowed(int fd, off_t offset, size_t count) {
  const int savedErrno = errno;
  const off_t fault = FaultOf(fd);
  if (fault >= 0 && offset < 0) offset = lseek(fd, 0, SEEK_CUR);
  errno = savedErrno;
  if (count > SSIZE_MAX) count = SSIZE_MAX;
  if (fault < 0 || offset < 0) return (ssize_t)count;
  if (offset >= fault) {
    errno = EIO;
    return -1;
  }
  if ((uint64_t)count > (uint64_t)(fault - offset)) return (ssize_t)(fault - offset);
  return (ssize_t)count;
}

/* The C library's own functions, looked up on first use. */
typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef ssize_t (*ReadChkFn)(int, void*, size_t, size_t);
typedef ssize_t (*PreadFn)(int, void*, size_t, off_t);
typedef ssize_t (*ReadvFn)(int, const struct iovec*, int);
typedef ssize_t (*PreadvFn)(int, const struct iovec*, int, off_t);

static void* Next(void** cache, const char* name) {
  void* function = __atomic_load_n(cache, __ATOMIC_ACQUIRE);
  if (!function) {
    function = dlsym(RTLD_NEXT, name);
    __atomic_store_n(cache, function, __ATOMIC_RELEASE);
  }
  return function;
}

#define NEXT(type, name)          \
  static void* name##Next = NULL; \
  const type next = (type)Next(&name##Next, #name)

/* A failed read: the buffer scribbled over, -1 with errno kept (EIO). */
static ssize_t Failed(void* buffer, size_t count) {
  memset(buffer, 0x7F, count);
  return -1;
}

static ssize_t FailedVector(const struct iovec* vector, int count) {
  for (int i = 0; i < count; ++i) memset(vector[i].iov_base, 0x7F, vector[i].iov_len);
  return -1;
}

ssize_t read(int fd, void* buffer, size_t count) {
  NEXT(ReadFn, read);
  const ssize_t allowed = Allowed(fd, -1, count);
  return allowed < 0 ? Failed(buffer, count) : next(fd, buffer, (size_t)allowed);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
  NEXT(ReadChkFn, __read_chk);
  const ssize_t allowed = Allowed(fd, -1, count);
  return allowed < 0 ? Failed(buffer, count < size ? count : size)
                     : next(fd, buffer, (size_t)allowed, size);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  NEXT(PreadFn, pread);
  const ssize_t allowed = Allowed(fd, offset, count);
  return allowed < 0 ? Failed(buffer, count) : next(fd, buffer, (size_t)allowed, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  NEXT(PreadFn, pread64);
  const ssize_t allowed = Allowed(fd, offset, count);
  return allowed < 0 ? Failed(buffer, count) : next(fd, buffer, (size_t)allowed, offset);
}

/* The vector cut down to the first allowed bytes, in trimmed (which holds
 * IOV_MAX entries); returns its length. */
static int Trim(const struct iovec* vector, int count, size_t allowed, struct iovec* trimmed) {
  int used = 0;
  for (int i = 0; i < count && i < IOV_MAX && allowed > 0; ++i) {
    trimmed[used] = vector[i];
    if (trimmed[used].iov_len > allowed) trimmed[used].iov_len = allowed;
    allowed -= trimmed[used].iov_len;
    ++used;
  }
  return used;
}

static size_t TotalOf(const struct iovec* vector, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    total = vector[i].iov_len > SSIZE_MAX - total ? SSIZE_MAX : total + vector[i].iov_len;
  }
  return total;
}

ssize_t readv(int fd, const struct iovec* vector, int count) {
  NEXT(ReadvFn, readv);
  const size_t total = TotalOf(vector, count);
  const ssize_t allowed = Allowed(fd, -1, total);
  if (allowed < 0) return FailedVector(vector, count);
  if ((size_t)allowed == total) return next(fd, vector, count);
  struct iovec trimmed[IOV_MAX];
  return next(fd, trimmed, Trim(vector, count, (size_t)allowed, trimmed));
}

ssize_t preadv(int fd, const struct iovec* vector, int count, off_t offset) {
  NEXT(PreadvFn, preadv);
  const size_t total = TotalOf(vector, count);
  const ssize_t allowed = Allowed(fd, offset, total);
  if (allowed < 0) return FailedVector(vector, count);
  if ((size_t)allowed == total) return next(fd, vector, count, offset);
  struct iovec trimmed[IOV_MAX];
  return next(fd, trimmed, Trim(vector, count, (size_t)allowed, trimmed), offset);
}
