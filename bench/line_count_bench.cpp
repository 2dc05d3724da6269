// line_count_bench: times the viewer's line count, and the peers bench/run-lines
// sets it beside.
//
//   line_count_bench count FILE      the whole file counted by LineCounter
//   line_count_bench readloop FILE   the file read in 256 KiB pieces and nothing
//                                    else: ReadFile on Windows (Wine's own file
//                                    reading), read() elsewhere
//   line_count_bench goto FILE BACK  counts the file, then times the start of
//                                    the line BACK lines before the last (Go
//                                    to Line), and the line of the last byte
//
// Prints one line of name=value figures beginning with mode=. count and goto
// also give the memory the count added to the process at its peak
// (count_bytes: its thread, read buffer and checkpoints) and what its
// checkpoints hold.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CFile.h"
#include "LineCounter.h"
#include "PeakMemory.h"
#include "ReadBuffer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Usage() {
  std::fprintf(stderr,
               "usage: line_count_bench count FILE | readloop FILE | goto FILE LINES_BACK\n");
  return 2;
}

bool OpenForCount(const char* path, CFile::Identity* identity, uint64_t* size) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return false;
  }
  *identity = file.FileIdentity();
  *size = file.GetLength();
  return true;
}

// Counts the whole file; false (with the reason printed) when it is not
// counted. *added: the peak memory of the process grew by that much meanwhile.
bool CountAll(LineCounter& counter, const char* path, LineCounter::Snapshot* snapshot,
              double* seconds, uint64_t* added) {
  CFile::Identity identity;
  uint64_t size = 0;
  if (!OpenForCount(path, &identity, &size)) return false;
  const uint64_t before = PeakMemoryBytes();
  const auto start = Clock::now();
  counter.Start(path, identity, size, LineUnits::bytes);
  do {
    *snapshot = counter.WaitWhileCounting(1000);
  } while (snapshot->state == LineCounter::State::counting);
  *seconds = SecondsSince(start);
  *added = PeakMemoryBytes() - before;
  if (snapshot->state != LineCounter::State::done) {
    std::fprintf(stderr, "the count of %s ended unfinished\n", path);
    return false;
  }
  return true;
}

int Count(const char* path) {
  LineCounter counter;
  LineCounter::Snapshot snapshot;
  double seconds = 0;
  uint64_t added = 0;
  if (!CountAll(counter, path, &snapshot, &seconds, &added)) return 1;
  std::printf("mode=count seconds=%.6f bytes=%" PRIu64 " line_feeds=%" PRIu64 " lines=%" PRIu64
              " count_bytes=%" PRIu64 " checkpoint_bytes=%zu peak_bytes=%" PRIu64 "\n",
              seconds, snapshot.size, snapshot.lineFeeds, snapshot.lines, added,
              counter.CheckpointBytes(), PeakMemoryBytes());
  return 0;
}

// The platform's plain read loop, with nothing of ours in between.
int ReadLoop(const char* path) {
  constexpr uint32_t kPiece = 256 * 1024;
  std::vector<char> storage(kPiece + readAlignment);
  char* const buffer = AlignedForReads(storage, 0);
  uint64_t total = 0;
  const auto start = Clock::now();
#ifdef _WIN32
  std::wstring wide(path, path + std::strlen(path));  // the benchmark's paths are ASCII
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  DWORD got = 0;
  while (ReadFile(file, buffer, kPiece, &got, nullptr) && got > 0) total += got;
  CloseHandle(file);
#else
  const int file = open(path, O_RDONLY);
  if (file < 0) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  ssize_t got = 0;
  while ((got = read(file, buffer, kPiece)) > 0) total += static_cast<uint64_t>(got);
  close(file);
#endif
  std::printf("mode=readloop seconds=%.6f bytes=%" PRIu64 "\n", SecondsSince(start), total);
  return 0;
}

// What Go to Line asks of the count, timed on a counted file; each answer is
// checked against the file's own bytes.
int GoTo(const char* path, uint64_t back) {
  LineCounter counter;
  LineCounter::Snapshot snapshot;
  double countSeconds = 0;
  uint64_t added = 0;
  if (!CountAll(counter, path, &snapshot, &countSeconds, &added)) return 1;
  if (snapshot.lines <= back) {
    std::fprintf(stderr, "%s has %" PRIu64 " lines\n", path, snapshot.lines);
    return 1;
  }
  const uint64_t line = snapshot.lines - back;
  // The first lookup opens the callers' handle; the next ones are as the
  // dialog's later uses. The slowest is reported.
  double slowest = 0;
  double first = 0;
  uint64_t start = 0;
  for (int round = 0; round < 5; ++round) {
    const auto begin = Clock::now();
    if (!counter.StartOfLine(line, &start)) {
      std::fprintf(stderr, "no start for line %" PRIu64 "\n", line);
      return 1;
    }
    const double seconds = SecondsSince(begin);
    if (round == 0) first = seconds;
    if (seconds > slowest) slowest = seconds;
  }
  const auto begin = Clock::now();
  uint64_t lastLine = 0;
  if (!counter.LineOf(snapshot.size - 1, &lastLine)) return 1;
  const double lineOfSeconds = SecondsSince(begin);

  // The byte before the start is a line feed, and the start is on that line.
  CFile file;
  char before = 0;
  uint64_t onLine = 0;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 1;
  file.Seek(static_cast<int64_t>(start - 1));
  if (file.Read(&before, 1) != 1 || before != '\n' || !counter.LineOf(start, &onLine) ||
      onLine != line || lastLine != snapshot.lines) {
    std::fprintf(stderr, "line %" PRIu64 " found at %" PRIu64 " is not right\n", line, start);
    return 1;
  }
  std::printf("mode=goto seconds=%.6f first_seconds=%.6f line=%" PRIu64 " start=%" PRIu64
              " line_of_seconds=%.6f lines=%" PRIu64 " bytes=%" PRIu64
              " count_seconds=%.3f"
              " count_bytes=%" PRIu64 " checkpoint_bytes=%zu\n",
              slowest, first, line, start, lineOfSeconds, snapshot.lines, snapshot.size,
              countSeconds, added, counter.CheckpointBytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  try {
    if (mode == "count" && argc == 3) return Count(argv[2]);
    if (mode == "readloop" && argc == 3) return ReadLoop(argv[2]);
    if (mode == "goto" && argc == 4) return GoTo(argv[2], std::strtoull(argv[3], nullptr, 10));
  } catch (const CFileException& error) {
    std::fprintf(stderr, "file error: %s\n", error.GetErrorMessage().c_str());
    return 1;
  }
  return Usage();
}
