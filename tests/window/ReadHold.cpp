#include "ReadHold.h"

#include <atomic>

#include "WideText.h"

namespace {

// Longer than any test waits for a held job, shorter than ctest's limit.
constexpr auto kLongestHold = std::chrono::seconds(90);

using ReadFileFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using CreateFileFn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                     HANDLE);
using WaitFn = DWORD(WINAPI*)(HANDLE, DWORD);

// The system's own functions, which the stand-ins call on to.
template <class Fn>
Fn SystemFunction(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name)));
}
const ReadFileFn g_readFile = SystemFunction<ReadFileFn>("ReadFile");
const CreateFileFn g_createFile = SystemFunction<CreateFileFn>("CreateFileW");
const WaitFn g_wait = SystemFunction<WaitFn>("WaitForSingleObject");

std::atomic<ReadHold*> g_readHold{nullptr};
std::atomic<OpenHold*> g_openHold{nullptr};
std::atomic<int> g_inside{0};  // stand-in calls that may still reach a hold

// The line count's worker, the one thread of the program's below normal.
bool OnLineCountThread() {
  return ::GetThreadPriority(::GetCurrentThread()) == THREAD_PRIORITY_BELOW_NORMAL;
}

// Until the last stand-in call that may reach it has left.
void AwaitNoneInside() {
  while (g_inside != 0) ::Sleep(1);
}

// A path as the file calls may be given it, without the \\?\ that lifts the length limit.
std::wstring WithoutLongPrefix(const std::wstring& path) {
  // Tested first, since the shorter prefix matches it too: \\?\UNC\server\a.txt becomes
  // \\server\a.txt, and \\?\C:\a.txt becomes C:\a.txt.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[32768] = {};
  const DWORD length = ::GetFullPathNameW(path.c_str(), 32768, full, nullptr);
  // Zero means failure, and a length of 32768 or more means the buffer was too small; either way
  // the path is used as given.
  return length == 0 || length >= 32768 ? path : std::wstring(full, length);
}

}  // namespace

DWORD WINAPI CallHold::WaitGivingWay(HANDLE handle, DWORD milliseconds) {
  // Counted before the pointers are loaded, so a destructor that has cleared its pointer still
  // sees any call that got hold of it earlier.
  ++g_inside;
  if (milliseconds == INFINITE) {
    if (CallHold* hold = g_readHold.load()) hold->GiveWayTo(handle);
    if (CallHold* hold = g_openHold.load()) hold->GiveWayTo(handle);
  }
  // Left before the real wait, which may never end and would keep a destructor in AwaitNoneInside.
  --g_inside;
  return g_wait(handle, milliseconds);
}

// The constructing thread is taken as the window's: its own calls are not held, and only its waits
// make a hold give way.
CallHold::CallHold() : m_windowThread(::GetCurrentThreadId()) {}

bool CallHold::AwaitHeld(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return m_held; });
}

void CallHold::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With nothing held this does nothing, so a release can't be saved up for a later hold.
    if (!m_held) return;
    m_held = false;
    ++m_releases;
  }
  m_changed.notify_all();
}

bool CallHold::GaveUp() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_gaveUp;
}

void CallHold::HoldHere(std::unique_lock<std::mutex>& lock) {
  m_held = true;
  // Waits for a release number, not for m_held to clear, as a new hold may set that again before
  // this thread wakes. With m_releases at 2, it goes on at 3.
  const uint64_t release = m_releases + 1;
  m_changed.notify_all();
  if (!m_changed.wait_for(lock, kLongestHold, [&] { return m_closing || m_releases >= release; })) {
    // Neither released nor closed in time: the state is left as Release would leave it, and GaveUp
    // reports it.
    m_gaveUp = true;
    m_held = false;
    ++m_releases;
  }
}

void CallHold::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  m_changed.notify_all();
}

void CallHold::GiveWayTo(HANDLE handle) {
  if (::GetCurrentThreadId() != m_windowThread) return;
  const DWORD thread = ::GetThreadId(handle);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The window's thread waits for the thread that calls: a hold now, or
    // one to come, would stop both for good.
    if (thread == 0 || thread != m_caller) return;
    // Disarmed before the release, or the freed thread could be held again at once. The lock ends
    // before Release, which takes the same mutex.
    Disarm();
  }
  Release();
}

ReadHold::ReadHold(const std::string& path, Whose whose)
    : m_whose(whose),
      m_read("ReadFile", reinterpret_cast<void*>(&HeldReadFile), "kernel32.dll"),
      m_wait("WaitForSingleObject", reinterpret_cast<void*>(&WaitGivingWay), "kernel32.dll") {
  HANDLE file =
      ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // Kept to recognise the file by volume and index, whatever path or handle a read uses.
    m_known = ::GetFileInformationByHandle(file, &m_identity) != FALSE;
    ::CloseHandle(file);
  }
  g_readHold = this;
}

ReadHold::~ReadHold() {
  // Close frees a held thread, which AwaitNoneInside would otherwise wait for; the pointer is
  // cleared between them so that no new call gets in.
  Close();
  g_readHold = nullptr;
  AwaitNoneInside();
}

bool ReadHold::Patched() const { return m_read.Patched() && m_wait.Patched() && m_known; }

void ReadHold::HoldAt(uint64_t at) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holdAt = at;
}

uint64_t ReadHold::HeldAt() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_heldAt;
}

bool ReadHold::MoveTo(uint64_t next) {
  // Set while the thread is still held, so it can't read past the new offset before the hold is
  // armed.
  HoldAt(next);
  Release();
  return AwaitHeld();
}

uint64_t ReadHold::Reads() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_reads;
}

BOOL WINAPI ReadHold::HeldReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                                   LPOVERLAPPED overlapped) {
  ++g_inside;
  if (ReadHold* hold = g_readHold) hold->BeforeRead(file, count, overlapped);
  --g_inside;
  return g_readFile(file, buffer, count, got, overlapped);
}

bool ReadHold::IsTheFile(HANDLE file) const {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(file, &info) &&
         info.dwVolumeSerialNumber == m_identity.dwVolumeSerialNumber &&
         info.nFileIndexHigh == m_identity.nFileIndexHigh &&
         info.nFileIndexLow == m_identity.nFileIndexLow;
}

void ReadHold::BeforeRead(HANDLE file, DWORD count, LPOVERLAPPED overlapped) {
  if (::GetCurrentThreadId() == m_windowThread || !IsTheFile(file)) return;
  if (OnLineCountThread() != (m_whose == Whose::lineCount)) return;
  uint64_t at = 0;
  if (overlapped != nullptr) {
    at = (uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset;
  } else {
    // Without an OVERLAPPED the read starts at the file pointer, which a move by zero reports and
    // leaves in place.
    LARGE_INTEGER position{};
    ::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
    at = static_cast<uint64_t>(position.QuadPart);
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_reads;
  // Noted even for calls that pass, so GiveWayTo can also cancel a hold still to come.
  m_caller = ::GetCurrentThreadId();
  // Holds the first read that ends beyond m_holdAt. For 100000 with reads of 65536, the one at 0
  // passes and the one at 65536 is held.
  if (m_closing || m_holdAt == kNowhere || at + count <= m_holdAt) return;
  m_holdAt = kNowhere;
  m_heldAt = at;
  HoldHere(lock);
}

// Called with m_mutex already held, so it must not lock it.
void ReadHold::Disarm() { m_holdAt = kNowhere; }

OpenHold::OpenHold(const std::string& path)
    : m_path(FullPath(Wide(path))),
      m_open("CreateFileW", reinterpret_cast<void*>(&HeldCreateFile), "kernel32.dll"),
      m_wait("WaitForSingleObject", reinterpret_cast<void*>(&WaitGivingWay), "kernel32.dll") {
  g_openHold = this;
}

OpenHold::~OpenHold() {
  Close();
  g_openHold = nullptr;
  AwaitNoneInside();
}

bool OpenHold::Patched() const { return m_open.Patched() && m_wait.Patched(); }

HANDLE WINAPI OpenHold::HeldCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                       LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                       DWORD flags, HANDLE model) {
  ++g_inside;
  if (OpenHold* hold = g_openHold) hold->BeforeOpen(name);
  --g_inside;
  return g_createFile(name, access, share, security, disposition, flags, model);
}

void OpenHold::BeforeOpen(LPCWSTR name) {
  if (name == nullptr || ::GetCurrentThreadId() == m_windowThread || OnLineCountThread()) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_caller = ::GetCurrentThreadId();
  if (m_closing || !m_armed) return;
  // Both sides are made full paths and compared without regard to case.
  if (::lstrcmpiW(FullPath(WithoutLongPrefix(name)).c_str(), m_path.c_str()) != 0) return;
  m_armed = false;
  HoldHere(lock);
}

void OpenHold::Disarm() { m_armed = false; }
