// window_follow_bench: the viewer following a log in the program's own window,
// driven from inside its modal loop, the log written by this process through
// a logger's handle (FILE_APPEND_DATA, FILE_SHARE_READ).
//
//   window_follow_bench latency FILE [APPENDS]
//     Follow on, then APPENDS (default 50) lines appended one at a time, each
//     once the one before is shown, at offsets spread over the checks'
//     period; the time from each write until the display box shows it (its
//     position box reads the new length). The peer in the same process: End's
//     time on the same file, what showing a last block costs.
//       latency appends=N median_ms=M max_ms=X end_ms=E period_ms=P
//   window_follow_bench idle [FILE] SECONDS
//     The window left alone for SECONDS, with FILE shown and Follow on, or
//     with no file open; the process's processor time meanwhile.
//       idle file=yes|no seconds=S cpu_ms=C
//   window_follow_bench stream FILE SECONDS MBPS
//     A thread of its own appends numbered lines at MBPS MB/s for SECONDS
//     while the viewer follows; every 50 ms the window is sampled: how long
//     the oldest byte not yet shown has been written, and the working set.
//     Each block shown is checked to end with the line its position says.
//       stream seconds=S written_mb=W max_behind_ms=B median_behind_ms=D
//       ws_start_kb=A ws_end_kb=Z ws_peak_kb=K samples=N
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CBlockReader.h"
#include "CLiveFileCommand.h"
#include "CViewerApp.h"
#include "CViewerDlg.h"
#include "ViewerDriving.h"
#include "resource.h"

namespace {

using bench::Median;
using bench::Now;

CViewerApp theApp;

constexpr uint64_t kLineBytes = 32;  // see Line
constexpr DWORD kTimeLimitMs = 10 * 60 * 1000;

// Line n of the log: its number and a fixed tail, kLineBytes in all.
void Line(uint64_t n, char* out) {
  std::snprintf(out, kLineBytes + 1, "%020llu log lines\r\n", static_cast<unsigned long long>(n));
}

uint64_t WorkingSetKb(bool peak) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return (peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / 1024;
}

double CpuMs() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 1e4;
  };
  return ticks(kernel) + ticks(user);
}

HANDLE OpenLog(const std::string& path) {
  return ::CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Appends numbered lines at a steady rate, noting when each piece was written.
class StreamWriter {
 public:
  StreamWriter(const std::string& path, double seconds, double bytesPerSecond)
      : m_path(path), m_seconds(seconds), m_rate(bytesPerSecond) {
    m_marks.resize(static_cast<size_t>(seconds * 1000 / kPieceMs) + 16);
  }
  void Start() {
    m_thread = std::thread([this] { Run(); });
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  bool Done() const { return m_done.load(); }
  bool Failed() const { return m_failed.load(); }
  uint64_t Written() const {
    const size_t n = m_count.load();
    return n == 0 ? 0 : m_marks[n - 1].end;
  }
  // When the byte at offset was written; 0 when it was not yet.
  double WrittenAt(uint64_t offset) const {
    const size_t n = m_count.load();
    const auto it =
        std::upper_bound(m_marks.begin(), m_marks.begin() + static_cast<ptrdiff_t>(n), offset,
                         [](uint64_t value, const Mark& mark) { return value < mark.end; });
    return it == m_marks.begin() + static_cast<ptrdiff_t>(n) ? 0 : it->time;
  }

 private:
  static constexpr int kPieceMs = 10;
  struct Mark {
    uint64_t end;
    double time;
  };

  void Run() {
    const HANDLE file = OpenLog(m_path);
    if (file == INVALID_HANDLE_VALUE) {
      m_failed = true;
      m_done = true;
      return;
    }
    std::vector<char> piece;
    uint64_t written = 0, line = 0;
    const double start = Now();
    for (;;) {
      const double elapsed = Now() - start;
      if (elapsed >= m_seconds || m_count.load() + 1 >= m_marks.size()) break;
      const auto due = static_cast<uint64_t>(elapsed * m_rate) / kLineBytes * kLineBytes;
      if (due > written) {
        piece.resize(due - written + 1);
        for (uint64_t at = 0; at < due - written; at += kLineBytes) Line(line++, &piece[at]);
        DWORD put = 0;
        const auto count = static_cast<DWORD>(due - written);
        if (!::WriteFile(file, piece.data(), count, &put, nullptr) || put != count) {
          m_failed = true;
          break;
        }
        written = due;
        m_marks[m_count.load()] = {written, Now()};
        m_count.fetch_add(1);
      }
      ::Sleep(kPieceMs);
    }
    ::CloseHandle(file);
    m_done = true;
  }

  const std::string m_path;
  const double m_seconds;
  const double m_rate;
  std::vector<Mark> m_marks;
  std::atomic<size_t> m_count{0};
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_failed{false};
  std::thread m_thread;
};

class Driver {
 public:
  enum class Mode { latency, idle, stream };

  Driver(Mode mode, std::string path, int count, double seconds, double mbps)
      : m_mode(mode), m_path(std::move(path)), m_count(count), m_seconds(seconds), m_mbps(mbps) {}

  void Start() {
    s_driver = this;
    m_started = ::GetTickCount64();
    m_timer = ::SetTimer(nullptr, 0, 10, &Driver::OnTimer);
  }
  void Stop() {
    ::KillTimer(nullptr, m_timer);
    s_driver = nullptr;
    if (m_writer) m_writer->Join();
  }
  const std::string& Error() const { return m_error; }
  bool Done() const { return m_state == State::done && m_error.empty(); }
  void Print() const;

 private:
  enum class State { start, measuring, done };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_driver != nullptr) s_driver->Tick();
  }
  HWND Viewer() const { return theApp.m_pMainWnd ? theApp.m_pMainWnd->m_hWnd : nullptr; }
  HWND Item(int id) const { return ::GetDlgItem(Viewer(), id); }
  std::string TextOf(int id) const { return CWnd::TextOf(Item(id)); }
  uint64_t Position() const { return std::strtoull(TextOf(IDC_POSITION).c_str(), nullptr, 10); }
  void Fail(const std::string& error) {
    if (m_error.empty()) m_error = error;
    bench::CloseEverything(Viewer());
    m_state = State::done;
  }
  void Finish() {
    m_state = State::done;
    ::PostMessageA(Viewer(), WM_COMMAND, IDCANCEL, 0);
  }
  void Follow() {
    ::SendMessageA(Viewer(), WM_COMMAND, ID_VIEW_FOLLOW, 0);
    if (::IsDlgButtonChecked(Viewer(), IDC_FOLLOW) != BST_CHECKED) Fail("Follow did not check");
  }
  // The block shown ends with the line before position, a line's end.
  bool ShowsLineBefore(uint64_t position) const {
    if (position < kLineBytes || position % kLineBytes != 0) return false;
    char line[kLineBytes + 1];
    Line(position / kLineBytes - 1, line);
    const std::string shown = TextOf(IDC_DISPLAY);
    return shown.size() >= kLineBytes &&
           shown.compare(shown.size() - kLineBytes, kLineBytes, line, kLineBytes) == 0;
  }

  void Tick();
  void StartMeasuring();
  void LatencyTick();
  void StreamTick();

  const Mode m_mode;
  const std::string m_path;
  const int m_count;
  const double m_seconds;
  const double m_mbps;
  State m_state = State::start;
  std::string m_error;
  UINT_PTR m_timer = 0;
  ULONGLONG m_started = 0;

  // latency
  HANDLE m_log = INVALID_HANDLE_VALUE;
  uint64_t m_size = 0, m_line = 0;
  double m_writtenAt = 0, m_nextWrite = 0;
  std::vector<double> m_latencies;
  double m_endMs = 0;
  // idle
  bool m_idleStarted = false;
  double m_cpuStart = 0, m_cpu = 0;
  // stream
  std::unique_ptr<StreamWriter> m_writer;
  std::vector<double> m_behind;
  uint64_t m_wsStart = 0, m_wsEnd = 0, m_shownChecks = 0;

  static Driver* s_driver;
};

Driver* Driver::s_driver = nullptr;

void Driver::Tick() {
  if (Viewer() == nullptr || m_state == State::done) return;
  if (::GetTickCount64() - m_started > kTimeLimitMs) return Fail("time limit passed");
  if (m_state == State::start) {
    if (HWND box = bench::OwnedWindow(Viewer())) {
      return Fail("a box opened: " + CWnd::TextOf(::GetDlgItem(box, 0xFFFF)));
    }
    if (!m_path.empty() && !static_cast<CViewerDlg*>(theApp.m_pMainWnd)->Reader().IsOpen()) {
      return;
    }
    m_state = State::measuring;
    StartMeasuring();
    return;
  }
  switch (m_mode) {
    case Mode::latency:
      return LatencyTick();
    case Mode::stream:
      return StreamTick();
    case Mode::idle:
      // Only the one timer of this length comes: the idle window is left alone.
      if (!m_idleStarted) {
        m_idleStarted = true;
        ::KillTimer(nullptr, m_timer);
        m_cpuStart = CpuMs();
        m_timer = ::SetTimer(nullptr, 0, static_cast<UINT>(m_seconds * 1000), &Driver::OnTimer);
        return;
      }
      m_cpu = CpuMs() - m_cpuStart;
      return Finish();
  }
}

void Driver::StartMeasuring() {
  switch (m_mode) {
    case Mode::latency: {
      // The peer: End on the same file, from its first block.
      ::SendMessageA(Viewer(), WM_COMMAND, IDC_BEGINNING, 0);
      const double start = Now();
      ::SendMessageA(Viewer(), WM_COMMAND, IDC_END, 0);
      m_endMs = 1000 * (Now() - start);
      Follow();
      m_log = OpenLog(m_path);
      if (m_log == INVALID_HANDLE_VALUE) return Fail("the log did not open for appending");
      LARGE_INTEGER size;
      ::GetFileSizeEx(m_log, &size);
      m_size = static_cast<uint64_t>(size.QuadPart);
      m_line = m_size / kLineBytes;
      m_nextWrite = Now();
      return;
    }
    case Mode::idle:
      if (!m_path.empty()) Follow();
      // A second for the window to paint what it shows, then the idle time.
      ::KillTimer(nullptr, m_timer);
      m_timer = ::SetTimer(nullptr, 0, 1000, &Driver::OnTimer);
      return;
    case Mode::stream:
      Follow();
      ::KillTimer(nullptr, m_timer);
      m_timer = ::SetTimer(nullptr, 0, 50, &Driver::OnTimer);
      m_wsStart = WorkingSetKb(false);
      m_writer = std::make_unique<StreamWriter>(m_path, m_seconds, m_mbps * 1e6);
      m_writer->Start();
      return;
  }
}

void Driver::LatencyTick() {
  const double now = Now();
  if (m_writtenAt == 0) {
    if (now < m_nextWrite) return;
    char line[kLineBytes + 1];
    Line(m_line++, line);
    DWORD put = 0;
    if (!::WriteFile(m_log, line, kLineBytes, &put, nullptr) || put != kLineBytes) {
      return Fail("an append failed");
    }
    m_size += kLineBytes;
    m_writtenAt = Now();
    return;
  }
  if (Position() != m_size) {
    if (now - m_writtenAt > 5) return Fail("an append was not shown within 5 s");
    return;
  }
  m_latencies.push_back(1000 * (now - m_writtenAt));
  if (!ShowsLineBefore(m_size)) return Fail("the block shown does not end with the line appended");
  m_writtenAt = 0;
  // The next write a little later in the checks' period each time: 37 ms
  // steps go round the 500 ms period without landing on one phase.
  m_nextWrite = now + 0.037 * static_cast<double>(1 + m_latencies.size() % 13);
  if (static_cast<int>(m_latencies.size()) == m_count) {
    ::CloseHandle(m_log);
    m_log = INVALID_HANDLE_VALUE;
    Finish();
  }
}

void Driver::StreamTick() {
  const double now = Now();
  if (m_writer->Failed()) return Fail("the writer failed");
  const uint64_t written = m_writer->Written();
  const uint64_t shown = Position();
  if (shown > written) return Fail("the position is past what was written");
  // Since when the first byte not shown waits; nothing waits when all is shown.
  const double since = shown < written ? m_writer->WrittenAt(shown) : 0;
  if (written > 0) m_behind.push_back(since > 0 ? 1000 * (now - since) : 0);
  // A check that came in the middle of a write may end its block inside a line.
  if (shown > 0 && shown % kLineBytes == 0) {
    if (!ShowsLineBefore(shown)) return Fail("the block shown does not end with its line");
    ++m_shownChecks;
  }
  if (m_writer->Done()) {
    m_wsEnd = WorkingSetKb(false);
    Finish();
  }
}

void Driver::Print() const {
  switch (m_mode) {
    case Mode::latency:
      std::printf("latency appends=%zu median_ms=%.1f max_ms=%.1f end_ms=%.1f period_ms=%u\n",
                  m_latencies.size(), Median(m_latencies),
                  *std::max_element(m_latencies.begin(), m_latencies.end()), m_endMs,
                  CLiveFileCommand::checkMilliseconds);
      return;
    case Mode::idle:
      std::printf("idle file=%s seconds=%.0f cpu_ms=%.1f\n", m_path.empty() ? "no" : "yes",
                  m_seconds, m_cpu);
      return;
    case Mode::stream:
      std::printf(
          "stream seconds=%.0f written_mb=%.1f max_behind_ms=%.1f median_behind_ms=%.1f "
          "ws_start_kb=%llu ws_end_kb=%llu ws_peak_kb=%llu samples=%zu checked=%llu\n",
          m_seconds, static_cast<double>(m_writer->Written()) / 1e6,
          *std::max_element(m_behind.begin(), m_behind.end()), Median(m_behind),
          static_cast<unsigned long long>(m_wsStart), static_cast<unsigned long long>(m_wsEnd),
          static_cast<unsigned long long>(WorkingSetKb(true)), m_behind.size(),
          static_cast<unsigned long long>(m_shownChecks));
      return;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_follow_bench latency FILE [APPENDS]\n"
               "       window_follow_bench idle [FILE] SECONDS\n"
               "       window_follow_bench stream FILE SECONDS MBPS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  Driver::Mode mode;
  std::string path;
  int count = 50;
  double seconds = 0, mbps = 0;
  if (args[0] == "latency" && (args.size() == 2 || args.size() == 3)) {
    mode = Driver::Mode::latency;
    path = args[1];
    if (args.size() == 3) count = std::atoi(args[2].c_str());
  } else if (args[0] == "idle" && (args.size() == 2 || args.size() == 3)) {
    mode = Driver::Mode::idle;
    if (args.size() == 3) path = args[1];
    seconds = std::atof(args.back().c_str());
  } else if (args[0] == "stream" && args.size() == 4) {
    mode = Driver::Mode::stream;
    path = args[1];
    seconds = std::atof(args[2].c_str());
    mbps = std::atof(args[3].c_str());
  } else {
    return Usage();
  }
  if (count < 1 || (mode != Driver::Mode::latency && seconds <= 0)) return Usage();

  if (!path.empty()) {
    char full[MAX_PATH] = {};
    if (::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr) == 0) return Usage();
    path = full;
    static_cast<void>(::CloseHandle(OpenLog(path)));  // made when missing
  }
  // As the application starts it, with the file named at start.
  CViewerDlg viewer;
  theApp.m_pMainWnd = &viewer;
  if (!path.empty()) viewer.OpenAtStart(path.c_str());
  Driver driver(mode, path, count, seconds, mbps);
  driver.Start();
  viewer.DoModal();
  theApp.m_pMainWnd = nullptr;
  driver.Stop();
  if (!driver.Done()) {
    std::fprintf(stderr, "follow: %s\n",
                 driver.Error().empty() ? "did not finish" : driver.Error().c_str());
    return 1;
  }
  driver.Print();
  return 0;
}
