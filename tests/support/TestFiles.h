// Test helpers: a temporary folder per test, small fixture files, big sparse
// files, a file held open the way another program would hold it, FIFOs and
// pipes. Paths are UTF-8 and of any length, on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // The full path of name inside the folder, with the platform's separator.
  std::string File(const std::string& name) const;

 private:
  std::string m_path;
};

// The platform's path separator as a string.
const char* PathSeparator();

// Makes the folder and every missing folder above it.
void MakeFolders(const std::string& path);
// The names in a folder, sorted, as the system spells them.
std::vector<std::string> NamesIn(const std::string& folder);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);  // the whole file; "" if missing
bool FileExists(const std::string& path);
uint64_t FileSizeOf(const std::string& path);

// A file of the given size whose content is all zero bytes, made without
// writing them (sparse where the file system allows).
void MakeSizedFile(const std::string& path, uint64_t size);
// Writes bytes at offset of an existing file, without changing anything else.
void WriteBytesAt(const std::string& path, uint64_t offset, const std::string& bytes);

// Deterministic pseudo-random bytes, zero bytes included.
std::string PatternBytes(size_t count, uint32_t seed);

// Holds a file open with no sharing through the platform's own call (not
// CFile), as another program would, until the object dies.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool IsHeld() const;

 private:
#ifdef _WIN32
  void* m_handle;
#else
  int m_fd;
#endif
};

// A path as this process opens it: under Wine a POSIX path is reached through
// drive Z:, with backslashes. Elsewhere unchanged.
std::string PathAsOpened(std::string path);

// A folder on a small file system that fills up quickly, from the
// PLANKVIEW_FULL_DIR environment variable (a POSIX path; under Wine it is
// reached through drive Z:). Empty when none was set up.
std::string SmallFileSystemDir();
// The same for one of 768 MiB, from PLANKVIEW_FULL_LARGE_DIR: a long split
// takes a moment to fill it.
std::string LargerSmallFileSystemDir();

#ifndef _WIN32
void MakeFifo(const std::string& path);

// While it lives, and once a few seconds have gone by, opens and closes the
// other end of a FIFO again and again, so that an open blocked on the FIFO
// returns and the test goes on to fail instead of hanging. SIGPIPE is ignored
// from then on, so that a write into the FIFO fails instead of killing the run.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::string path);
  ~FifoWatchdog();
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;
  // Whether it had to step in: something was still waiting on the FIFO.
  bool Fired() const { return m_fired; }

 private:
  void Watch();

  std::string m_path;
  std::atomic<bool> m_fired{false};
  std::mutex m_mutex;
  std::condition_variable m_stop;
  bool m_stopping = false;
  std::thread m_thread;
};
#endif

#ifdef _WIN32
// A named pipe of the test's own, waiting for one client, until the object dies.
class OwnPipe {
 public:
  OwnPipe();  // named \\.\pipe\plankview-<process>-<counter>
  explicit OwnPipe(std::string name);
  ~OwnPipe();
  OwnPipe(const OwnPipe&) = delete;
  OwnPipe& operator=(const OwnPipe&) = delete;
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
  void* m_handle;
};

// A pipe name no other test uses, to which a number can be added.
std::string UniquePipePrefix();
#endif
