// join_bench: times one join through the join engine, the set found as the
// program finds it from the file the user picks (a part, or the checksum list
// a split wrote), and reports the wall time and the peak memory.
//
//   join_bench [--loop] CHOSEN OUTPUT
//
// Prints one line: mode=join|loop kind=list|name parts=K bytes=B seconds=S
// find_seconds=F peak_bytes=P. kind says how the set was found (a list, whose
// checksums the join checks, or the parts' names); bytes is the size of the
// joined file; seconds runs from the set's finding, which takes find_seconds,
// to the end of the join. Any ending but a whole join fails.
//
// --loop copies the same set with the platform's bare calls instead of the
// engine, checking nothing: each part opened, read in the engine's pieces
// and closed in turn, one read and one write a piece. It is the floor a join
// of many small parts is measured against under Wine, where opening a file
// costs far more than natively.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CBlockReader.h"
#include "CFile.h"
#include "CFileException.h"
#include "CFileJoiner.h"
#include "JobProgress.h"
#include "JoinSet.h"
#include "PeakMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char* KindName(JoinOutcome::Kind kind) {
  switch (kind) {
    case JoinOutcome::Kind::joined:
      return "joined";
    case JoinOutcome::Kind::cancelled:
      return "cancelled";
    case JoinOutcome::Kind::missingPart:
      return "a missing part";
    case JoinOutcome::Kind::damagedPart:
      return "a damaged part";
    case JoinOutcome::Kind::outputIsPart:
      return "the output is a part";
  }
  return "?";
}

#ifdef _WIN32

bool CopyParts(const JoinSet& set, const CString& output) {
  HANDLE out = ::CreateFileA(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  std::vector<char> buffer(CBlockReader::PieceRun::pieceSize);
  bool ok = true;
  for (const CString& part : set.parts) {
    HANDLE in = ::CreateFileA(part.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
      ok = false;
      break;
    }
    DWORD got = 0;
    while (ok && ::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
           got > 0) {
      DWORD put = 0;
      ok = ::WriteFile(out, buffer.data(), got, &put, nullptr) && put == got;
    }
    ::CloseHandle(in);
    if (!ok) break;
  }
  return ::CloseHandle(out) && ok;
}

#else

bool CopyParts(const JoinSet& set, const CString& output) {
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return false;
  std::vector<char> buffer(CBlockReader::PieceRun::pieceSize);
  bool ok = true;
  for (const CString& part : set.parts) {
    const int in = open(part.c_str(), O_RDONLY);
    if (in < 0) {
      ok = false;
      break;
    }
    ssize_t got = 0;
    while (ok && (got = read(in, buffer.data(), buffer.size())) > 0) {
      ok = write(out, buffer.data(), static_cast<size_t>(got)) == got;
    }
    if (got < 0) ok = false;
    close(in);
    if (!ok) break;
  }
  return close(out) == 0 && ok;
}

#endif

int Run(const CString& chosen, const CString& output, bool loop) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // FindJoinSet wants a full path, as the open dialog gives one.
  const JoinSet set = FindJoinSet(CFile::FullPathFor(chosen.c_str()));
  const Clock::time_point found = Clock::now();
  if (set.parts.size() < 2) {
    std::fprintf(stderr, "%s: a set of %zu part(s)\n", chosen.c_str(), set.parts.size());
    return 1;
  }
  if (loop && !CopyParts(set, output)) {
    std::fprintf(stderr, "the loop could not copy the parts into %s\n", output.c_str());
    return 1;
  }
  JoinOutcome outcome;
  if (loop) {
    outcome.kind = JoinOutcome::Kind::joined;
    outcome.parts = set.parts.size();
  } else {
    DirectRunner runner;
    outcome = CFileJoiner().Join(set, CFile::FullPathFor(output.c_str()), runner);
  }
  const Clock::time_point end = Clock::now();
  if (outcome.kind != JoinOutcome::Kind::joined || outcome.parts != set.parts.size()) {
    std::fprintf(stderr, "join ended with %s %s (%" PRIu64 " of %zu parts)\n",
                 KindName(outcome.kind), outcome.name.c_str(), outcome.parts, set.parts.size());
    return 1;
  }
  CFile joined;
  CFileException error;
  if (!joined.Open(output.c_str(), CFile::modeRead, &error)) {
    std::fprintf(stderr, "no joined file: %s\n", error.GetErrorMessage().c_str());
    return 1;
  }
  using Seconds = std::chrono::duration<double>;
  std::printf("mode=%s kind=%s parts=%zu bytes=%" PRIu64
              " seconds=%.6f find_seconds=%.6f peak_bytes=%" PRIu64 "\n",
              loop ? "loop" : "join", set.listPath.empty() ? "name" : "list", set.parts.size(),
              joined.GetLength(), Seconds(end - start).count(), Seconds(found - start).count(),
              PeakMemoryBytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool loop = argc == 4 && std::string(argv[1]) == "--loop";
  if (argc != 3 && !loop) {
    std::fprintf(stderr, "usage: join_bench [--loop] CHOSEN OUTPUT\n");
    return 2;
  }
  try {
    return Run(argv[argc - 2], argv[argc - 1], loop);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "file error: %s\n", e.GetErrorMessage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
