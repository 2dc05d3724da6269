// The Win32 backend, the product's own. Sharing, negative seeks and opening a
// folder are refused by the system itself; this layer maps its errors and
// keeps devices and read-only files out of an open. It speaks the wide API
// only: UTF-8 paths become UTF-16 in WideText, so no name is lost to the
// ANSI code page.
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "CFile.h"
#include "WideText.h"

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

// The folder EnterFolderOf entered for this class itself, because Windows
// without the long-path setting takes no current folder that long; relative
// names are resolved against it. Empty while the system's own current folder
// decides. Full, ending in a separator. Like the current directory it
// stands for, it is the process's, and only the window thread changes it.
std::wstring& EnteredFolder() {
  static std::wstring folder;
  return folder;
}

// Neither absolute nor relative to a drive ("C:name") or to its root ("\name").
bool IsPlainRelative(const std::wstring& path) {
  if (path.empty() || path[0] == L'\\' || path[0] == L'/') return false;
  return path.size() < 2 || path[1] != L':';
}

// The path as GetFullPathNameW makes it, a relative one taken from the
// entered folder if there is one; empty on failure, with the error in *error.
std::wstring FullPathOf(const std::wstring& path, DWORD* error) {
  std::wstring from = path;
  if (IsPlainRelative(path)) {
    const std::wstring& entered = EnteredFolder();
    if (!entered.empty()) from = entered + path;
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(from.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0) {
      *error = GetLastError();
      return {};
    }
    // Too small a buffer gets the size it needs, zero included; a fit gets the length.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

bool IsDriveRooted(const std::wstring& full) {
  return full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
}

// The system's own forms, \\?\ and \\.\, which are passed on as they are.
bool IsSystemForm(const std::wstring& full) {
  return full.size() >= 4 && full.compare(0, 2, L"\\\\") == 0 &&
         (full[2] == L'?' || full[2] == L'.') && full[3] == L'\\';
}

bool IsUnc(const std::wstring& full) {
  return full.size() > 2 && full.compare(0, 2, L"\\\\") == 0 && !IsSystemForm(full);
}

// Length of the root of a full path, "C:\" or "\\server\share\"; 0 for any other form.
size_t RootLength(const std::wstring& full) {
  if (IsDriveRooted(full)) return 3;
  if (!IsUnc(full)) return 0;
  const size_t server = full.find(L'\\', 2);
  const size_t share = server == std::wstring::npos ? server : full.find(L'\\', server + 1);
  return share == std::wstring::npos ? full.size() : share + 1;
}

// Characters no Windows file system takes in a name. The system refuses most
// of them itself, but not ':': NTFS would write the part after it as a stream
// of a file named by the part before, and Wine a file no Windows program can
// name; and the \\?\ form leaves the check to the file system alone. Only the
// name is judged, the part an open can make: the folders above exist or the
// open fails, and Wine shows Unix folders such as dosdevices\c: as they are.
bool HasInvalidNameCharacter(const std::wstring& full) {
  const size_t root = RootLength(full);
  if (root == 0) return false;  // the system's own forms are taken as they come
  const size_t separator = full.find_last_of(L'\\');
  const size_t name = separator == std::wstring::npos || separator < root ? root : separator + 1;
  for (size_t at = name; at < full.size(); ++at) {
    const wchar_t c = full[at];
    if (c < 32 || std::wcschr(L"<>:\"|?*", c) != nullptr) return true;
  }
  return false;
}

// What the file calls are given: the full path while every Windows takes it,
// else its \\?\ form, which lifts MAX_PATH without the system's long-path
// setting. Only then: the prefix also turns off the system's name handling
// (NUL.txt would become a real file), which the full path has been through.
std::wstring SystemFormOf(const std::wstring& full) {
  if (full.size() < MAX_PATH) return full;
  if (IsDriveRooted(full)) return L"\\\\?\\" + full;
  if (IsUnc(full)) return L"\\\\?\\UNC\\" + full.substr(2);
  return full;
}

bool IsFolder(const std::wstring& full) {
  std::wstring folder = full;
  // A folder's attributes are asked without its last separator, a root's with it.
  if (folder.size() > RootLength(folder) && folder.back() == L'\\') folder.pop_back();
  const DWORD attributes = GetFileAttributesW(SystemFormOf(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path as the file calls are given it (see SystemFormOf), and its full
// path as the user knows it, which names the file in every message and so is
// wanted even when the path names no file; none, or the cause and the system
// error when it names none.
CFileException::Cause ResolvePath(const char* path, std::wstring& systemPath, CString& fullPath,
                                  DWORD* osError, std::wstring* wideFullPath = nullptr) {
  if (!path || !path[0]) {
    *osError = ERROR_PATH_NOT_FOUND;
    return CFileException::badPath;
  }
  const std::wstring widePath = Wide(path);
  DWORD fullPathError = 0;
  const std::wstring wideFull = FullPathOf(widePath, &fullPathError);
  if (fullPathError != 0) {
    fullPath = path;  // the best name there is
    *osError = fullPathError;
    return FileCauseFromOsError(static_cast<long>(fullPathError));
  }
  fullPath = Utf8(wideFull);

  // A path that is not UTF-8 came through Wide() with U+FFFD in it, so it
  // would name another file than the one meant; so would a name Windows
  // takes apart or passes on unchecked.
  if (Utf8(widePath) != path || HasInvalidNameCharacter(wideFull)) {
    *osError = ERROR_INVALID_NAME;
    return CFileException::badPath;
  }
  systemPath = SystemFormOf(wideFull);
  if (wideFullPath) *wideFullPath = wideFull;
  return CFileException::none;
}

CFile::Identity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information) {
  CFile::Identity identity;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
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

  std::wstring systemPath;
  DWORD pathError = 0;
  const CFileException::Cause pathCause = ResolvePath(path, systemPath, fullPath, &pathError);
  if (pathCause != CFileException::none) return fail(pathCause, pathError);

  const bool writing = (flags & modeWrite) != 0;
  // Windows refuses to write a read-only file itself; Wine run as root does
  // not, since root passes its permission check, and would truncate it.
  if (writing) {
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return fail(CFileException::accessDenied, ERROR_ACCESS_DENIED);
    }
  }

  // Share mode 0 unless others may read; only a reader of a live file lets
  // anyone write, rename or delete it.
  DWORD share = 0;
  if (flags & shareDenyWrite) share = FILE_SHARE_READ;
  if (!writing && (flags & shareDenyNone))
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD disposition = OPEN_EXISTING;
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  const HANDLE handle = CreateFileW(systemPath.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                    share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool CFile::OpenReadBack(const CFile& writer, CFileException* error) {
  Abort();
  m_position = 0;
  m_fullPath.clear();
  auto fail = [&](CFileException::Cause cause, DWORD osError) {
    if (error) *error = CFileException(cause, static_cast<long>(osError), writer.m_fullPath);
    return false;
  };
  if (!writer.m_handle) return fail(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  std::wstring systemPath;
  CString fullPath;
  DWORD pathError = 0;
  const CFileException::Cause pathCause =
      ResolvePath(writer.m_fullPath.c_str(), systemPath, fullPath, &pathError);
  if (pathCause != CFileException::none) return fail(pathCause, pathError);
  // Sharing writing admits this reader beside the writer, whose share mode
  // (reading only) keeps every other writer out.
  const HANDLE handle =
      CreateFileW(systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD openError = GetLastError();
    return fail(FileCauseFromOsError(static_cast<long>(openError)), openError);
  }
  m_handle = handle;
  m_fullPath = std::move(fullPath);
  bool same = false;
  try {
    same = GetFileType(handle) == FILE_TYPE_DISK && FileIdentity() == writer.FileIdentity();
  } catch (const CFileException&) {
    same = false;  // either handle unreadable: not known to be the writer's file
  }
  if (!same) {
    Abort();
    m_fullPath.clear();
    return fail(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND);
  }
  return true;
}

bool CFile::Rename(const char* from, const char* to, CFileException* error) {
  std::wstring fromSystem, toSystem;
  CString fromFull, toFull;
  DWORD osError = 0;
  CFileException::Cause cause = ResolvePath(from, fromSystem, fromFull, &osError);
  if (cause == CFileException::none) cause = ResolvePath(to, toSystem, toFull, &osError);
  if (cause == CFileException::none &&
      !MoveFileExW(fromSystem.c_str(), toSystem.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    osError = GetLastError();
    cause = FileCauseFromOsError(static_cast<long>(osError));
  }
  if (cause == CFileException::none) return true;
  if (error) *error = CFileException(cause, static_cast<long>(osError), toFull);
  return false;
}

bool CFile::Remove(const char* path, CFileException* error) {
  std::wstring systemPath;
  CString fullPath;
  DWORD osError = 0;
  CFileException::Cause cause = ResolvePath(path, systemPath, fullPath, &osError);
  if (cause == CFileException::none && !DeleteFileW(systemPath.c_str())) {
    osError = GetLastError();
    cause = FileCauseFromOsError(static_cast<long>(osError));
  }
  if (cause == CFileException::none) return true;
  if (error) *error = CFileException(cause, static_cast<long>(osError), fullPath);
  return false;
}

bool CFile::EnterFolderOf(const char* fullPath) {
  if (!fullPath) return true;
  const char* separator = nullptr;
  for (const char* c = fullPath; *c; ++c) {
    if (*c == '\\' || *c == '/') separator = c;
  }
  if (!separator) return true;
  DWORD error = 0;
  std::wstring folder =
      FullPathOf(Wide(CString(fullPath, static_cast<size_t>(separator + 1 - fullPath))), &error);
  if (error != 0) return false;
  if (folder.back() != L'\\') folder.push_back(L'\\');

  const bool entered = SetCurrentDirectoryW(folder.c_str()) != FALSE;
  if (entered && folder.size() < MAX_PATH - 1) {
    EnteredFolder().clear();
    return true;
  }
  // A long folder is kept even when this system took it, so that relative
  // names land the same way whether or not Windows has the long-path setting.
  if (!entered && !IsFolder(folder)) return false;
  EnteredFolder() = std::move(folder);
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

CString CFile::FullPathFor(const char* path) {
  if (path == nullptr || path[0] == '\0') return CString();
  DWORD error = 0;
  const std::wstring full = ::FullPathOf(Wide(path), &error);
  return error != 0 || full.empty() ? CString(path) : Utf8(full);
}

bool CFile::IdentityOf(const char* path, Identity* identity) {
  std::wstring systemPath;
  CString fullPath;
  DWORD osError = 0;
  if (ResolvePath(path, systemPath, fullPath, &osError) != CFileException::none) return false;
  // Asking for the attributes alone, sharing everything, collides with no
  // other open, not even one that shares nothing. Without backup semantics a
  // folder does not open at all.
  const HANDLE handle = CreateFileW(systemPath.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool found = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(handle, &information) &&
                     !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  if (found && identity) *identity = IdentityFrom(information);
  return found;
}

bool CFile::NamesIn(const char* folder, std::vector<CString>* names) {
  std::wstring systemPath;
  CString fullPath;
  DWORD osError = 0;
  std::wstring wideFull;
  if (ResolvePath(folder, systemPath, fullPath, &osError, &wideFull) != CFileException::none) {
    return false;
  }
  // The pattern, not the folder, is what must fit the system's limit.
  std::wstring pattern = wideFull;
  if (pattern.back() != L'\\') pattern.push_back(L'\\');
  pattern.push_back(L'*');

  std::vector<CString> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(SystemFormOf(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // Only a drive's root can hold nothing at all, not even "." and "..".
    if (GetLastError() != ERROR_FILE_NOT_FOUND || !IsFolder(wideFull)) return false;
  } else {
    do {
      const wchar_t* name = entry.cFileName;
      if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) continue;
      found.push_back(Utf8(name));
    } while (FindNextFileW(search, &entry));
    const DWORD searchError = GetLastError();
    FindClose(search);
    if (searchError != ERROR_NO_MORE_FILES) return false;
  }
  if (names) *names = std::move(found);
  return true;
}

CFile::Identity CFile::FileIdentity() const {
  if (!m_handle) return Identity();
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(AsHandle(m_handle), &information)) ThrowOsError(GetLastError());
  return IdentityFrom(information);
}

void CFile::SetLength(uint64_t length) {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  // Sets the end without moving the file pointer, which m_position mirrors.
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(AsHandle(m_handle), FileEndOfFileInfo, &end, sizeof end)) {
    const DWORD setError = GetLastError();
    // Windows refuses a handle opened for reading as access denied; Wine
    // passes on Linux's refusal, an invalid parameter, for a length in range.
    if (setError == ERROR_INVALID_PARAMETER && end.EndOfFile.QuadPart >= 0) {
      Throw(CFileException::accessDenied, static_cast<long>(setError));
    }
    ThrowOsError(setError);
  }
}

uint64_t CFile::GetLength() const {
  if (!m_handle) Throw(CFileException::invalidFile, ERROR_INVALID_HANDLE);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(m_handle), &size)) ThrowOsError(GetLastError());
  return static_cast<uint64_t>(size.QuadPart);
}
