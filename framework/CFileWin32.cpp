// The Win32 backend, the product's own. Sharing, negative seeks and opening a
// folder are refused by the system itself; this layer maps its errors and
// keeps devices and read-only files out of an open.
#include <windows.h>

#include <string>
#include <utility>

#include "CFile.h"

namespace {

struct ErrorCause {
  DWORD error;
  CFileException::Cause cause;
};

constexpr ErrorCause kErrorCauses[] = {
    {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},           // 2
    {ERROR_PATH_NOT_FOUND, CFileException::badPath},                // 3
    {ERROR_INVALID_DRIVE, CFileException::badPath},                 // 15
    {ERROR_BAD_NETPATH, CFileException::badPath},                   // 53
    {ERROR_INVALID_NAME, CFileException::badPath},                  // 123
    {ERROR_BAD_PATHNAME, CFileException::badPath},                  // 161
    {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},          // 206
    {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},  // 4
    {ERROR_ACCESS_DENIED, CFileException::accessDenied},            // 5
    {ERROR_WRITE_PROTECT, CFileException::accessDenied},            // 19
    {ERROR_INVALID_HANDLE, CFileException::invalidFile},            // 6
    {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},    // 16
    {ERROR_CANNOT_MAKE, CFileException::directoryFull},             // 82
    {ERROR_SEEK, CFileException::badSeek},                          // 25
    {ERROR_NEGATIVE_SEEK, CFileException::badSeek},                 // 131
    {ERROR_NOT_READY, CFileException::hardIO},                      // 21
    {ERROR_CRC, CFileException::hardIO},                            // 23
    {ERROR_WRITE_FAULT, CFileException::hardIO},                    // 29
    {ERROR_READ_FAULT, CFileException::hardIO},                     // 30
    {ERROR_GEN_FAILURE, CFileException::hardIO},                    // 31
    {ERROR_IO_DEVICE, CFileException::hardIO},                      // 1117
    {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},    // 32
    {ERROR_LOCK_VIOLATION, CFileException::lockViolation},          // 33
    {ERROR_HANDLE_EOF, CFileException::endOfFile},                  // 38
    {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},             // 39
    {ERROR_DISK_FULL, CFileException::diskFull},                    // 112
};

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

// The wide call has no MAX_PATH limit; it is only asked to name a path too
// long for the ANSI one, so that the message can still give the full path.
CString WideFullPathOf(const char* path) {
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring widePath(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, &widePath[0], wideLength);
  const DWORD needed = GetFullPathNameW(widePath.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring wideFull(needed, L'\0');
  const DWORD length = GetFullPathNameW(widePath.c_str(), needed, &wideFull[0], nullptr);
  if (length == 0 || length >= needed) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, wideFull.c_str(), static_cast<int>(length),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  CString full(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wideFull.c_str(), static_cast<int>(length), &full[0], size,
                      nullptr, nullptr);
  return full;
}

// The path as GetFullPathNameA makes it; on failure the best name there is
// for the message, and the error in *error.
CString FullPathOf(const char* path, DWORD* error) {
  CString full(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0) {
      *error = GetLastError();
      CString wideFull = WideFullPathOf(path);
      return wideFull.empty() ? CString(path) : wideFull;
    }
    // Too small a buffer gets the size it needs, zero included; a fit gets the length.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

CFileException::Cause FileCauseFromOsError(long osError) {
  for (const ErrorCause& entry : kErrorCauses) {
    if (static_cast<long>(entry.error) == osError) return entry.cause;
  }
  return CFileException::genericException;
}

bool CFile::Open(const char* path, unsigned flags, CFileException* error) {
  Abort();
  m_position = 0;
  m_fullPath.clear();

  CString fullPath;
  auto fail = [&](CFileException::Cause cause, DWORD osError) {
    if (error) *error = CFileException(cause, static_cast<long>(osError), fullPath);
    return false;
  };

  if (!path || !path[0]) return fail(CFileException::badPath, ERROR_PATH_NOT_FOUND);

  // The full path names the file in every message, so it is wanted even when
  // it is too long to open.
  DWORD fullPathError = 0;
  fullPath = FullPathOf(path, &fullPathError);
  if (fullPathError != 0) {
    return fail(FileCauseFromOsError(static_cast<long>(fullPathError)), fullPathError);
  }

  if (ExceedsMaxPath(path, fullPath)) {
    return fail(CFileException::badPath, ERROR_FILENAME_EXCED_RANGE);
  }

  const bool writing = (flags & modeWrite) != 0;
  // Windows refuses to write a read-only file itself; Wine run as root does
  // not, since root passes its permission check, and would truncate it.
  if (writing) {
    const DWORD attributes = GetFileAttributesA(fullPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return fail(CFileException::accessDenied, ERROR_ACCESS_DENIED);
    }
  }

  // Share mode 0: every open is exclusive.
  const HANDLE handle = CreateFileA(fullPath.c_str(), writing ? GENERIC_WRITE : GENERIC_READ, 0,
                                    nullptr, (flags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD openError = GetLastError();
    return fail(FileCauseFromOsError(static_cast<long>(openError)), openError);
  }
  // Device names (NUL, COM1, also as NUL.txt in any folder), pipes and
  // consoles open like files, but what is written to them is lost. Only a
  // disk file is kept; CREATE_ALWAYS truncates nothing else, so the refused
  // open has changed nothing.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return fail(CFileException::accessDenied, ERROR_ACCESS_DENIED);
  }

  m_handle = handle;
  m_fullPath = std::move(fullPath);
  return true;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  DWORD got = 0;
  if (!ReadFile(AsHandle(m_handle), buffer, count, &got, nullptr)) ThrowOsError(GetLastError());
  m_position += got;
  return got;
}

void CFile::Write(const void* buffer, uint32_t count) {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  DWORD put = 0;
  if (!WriteFile(AsHandle(m_handle), buffer, count, &put, nullptr)) ThrowOsError(GetLastError());
  m_position += put;
  // A synchronous write to a disk file that stops short has run out of room.
  if (put < count) Throw(CFileException::diskFull, ERROR_DISK_FULL);
}

uint64_t CFile::Seek(int64_t offset) {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  // A negative offset is refused by the system with ERROR_NEGATIVE_SEEK.
  if (!SetFilePointerEx(AsHandle(m_handle), distance, &at, FILE_BEGIN)) {
    ThrowOsError(GetLastError());
  }
  m_position = static_cast<uint64_t>(at.QuadPart);
  return m_position;
}

uint64_t CFile::SeekToEnd() {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  LARGE_INTEGER distance;
  distance.QuadPart = 0;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(AsHandle(m_handle), distance, &at, FILE_END)) {
    ThrowOsError(GetLastError());
  }
  m_position = static_cast<uint64_t>(at.QuadPart);
  return m_position;
}

void CFile::Close() {
  if (!m_handle) return;
  const HANDLE handle = AsHandle(m_handle);
  m_handle = nullptr;
  // A failed close can mean written data was lost, so it is reported.
  if (!CloseHandle(handle)) ThrowOsError(GetLastError());
}

void CFile::Abort() {
  if (!m_handle) return;
  CloseHandle(AsHandle(m_handle));
  m_handle = nullptr;
}

bool CFile::IsOpen() const { return m_handle != nullptr; }
