// Test helpers: a temporary folder per test, small fixture files, big sparse
// files, and a file held open the way another program would hold it.
#pragma once

#include <cstdint>
#include <string>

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

// A folder on a small file system that fills up quickly, from the
// PLANKVIEW_FULL_DIR environment variable (a POSIX path; under Wine it is
// reached through drive Z:). Empty when none was set up.
std::string SmallFileSystemDir();
