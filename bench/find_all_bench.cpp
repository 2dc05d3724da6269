// find_all_bench: times one Find All of a file through the search by lines,
// and reports its rows, its matches and the memory the process held before it
// and at its peak.
//
//   find_all_bench [--ignore-case] [--regex] FILE TEXT
//
// Prints one line: mode=find-all seconds=S rows=R matches=M capped=0|1
// bytes=B idle_bytes=I peak_bytes=P
// idle_bytes is the peak before the search (the file open, nothing found).
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "CFile.h"
#include "CFileException.h"
#include "LineSearch.h"
#include "PeakMemory.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: find_all_bench [--ignore-case] [--regex] FILE TEXT\n");
  return 2;
}

FileMark MarkOfFile(CFile& file) {
  char head[3] = {};
  const uint32_t got = file.Read(head, sizeof head);
  file.Seek(0);
  return MarkOf(head, got);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  FindQuery query;
  query.matchCase = true;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--ignore-case") == 0) {
      query.matchCase = false;
    } else if (std::strcmp(argv[arg], "--regex") == 0) {
      query.regex = true;
    } else {
      return Usage();
    }
  }
  if (argc - arg != 2) return Usage();
  const std::string path = argv[arg];
  query.text = CString(argv[arg + 1]);
  try {
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &error)) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      return 1;
    }
    const uint64_t size = file.GetLength();
    const FileMark mark = MarkOfFile(file);
    const uint64_t idle = PeakMemoryBytes();
    const auto start = std::chrono::steady_clock::now();
    SearchError why = SearchError::none;
    const auto search = LineSearch::Create(query, mark, &why);
    if (!search) {
      std::fprintf(stderr, "not a valid regular expression\n");
      return 1;
    }
    const FindAllResult all = search->FindAll(file, size);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (all.error != SearchError::none) {
      std::fprintf(stderr, "the expression is too complex\n");
      return 1;
    }
    std::printf("mode=find-all seconds=%.6f rows=%zu matches=%" PRIu64 " capped=%d bytes=%" PRIu64
                " idle_bytes=%" PRIu64 " peak_bytes=%" PRIu64 "\n",
                seconds, all.rows.size(), all.matches, all.capped ? 1 : 0, size, idle,
                PeakMemoryBytes());
  } catch (const CFileException& error) {
    std::fprintf(stderr, "file error: %s\n", error.GetErrorMessage().c_str());
    return 1;
  }
  return 0;
}
