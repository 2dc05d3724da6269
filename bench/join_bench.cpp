// join_bench: times one join through the join engine, the set found as the
// program finds it from the file the user picks (a part, or the checksum list
// a split wrote), and reports the wall time and the peak memory.
//
//   join_bench CHOSEN OUTPUT
//
// Prints one line: mode=join kind=list|name parts=K bytes=B seconds=S
// find_seconds=F peak_bytes=P. kind says how the set was found (a list, whose
// checksums the join checks, or the parts' names); bytes is the size of the
// joined file; seconds runs from the set's finding, which takes find_seconds,
// to the end of the join. Any ending but a whole join fails.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "CFile.h"
#include "CFileException.h"
#include "CFileJoiner.h"
#include "JobProgress.h"
#include "JoinSet.h"
#include "PeakMemory.h"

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

int Run(const CString& chosen, const CString& output) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // FindJoinSet wants a full path, as the open dialog gives one.
  const JoinSet set = FindJoinSet(CFile::FullPathFor(chosen.c_str()));
  const Clock::time_point found = Clock::now();
  if (set.parts.size() < 2) {
    std::fprintf(stderr, "%s: a set of %zu part(s)\n", chosen.c_str(), set.parts.size());
    return 1;
  }
  DirectRunner runner;
  const JoinOutcome outcome = CFileJoiner().Join(set, CFile::FullPathFor(output.c_str()), runner);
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
  std::printf("mode=join kind=%s parts=%zu bytes=%" PRIu64
              " seconds=%.6f find_seconds=%.6f peak_bytes=%" PRIu64 "\n",
              set.listPath.empty() ? "name" : "list", set.parts.size(), joined.GetLength(),
              Seconds(end - start).count(), Seconds(found - start).count(), PeakMemoryBytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: join_bench CHOSEN OUTPUT\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "file error: %s\n", e.GetErrorMessage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
