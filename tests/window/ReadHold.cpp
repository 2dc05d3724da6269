#include "ReadHold.h"

#include <atomic>

#include "WideText.h"

namespace {

// Longer than any test waits for a held job, shorter than ctest's limit.
constexpr auto kLongestHold = std::chrono::seconds(90);

using ReadFileFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using WaitFn = DWORD(WINAPI*)(HANDLE, DWORD);

// The system's own functions, which the stand-ins call on to.
template <class Fn>
Fn SystemFunction(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name)));
}
const ReadFileFn g_readFile = SystemFunction<ReadFileFn>("ReadFile");
const WaitFn g_wait = SystemFunction<WaitFn>("WaitForSingleObject");

std::atomic<ReadHold*> g_hold{nullptr};
std::atomic<int> g_inside{0};  // stand-in calls that may still reach the hold

}  // namespace

ReadHold::ReadHold(const std::string& path)
    : m_windowThread(::GetCurrentThreadId()),
      m_read("ReadFile", reinterpret_cast<void*>(&HeldReadFile), "kernel32.dll"),
      m_wait("WaitForSingleObject", reinterpret_cast<void*>(&WaitGivingWay), "kernel32.dll") {
  HANDLE file =
      ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    m_known = ::GetFileInformationByHandle(file, &m_identity) != FALSE;
    ::CloseHandle(file);
  }
  g_hold = this;
}

ReadHold::~ReadHold() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  m_changed.notify_all();
  g_hold = nullptr;
  while (g_inside != 0) ::Sleep(1);
}

bool ReadHold::Patched() const { return m_read.Patched() && m_wait.Patched() && m_known; }

void ReadHold::HoldAt(uint64_t at) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holdAt = at;
}

bool ReadHold::AwaitHeld(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return m_held; });
}

uint64_t ReadHold::HeldAt() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_heldAt;
}

void ReadHold::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_held) return;
    m_held = false;
    ++m_releases;
  }
  m_changed.notify_all();
}

bool ReadHold::MoveTo(uint64_t next) {
  HoldAt(next);
  Release();
  return AwaitHeld();
}

uint64_t ReadHold::Reads() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_reads;
}

bool ReadHold::GaveUp() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_gaveUp;
}

BOOL WINAPI ReadHold::HeldReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                                   LPOVERLAPPED overlapped) {
  ++g_inside;
  if (ReadHold* hold = g_hold) hold->BeforeRead(file, count, overlapped);
  --g_inside;
  return g_readFile(file, buffer, count, got, overlapped);
}

DWORD WINAPI ReadHold::WaitGivingWay(HANDLE handle, DWORD milliseconds) {
  ++g_inside;
  ReadHold* hold = g_hold;
  if (hold != nullptr && milliseconds == INFINITE) hold->GiveWayTo(handle);
  --g_inside;
  return g_wait(handle, milliseconds);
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
  uint64_t at = 0;
  if (overlapped != nullptr) {
    at = (uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset;
  } else {
    LARGE_INTEGER position{};
    ::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
    at = static_cast<uint64_t>(position.QuadPart);
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_reads;
  m_reader = ::GetCurrentThreadId();
  if (m_closing || m_holdAt == kNowhere || at + count <= m_holdAt) return;
  m_holdAt = kNowhere;
  m_held = true;
  m_heldAt = at;
  const uint64_t release = m_releases + 1;
  m_changed.notify_all();
  if (!m_changed.wait_for(lock, kLongestHold, [&] { return m_closing || m_releases >= release; })) {
    m_gaveUp = true;
    m_held = false;
    ++m_releases;
  }
}

void ReadHold::GiveWayTo(HANDLE handle) {
  if (::GetCurrentThreadId() != m_windowThread) return;
  const DWORD thread = ::GetThreadId(handle);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The window's thread waits for the thread that reads: a hold now, or
    // one to come, would stop both for good.
    if (thread == 0 || thread != m_reader) return;
    m_holdAt = kNowhere;
  }
  Release();
}
