// split_bench: times one equal-size split of a file, either through the split
// engine or through a plain read/write loop that writes the very same parts,
// and reports the wall time and the peak memory of the process.
//
//   split_bench SOURCE FOLDER PART_BYTES
//   split_bench --loop [--piece N] SOURCE FOLDER PART_BYTES
//
// Prints one line: mode=core|loop piece=N seconds=S parts=K bytes=B peak_bytes=P
// (piece: the engine's read size, or the loop's). The loop is the floor the
// engine is measured against: reads and writes of N bytes (10000 unless
// given) into memory as aligned as the engine's, the same part sizes and
// count, each part opened fresh, nothing else.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CBlockReader.h"
#include "CFileException.h"
#include "CFileSplitter.h"
#include "ReaderOwner.h"
#include "SplitOptions.h"
#include "SplitterOwner.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr uint32_t kDefaultLoopPiece = 10000;

// A buffer of count bytes starting on a multiple of 64, as the engine's are.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(uint32_t count) : m_storage(size_t{count} + 64) {}
  char* Data() {
    const auto address = reinterpret_cast<uintptr_t>(m_storage.data());
    return m_storage.data() + (64 - address % 64) % 64;
  }

 private:
  std::vector<char> m_storage;
};

// The window's hooks cost nothing here: the benchmark measures the engine and
// the file layer, not the controls. It shows nothing, so its pushes are held,
// as the window holds them during a split.
class QuietReaderOwner : public ReaderOwner {
 public:
  void PullFields() override {}
  void PushFields() override {}
  bool PushesHeld() const override { return true; }
  void ShowMessage(UserMessage message) override {
    std::fprintf(stderr, "reader: message %d\n", static_cast<int>(message));
  }
};

class QuietSplitterOwner : public SplitterOwner {
 public:
  void ShowMessage(UserMessage message) override {
    std::fprintf(stderr, "splitter: message %d\n", static_cast<int>(message));
    m_complained = true;
  }
  void BeginBusy() override {}
  void EndBusy() override {}
  bool Complained() const { return m_complained; }

 private:
  bool m_complained = false;
};

struct Outcome {
  bool ok = false;
  uint64_t parts = 0;
  uint64_t bytes = 0;  // bytes the source held
};

SplitOptions PartOptions(const std::string& folder, uint32_t partBytes) {
  SplitOptions options;
  options.mode = EqualSize;
  options.maxFileSize = partBytes;
  options.mask = folder + kSeparator + "File_";
  return options;
}

Outcome RunCore(const std::string& source, const std::string& folder, uint32_t partBytes) {
  QuietReaderOwner readerOwner;
  QuietSplitterOwner splitterOwner;
  CBlockReader reader(readerOwner);
  Outcome outcome;
  if (!reader.Open(source)) {
    std::fprintf(stderr, "cannot open %s\n", source.c_str());
    return outcome;
  }
  const SplitOptions options = PartOptions(folder, partBytes);
  CFileSplitter splitter(splitterOwner);
  const SplitResult result = splitter.Run(reader, options);
  outcome.ok = result == SplitResult::success && !splitterOwner.Complained();
  outcome.bytes = reader.FileSize();
  outcome.parts = CFileSplitter::Plan(options, outcome.bytes).count;
  return outcome;
}

#ifdef _WIN32

uint64_t PeakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

Outcome RunLoop(const std::string& source, const std::string& folder, uint32_t partBytes,
                uint32_t piece) {
  Outcome outcome;
  // Opened the way the program opens files: no sharing.
  HANDLE in = CreateFileA(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s (error %lu)\n", source.c_str(), GetLastError());
    return outcome;
  }
  LARGE_INTEGER size = {};
  GetFileSizeEx(in, &size);
  outcome.bytes = static_cast<uint64_t>(size.QuadPart);
  const SplitOptions options = PartOptions(folder, partBytes);
  const SplitPlan plan = CFileSplitter::Plan(options, outcome.bytes);
  outcome.parts = plan.count;
  AlignedBuffer storage(piece);
  char* const buffer = storage.Data();
  bool ok = true;
  for (uint64_t k = 1; ok && k <= plan.count; ++k) {
    const std::string name = options.OutputName(k);
    HANDLE out = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot create %s (error %lu)\n", name.c_str(), GetLastError());
      ok = false;
      break;
    }
    uint64_t written = 0;
    while (written < plan.target) {
      const uint64_t left = plan.target - written;
      const DWORD want = left < piece ? static_cast<DWORD>(left) : piece;
      DWORD got = 0;
      if (!ReadFile(in, buffer, want, &got, nullptr)) ok = false;
      if (!ok || got == 0) break;
      DWORD put = 0;
      if (!WriteFile(out, buffer, got, &put, nullptr) || put != got) {
        ok = false;
        break;
      }
      written += got;
    }
    if (!CloseHandle(out)) ok = false;
  }
  CloseHandle(in);
  outcome.ok = ok;
  return outcome;
}

#else

uint64_t PeakMemoryBytes() {
  rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // Linux reports KiB
}

Outcome RunLoop(const std::string& source, const std::string& folder, uint32_t partBytes,
                uint32_t piece) {
  Outcome outcome;
  const int in = open(source.c_str(), O_RDONLY);
  if (in < 0) {
    std::perror(source.c_str());
    return outcome;
  }
  const off_t size = lseek(in, 0, SEEK_END);
  lseek(in, 0, SEEK_SET);
  outcome.bytes = static_cast<uint64_t>(size);
  const SplitOptions options = PartOptions(folder, partBytes);
  const SplitPlan plan = CFileSplitter::Plan(options, outcome.bytes);
  outcome.parts = plan.count;
  AlignedBuffer storage(piece);
  char* const buffer = storage.Data();
  bool ok = true;
  for (uint64_t k = 1; ok && k <= plan.count; ++k) {
    const std::string name = options.OutputName(k);
    const int out = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
      std::perror(name.c_str());
      ok = false;
      break;
    }
    uint64_t written = 0;
    while (written < plan.target) {
      const uint64_t left = plan.target - written;
      const size_t want = left < piece ? static_cast<size_t>(left) : piece;
      const ssize_t got = read(in, buffer, want);
      if (got < 0) ok = false;
      if (got <= 0) break;
      if (write(out, buffer, static_cast<size_t>(got)) != got) {
        ok = false;
        break;
      }
      written += static_cast<uint64_t>(got);
    }
    if (close(out) != 0) ok = false;
  }
  close(in);
  outcome.ok = ok;
  return outcome;
}

#endif

int Usage() {
  std::fprintf(stderr,
               "usage: split_bench SOURCE FOLDER PART_BYTES\n"
               "       split_bench --loop [--piece N] SOURCE FOLDER PART_BYTES\n");
  return 2;
}

// A whole decimal number from 1 to UINT32_MAX, or 0.
uint32_t ReadCount(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value == 0 || value > UINT32_MAX) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool loop = argc > first && std::string(argv[first]) == "--loop";
  if (loop) ++first;
  uint32_t piece = loop ? kDefaultLoopPiece : CBlockReader::PieceRun::pieceSize;
  if (loop && argc > first + 1 && std::string(argv[first]) == "--piece") {
    piece = ReadCount(argv[first + 1]);
    if (piece == 0) return Usage();
    first += 2;
  }
  if (argc - first != 3) return Usage();
  const std::string source = argv[first];
  const std::string folder = argv[first + 1];
  const uint32_t partBytes = ReadCount(argv[first + 2]);
  if (partBytes == 0) return Usage();

  const auto start = std::chrono::steady_clock::now();
  Outcome outcome;
  try {
    outcome = loop ? RunLoop(source, folder, partBytes, piece) : RunCore(source, folder, partBytes);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "file error: %s\n", e.GetErrorMessage().c_str());
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!outcome.ok) return 1;

  std::printf("mode=%s piece=%" PRIu32 " seconds=%.6f parts=%" PRIu64 " bytes=%" PRIu64
              " peak_bytes=%" PRIu64 "\n",
              loop ? "loop" : "core", piece, elapsed.count(), outcome.parts, outcome.bytes,
              PeakMemoryBytes());
  return 0;
}
