// split_bench: times one equal-size split of a file, either through the split
// engine or through a plain read/write loop that writes the very same parts,
// and reports the wall time and the peak memory of the process.
//
//   split_bench [--checksums] [--line-ends] SOURCE FOLDER PART_BYTES
//   split_bench --by-lines [--header] [--known-lines] [--checksums] SOURCE FOLDER LINES
//   split_bench --loop [--piece N] SOURCE FOLDER PART_BYTES
//   split_bench --hash-only SOURCE BYTES
//   split_bench --make-lines FILE BYTES
//   split_bench --make-csv FILE BYTES
//
// Prints one line: mode=core|loop piece=N seconds=S parts=K bytes=B peak_bytes=P
// (piece: the engine's read size, or the loop's). The loop is the floor the
// engine is measured against: reads and writes of N bytes (10000 unless
// given) into memory as aligned as the engine's, the same part sizes and
// count, each part opened fresh, nothing else.
//
// The engine's line goes on with where its time went: prepare_seconds (the
// run before the copy: the cuts of a split at line ends, the look for files
// to replace), copy_seconds (until the last byte is written), tail_seconds
// (after it: the last checksums), and stall_seconds and max_gap_ms (the gaps
// of more than 1 ms between two pieces, and the longest: the copy held up,
// by a full hash backlog for one). --checksums also writes the checksum list,
// which is checked to name every part in order; --line-ends ends each part
// at a line feed, and parts= is then the count of parts found in FOLDER.
//
// --by-lines splits into parts of LINES lines (split -l), --header with the
// first line repeated in every part after the first; --known-lines counts the
// source's lines before the clock starts and gives them to the engine, as the
// viewer's finished line count is given, so that the run does not count them.
// parts= is the count of parts found in FOLDER.
//
// --hash-only reads the first BYTES of SOURCE into memory and times their
// SHA-256 alone, through the program's digest class (the platform's library),
// in the engine's pieces: mode=hash bytes=B seconds=S digest=HEX.
// --make-lines writes BYTES of text lines of 20 to 200 bytes (line feed
// included), the same every time; --make-csv BYTES of comma-separated rows
// under a header row (about 60 to 160 bytes a row), the same every time.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "CBlockReader.h"
#include "CFile.h"
#include "CFileException.h"
#include "CFileSplitter.h"
#include "JobProgress.h"
#include "LineFeedScan.h"
#include "PeakMemory.h"
#include "ReaderOwner.h"
#include "Sha256.h"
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
  // The bench's parts of the run before are replaced without a question.
  bool ConfirmReplace(const CString&, uint64_t, const CString&) override { return true; }
  bool ConfirmManyFiles(uint64_t, const CString&) override { return true; }
  void ShowNamedMessage(UserMessage message, const CString& name) override {
    std::fprintf(stderr, "splitter: message %d (%s)\n", static_cast<int>(message), name.c_str());
    m_complained = true;
  }
  void BeginBusy() override {}
  void EndBusy() override {}
  bool Complained() const { return m_complained; }

 private:
  bool m_complained = false;
};

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Runs the work on the spot, as DirectRunner does, and notes where the time
// of the last run went: until the progress reached the total (the copy),
// after it (waiting for the last checksums), and the gaps between pieces.
class TimingRunner final : public JobRunner, private JobProgress {
 public:
  bool Run(const std::function<void(JobProgress&)>& work) override {
    m_start = Clock::now();
    m_last = m_start;
    m_copyEnd = Clock::time_point();
    m_total = 0;
    m_stall = 0;
    m_maxGap = 0;
    work(*this);
    m_end = Clock::now();
    if (m_copyEnd == Clock::time_point()) m_copyEnd = m_end;
    m_earlier += m_lastRun;
    m_lastRun = SecondsBetween(m_start, m_end);
    return true;
  }

  // The runs before the last one: the split's preparation.
  double EarlierSeconds() const { return m_earlier; }
  double CopySeconds() const { return SecondsBetween(m_start, m_copyEnd); }
  double TailSeconds() const { return SecondsBetween(m_copyEnd, m_end); }
  double StallSeconds() const { return m_stall; }
  double MaxGapSeconds() const { return m_maxGap; }

 private:
  // A piece natively takes about 0.1 ms; a gap over this is the copy held up.
  static constexpr double kStall = 0.001;

  void Begin(uint64_t totalBytes) override { m_total = totalBytes; }
  void BeginPart(uint64_t, uint64_t, const CString&) override {}
  bool Advance(uint64_t doneBytes) override {
    const Clock::time_point now = Clock::now();
    if (m_copyEnd == Clock::time_point()) {
      const double gap = SecondsBetween(m_last, now);
      if (gap > kStall) m_stall += gap;
      if (gap > m_maxGap) m_maxGap = gap;
      if (m_total > 0 && doneBytes >= m_total) m_copyEnd = now;
    }
    m_last = now;
    return true;
  }

  Clock::time_point m_start, m_last, m_copyEnd, m_end;
  uint64_t m_total = 0;
  double m_stall = 0;
  double m_maxGap = 0;
  double m_earlier = 0;
  double m_lastRun = 0;
};

struct Outcome {
  bool ok = false;
  uint64_t parts = 0;
  uint64_t bytes = 0;  // bytes the source held
};

struct CoreFlags {
  bool checksums = false;
  bool lineEnds = false;
  bool byLines = false;
  bool header = false;
  bool knownLines = false;
  uint64_t lines = 0;  // the source's, counted before the clock, with knownLines
};

SplitOptions PartOptions(const std::string& folder, uint32_t partBytes) {
  SplitOptions options;
  options.mode = EqualSize;
  options.maxFileSize = partBytes;
  options.mask = folder + kSeparator + "File_";
  return options;
}

std::string NameOf(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && path[start - 1] != kSeparator && path[start - 1] != '/') --start;
  return path.substr(start);
}

// The whole of a small file, or false.
bool ReadWhole(const std::string& path, std::string* text) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead)) return false;
  text->resize(static_cast<size_t>(file.GetLength()));
  uint32_t done = 0;
  while (done < text->size()) {
    const uint32_t got = file.Read(&(*text)[done], static_cast<uint32_t>(text->size() - done));
    if (got == 0) return false;
    done += got;
  }
  return true;
}

// The list must hold one "HEX  NAME" line per part, in the parts' order, as
// sha256sum writes it; whether the digests are right is sha256sum's to say.
bool ListNamesParts(const std::string& listPath, const SplitOptions& options, uint64_t parts) {
  std::string text;
  if (!ReadWhole(listPath, &text)) {
    std::fprintf(stderr, "cannot read the checksum list %s\n", listPath.c_str());
    return false;
  }
  size_t at = 0;
  for (uint64_t k = 1; k <= parts; ++k) {
    const std::string line = std::string(64, 'x') + "  " + NameOf(options.OutputName(k)) + "\n";
    bool ok = text.size() - at >= line.size();
    for (size_t i = 0; ok && i < line.size(); ++i) {
      const char c = text[at + i];
      ok = i < 64 ? (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') : c == line[i];
    }
    if (!ok) {
      std::fprintf(stderr, "checksum list %s: line %" PRIu64 " is not that of %s\n",
                   listPath.c_str(), k, NameOf(options.OutputName(k)).c_str());
      return false;
    }
    at += line.size();
  }
  if (at != text.size()) {
    std::fprintf(stderr, "checksum list %s: more than %" PRIu64 " lines\n", listPath.c_str(),
                 parts);
    return false;
  }
  return true;
}

// The parts a split wrote into a fresh folder: those of the names in order,
// up to the first missing.
uint64_t PartsPresent(const SplitOptions& options) {
  uint64_t count = 0;
  CFile::Identity identity;
  while (CFile::IdentityOf(options.OutputName(count + 1).c_str(), &identity)) ++count;
  return count;
}

Outcome RunCore(const std::string& source, const std::string& folder, uint32_t partBytes,
                CoreFlags flags, TimingRunner& runner) {
  QuietReaderOwner readerOwner;
  QuietSplitterOwner splitterOwner;
  CBlockReader reader(readerOwner);
  Outcome outcome;
  if (!reader.Open(source)) {
    std::fprintf(stderr, "cannot open %s\n", source.c_str());
    return outcome;
  }
  SplitOptions options = PartOptions(folder, partBytes);
  options.writeChecksums = flags.checksums;
  options.atLineEnds = flags.lineEnds;
  if (flags.byLines) {
    options.mode = LinesPerFile;
    options.linesPerFile = partBytes;
    options.repeatHeader = flags.header;
  }
  CFileSplitter splitter(splitterOwner);
  if (flags.knownLines) splitter.SetLineCount(flags.lines, reader.FileSize());
  const SplitResult result = splitter.Run(reader, options, runner);
  outcome.ok = result == SplitResult::success && !splitterOwner.Complained();
  outcome.bytes = reader.FileSize();
  // At line ends and by lines the count is the run's, which the plan only estimates.
  outcome.parts = flags.lineEnds || flags.byLines
                      ? PartsPresent(options)
                      : CFileSplitter::Plan(options, outcome.bytes).count;
  // A header comment, when there is one, stands before the parts' lines.
  if (outcome.ok && flags.checksums && !flags.header) {
    const std::string list = folder + kSeparator + NameOf(reader.SourcePath()) + ".sha256";
    outcome.ok = ListNamesParts(list, options, outcome.parts);
  }
  return outcome;
}

// The first count bytes of source, hashed in the engine's pieces.
bool HashOnly(const std::string& source, uint32_t count, double* seconds, std::string* hex) {
  std::vector<char> bytes(count);
  CFile file;
  if (!file.Open(source.c_str(), CFile::modeRead)) {
    std::fprintf(stderr, "cannot open %s\n", source.c_str());
    return false;
  }
  uint32_t done = 0;
  while (done < count) {
    const uint32_t got = file.Read(bytes.data() + done, count - done);
    if (got == 0) {
      std::fprintf(stderr, "%s holds fewer than %" PRIu32 " bytes\n", source.c_str(), count);
      return false;
    }
    done += got;
  }
  const Clock::time_point start = Clock::now();
  Sha256 hash;
  constexpr uint32_t piece = CBlockReader::PieceRun::pieceSize;
  for (uint32_t at = 0; at < count; at += piece) {
    hash.Update(bytes.data() + at, count - at < piece ? count - at : piece);
  }
  const Sha256::Digest digest = hash.Finish();
  *seconds = SecondsBetween(start, Clock::now());
  *hex = Sha256::Hex(digest);
  return true;
}

// The same pseudo-random numbers every time (xorshift64*).
struct Xorshift {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t operator()() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Du;
  }
};

bool Complain(const std::string& path) {
  std::perror(path.c_str());
  return false;
}

// Lines of 20 to 200 bytes of printable ASCII, each ending in a line feed,
// from a fixed seed; the last one is cut where count ends.
bool MakeLines(const std::string& path, uint64_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Complain(path);
  Xorshift next;
  std::vector<char> block(1 << 20);
  uint64_t left = count;
  uint64_t lineLeft = 0;  // bytes still to come of the current line, its feed included
  bool ok = true;
  while (ok && left > 0) {
    const size_t size = left < block.size() ? static_cast<size_t>(left) : block.size();
    for (size_t i = 0; i < size; ++i) {
      if (lineLeft == 0) lineLeft = 20 + next() % 181;
      block[i] = --lineLeft == 0 ? '\n' : static_cast<char>(' ' + (next() >> 33) % 95);
    }
    ok = std::fwrite(block.data(), 1, size, file) == size;
    left -= size;
  }
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

// The source's lines as the viewer counts them: its line feeds, and one for
// bytes after the last.
bool CountLines(const std::string& source, uint64_t* lines) {
  CFile file;
  if (!file.Open(source.c_str(), CFile::modeRead)) {
    std::fprintf(stderr, "cannot open %s\n", source.c_str());
    return false;
  }
  AlignedBuffer storage(1 << 20);
  char* const buffer = storage.Data();
  uint64_t feeds = 0;
  char last = '\n';
  for (uint32_t got; (got = file.Read(buffer, 1 << 20)) != 0;) {
    feeds += CountLineFeeds(buffer, got, LineUnits::bytes);
    last = buffer[got - 1];
  }
  *lines = feeds + (last != '\n' ? 1 : 0);
  return true;
}

// A header row, then rows of an id, a time, a host, a level, an amount and
// a message of 10 to 90 characters, the last one cut where count ends.
bool MakeCsv(const std::string& path, uint64_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Complain(path);
  static const char* const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  static const char words[] =
      "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
      "sigma tau upsilon phi chi psi omega one two three four five six seven eight nine ten "
      "eleven twelve";
  static_assert(sizeof words > 2 * 90, "a message of 90 characters from any offset");
  Xorshift next;
  std::string block = "id,time,host,level,amount,message\n";
  uint64_t left = count;
  bool ok = true;
  for (uint64_t id = 1; ok && left > 0; ++id) {
    char row[256];
    const uint64_t r = next();
    const int length = 10 + static_cast<int>(r % 81);
    const int offset = static_cast<int>((r >> 8) % (sizeof words - 1 - 90));
    std::snprintf(row, sizeof row,
                  "%" PRIu64 ",2027-01-%02d %02d:%02d:%02d,host-%02d,%s,%d.%02d,\"%.*s\"\n", id,
                  1 + static_cast<int>((r >> 16) % 28), static_cast<int>((r >> 21) % 24),
                  static_cast<int>((r >> 26) % 60), static_cast<int>((r >> 32) % 60),
                  static_cast<int>((r >> 38) % 40), levels[(r >> 44) % 4],
                  static_cast<int>((r >> 46) % 100000), static_cast<int>((r >> 56) % 100), length,
                  words + offset);
    block += row;
    if (block.size() >= (1 << 20) || block.size() >= left) {
      const size_t size = block.size() < left ? block.size() : static_cast<size_t>(left);
      ok = std::fwrite(block.data(), 1, size, file) == size;
      left -= size;
      block.clear();
    }
  }
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

#ifdef _WIN32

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
               "usage: split_bench [--checksums] [--line-ends] SOURCE FOLDER PART_BYTES\n"
               "       split_bench --by-lines [--header] [--known-lines] [--checksums] SOURCE "
               "FOLDER LINES\n"
               "       split_bench --loop [--piece N] SOURCE FOLDER PART_BYTES\n"
               "       split_bench --hash-only SOURCE BYTES\n"
               "       split_bench --make-lines FILE BYTES\n"
               "       split_bench --make-csv FILE BYTES\n");
  return 2;
}

// A whole decimal number from 1 to UINT32_MAX, or 0.
uint32_t ReadCount(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value == 0 || value > UINT32_MAX) return 0;
  return static_cast<uint32_t>(value);
}

int HashOnlyMain(const char* source, const char* bytesText) {
  const uint32_t bytes = ReadCount(bytesText);
  if (bytes == 0) return Usage();
  double seconds = 0;
  std::string hex;
  if (!HashOnly(source, bytes, &seconds, &hex)) return 1;
  std::printf("mode=hash bytes=%" PRIu32 " seconds=%.6f digest=%s\n", bytes, seconds, hex.c_str());
  return 0;
}

int MakeLinesMain(const char* path, const char* bytesText, bool csv) {
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(bytesText, &end, 10);
  if (end == bytesText || *end != '\0' || bytes == 0) return Usage();
  return (csv ? MakeCsv(path, bytes) : MakeLines(path, bytes)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  auto flag = [&](const char* name) {
    if (argc <= first || std::string(argv[first]) != name) return false;
    ++first;
    return true;
  };
  try {
    if (flag("--hash-only"))
      return argc - first == 2 ? HashOnlyMain(argv[first], argv[first + 1]) : Usage();
    if (flag("--make-lines")) {
      return argc - first == 2 ? MakeLinesMain(argv[first], argv[first + 1], false) : Usage();
    }
    if (flag("--make-csv")) {
      return argc - first == 2 ? MakeLinesMain(argv[first], argv[first + 1], true) : Usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const bool loop = flag("--loop");
  uint32_t piece = loop ? kDefaultLoopPiece : CBlockReader::PieceRun::pieceSize;
  CoreFlags flags;
  if (loop && argc > first + 1 && std::string(argv[first]) == "--piece") {
    piece = ReadCount(argv[first + 1]);
    if (piece == 0) return Usage();
    first += 2;
  }
  while (!loop) {
    if (flag("--checksums")) {
      flags.checksums = true;
    } else if (flag("--line-ends")) {
      flags.lineEnds = true;
    } else if (flag("--by-lines")) {
      flags.byLines = true;
    } else if (flag("--header")) {
      flags.header = true;
    } else if (flag("--known-lines")) {
      flags.knownLines = true;
    } else {
      break;
    }
  }
  if (argc - first != 3) return Usage();
  const std::string source = argv[first];
  const std::string folder = argv[first + 1];
  const uint32_t partBytes = ReadCount(argv[first + 2]);
  if (partBytes == 0) return Usage();

  if (flags.knownLines) {
    try {
      if (!CountLines(source, &flags.lines)) return 1;
    } catch (const CFileException& e) {
      std::fprintf(stderr, "file error: %s\n", e.GetErrorMessage().c_str());
      return 1;
    }
  }
  TimingRunner runner;
  const Clock::time_point start = Clock::now();
  Outcome outcome;
  try {
    outcome = loop ? RunLoop(source, folder, partBytes, piece)
                   : RunCore(source, folder, partBytes, flags, runner);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "file error: %s\n", e.GetErrorMessage().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const double elapsed = SecondsBetween(start, Clock::now());
  if (!outcome.ok) return 1;

  std::printf("mode=%s piece=%" PRIu32 " seconds=%.6f parts=%" PRIu64 " bytes=%" PRIu64
              " peak_bytes=%" PRIu64,
              loop ? "loop" : "core", piece, elapsed, outcome.parts, outcome.bytes,
              PeakMemoryBytes());
  if (!loop) {
    std::printf(
        " checksums=%d line_ends=%d by_lines=%d header=%d known_lines=%d prepare_seconds=%.6f"
        " copy_seconds=%.6f"
        " tail_seconds=%.6f stall_seconds=%.6f max_gap_ms=%.3f",
        flags.checksums ? 1 : 0, flags.lineEnds ? 1 : 0, flags.byLines ? 1 : 0,
        flags.header ? 1 : 0, flags.knownLines ? 1 : 0, runner.EarlierSeconds(),
        runner.CopySeconds(), runner.TailSeconds(), runner.StallSeconds(),
        runner.MaxGapSeconds() * 1000);
  }
  std::printf("\n");
  return 0;
}
