#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Helpers report a broken fixture by throwing: GoogleTest fails the test with
// the message instead of letting it run on a file that is not what it expects.
[[noreturn]] void FixtureFailed(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + ": " + path);
}

unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::string base = fs::temp_directory_path().string();
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  // Process id, a counter and the clock keep parallel test runs apart.
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + PathSeparator() + "plankview-" +
                                  std::to_string(ProcessId()) + "-" + std::to_string(counter++) +
                                  "-" +
                                  std::to_string(static_cast<unsigned long long>(ticks) % 100000);
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      m_path = candidate;
      return;
    }
  }
  FixtureFailed("cannot make a temporary folder under", base);
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

std::string TempDir::File(const std::string& name) const { return m_path + PathSeparator() + name; }

const char* PathSeparator() {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) FixtureFailed("cannot write", path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

uint64_t FileSizeOf(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) FixtureFailed("cannot get the size of", path);
  return size;
}

#ifdef _WIN32

void MakeSizedFile(const std::string& path, uint64_t size) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FixtureFailed("cannot create", path);
  // Marking the file sparse keeps NTFS from allocating it; a file system
  // without sparse files refuses, and the file is still made.
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  if (!sized) FixtureFailed("cannot size", path);
}

void WriteBytesAt(const std::string& path, uint64_t offset, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FixtureFailed("cannot open", path);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD put = 0;
  const bool written =
      SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  CloseHandle(file);
  if (!written) FixtureFailed("cannot write into", path);
}

HeldFile::HeldFile(const std::string& path)
    : m_handle(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (m_handle == INVALID_HANDLE_VALUE) m_handle = nullptr;
}

HeldFile::~HeldFile() {
  if (m_handle) CloseHandle(m_handle);
}

bool HeldFile::IsHeld() const { return m_handle != nullptr; }

std::string UniquePipePrefix() {
  static std::atomic<unsigned> counter{0};
  return "\\\\.\\pipe\\plankview-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) +
         "-";
}

OwnPipe::OwnPipe() : OwnPipe(UniquePipePrefix() + "pipe") {}

OwnPipe::OwnPipe(std::string name)
    : m_name(std::move(name)),
      m_handle(CreateNamedPipeA(m_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                4096, 4096, 0, nullptr)) {
  if (m_handle == INVALID_HANDLE_VALUE) FixtureFailed("cannot make the pipe", m_name);
}

OwnPipe::~OwnPipe() { CloseHandle(m_handle); }

#else

void MakeSizedFile(const std::string& path, uint64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) FixtureFailed("cannot create", path);
  const bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  if (!sized) FixtureFailed("cannot size", path);
}

void WriteBytesAt(const std::string& path, uint64_t offset, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) FixtureFailed("cannot open", path);
  const bool written = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!written) FixtureFailed("cannot write into", path);
}

// flock is what the POSIX file backend takes for its exclusive opens, so this
// is how another program's exclusive hold looks to it.
HeldFile::HeldFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    close(m_fd);
    m_fd = -1;
  }
}

HeldFile::~HeldFile() {
  if (m_fd >= 0) close(m_fd);
}

bool HeldFile::IsHeld() const { return m_fd >= 0; }

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0666) != 0) FixtureFailed("cannot make a FIFO", path);
}

FifoWatchdog::FifoWatchdog(std::string path)
    : m_path(std::move(path)), m_thread([this] { Watch(); }) {}

FifoWatchdog::~FifoWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_stop.notify_all();
  m_thread.join();
}

void FifoWatchdog::Watch() {
  using namespace std::chrono_literals;
  std::unique_lock<std::mutex> lock(m_mutex);
  // Long enough that a busy machine never fires it at an open that returns
  // by itself in microseconds.
  if (m_stop.wait_for(lock, 5s, [this] { return m_stopping; })) return;
  std::signal(SIGPIPE, SIG_IGN);
  do {
    m_fired = true;
    // Opening for both reading and writing never blocks, and wakes an open
    // waiting for either end; closing at once lets its read see the end.
    const int fd = open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  } while (!m_stop.wait_for(lock, 200ms, [this] { return m_stopping; }));
}

#endif

std::string PatternBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string PathAsOpened(std::string path) {
#ifdef _WIN32
  // Wine shows the whole POSIX tree as drive Z:.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

std::string SmallFileSystemDir() {
  const char* dir = std::getenv("PLANKVIEW_FULL_DIR");
  if (!dir || !dir[0]) return {};
  return PathAsOpened(dir);
}
