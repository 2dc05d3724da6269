#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include "WideText.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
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

#ifdef _WIN32
// The path for the system's wide calls: the UTF-8 made UTF-16 (a narrow path
// is read in the ANSI code page), in its \\?\ form when it is too long for
// Windows without the long-path setting, or always with longForm (for a walk
// through a tree that may hold long paths). MinGW's C library and
// std::filesystem are kept off these paths: their folder walk lists the
// current folder in place of a long one.
std::wstring SystemPath(const std::string& path, bool longForm = false) {
  const std::wstring wide = Wide(path);
  if (!longForm && wide.size() < MAX_PATH) return wide;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0) return wide;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return wide;
  return L"\\\\?\\" + full;
}

// Calls found for each entry of a folder but "." and "..".
template <typename Found>
bool ForEachEntry(const std::wstring& folder, Found found) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") found(name, entry.dwFileAttributes);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}

void RemoveTree(const std::wstring& folder) {
  ForEachEntry(folder, [&](const std::wstring& name, DWORD attributes) {
    const std::wstring path = folder + L"\\" + name;
    // Read-only files are the tests' own too.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      RemoveTree(path);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  });
  RemoveDirectoryW(folder.c_str());
}
#endif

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
  std::string base = fs::temp_directory_path().u8string();
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  // Process id, a counter and the clock keep parallel test runs apart.
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + PathSeparator() + "plankview-" +
                                  std::to_string(ProcessId()) + "-" + std::to_string(counter++) +
                                  "-" +
                                  std::to_string(static_cast<unsigned long long>(ticks) % 100000);
#ifdef _WIN32
    const bool made = CreateDirectoryW(SystemPath(candidate, true).c_str(), nullptr) != FALSE;
#else
    std::error_code error;
    const bool made = fs::create_directory(candidate, error);
#endif
    if (made) {
      m_path = candidate;
      return;
    }
  }
  FixtureFailed("cannot make a temporary folder under", base);
}

TempDir::~TempDir() {
#ifdef _WIN32
  RemoveTree(SystemPath(m_path, true));
#else
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
#endif
}

std::string TempDir::File(const std::string& name) const { return m_path + PathSeparator() + name; }

const char* PathSeparator() {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

#ifdef _WIN32

void MakeFolders(const std::string& path) {
  // Each folder on the way down, from the first below the root.
  for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    CreateDirectoryW(SystemPath(path.substr(0, at), true).c_str(), nullptr);
  }
  // The long form always: a plain one stops 12 characters short of MAX_PATH here.
  CreateDirectoryW(SystemPath(path, true).c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    FixtureFailed("cannot make the folder", path);
  }
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  const bool listed = ForEachEntry(SystemPath(folder, true), [&](const std::wstring& name, DWORD) {
    names.push_back(Utf8(name));
  });
  if (!listed) FixtureFailed("cannot list", folder);
  std::sort(names.begin(), names.end());
  return names;
}

// Shared as the C library shares its files, so that the helpers see what any
// other program would.
void WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FixtureFailed("cannot write", path);
  DWORD put = 0;
  const bool written =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  if (!CloseHandle(file) || !written) FixtureFailed("cannot write", path);
}

std::string ReadBytes(const std::string& path) {
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char piece[65536];
  DWORD got = 0;
  // A failing read ends the bytes there, as a stream's would.
  while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
  CloseHandle(file);
  return bytes;
}

// A file or folder on disk: a device name such as COM2.txt, which the
// system's attribute and search calls answer for in any folder, is not one.
bool FileExists(const std::string& path) {
  const HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return onDisk;
}

uint64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    FixtureFailed("cannot get the size of", path);
  }
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void MakeSizedFile(const std::string& path, uint64_t size) {
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
    : m_handle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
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
      m_handle(CreateNamedPipeW(Wide(m_name).c_str(), PIPE_ACCESS_DUPLEX,
                                PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr)) {
  if (m_handle == INVALID_HANDLE_VALUE) FixtureFailed("cannot make the pipe", m_name);
}

OwnPipe::~OwnPipe() { CloseHandle(m_handle); }

#else

void MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) FixtureFailed("cannot make the folder", path);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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

namespace {

std::string FolderNamedBy(const char* variable) {
  const char* dir = std::getenv(variable);
  if (!dir || !dir[0]) return {};
  return PathAsOpened(dir);
}

}  // namespace

std::string SmallFileSystemDir() { return FolderNamedBy("PLANKVIEW_FULL_DIR"); }

std::string LargerSmallFileSystemDir() { return FolderNamedBy("PLANKVIEW_FULL_LARGE_DIR"); }
