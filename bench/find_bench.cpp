// find_bench: times one search of a file through the viewer's search (the
// block reader opened on it, then CTextFinder::Find down from its first block,
// or with --up up from its last block, as Shift+F3 after End), and reports
// where the match is and the peak memory of the process.
//
//   find_bench [--ignore-case] [--up] FILE TEXT
//
// Prints one line: mode=core|core-up seconds=S found=OFFSET|none length=L
// bytes=B peak_bytes=P
// The time covers the search and the showing of the block at the match.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "CBlockReader.h"
#include "CFileException.h"
#include "CTextFinder.h"
#include "PeakMemory.h"
#include "ReaderOwner.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

// The window's hooks cost nothing here: the benchmark measures the search and
// the file layer, not the controls.
class QuietReaderOwner : public ReaderOwner {
 public:
  void PullFields() override {}
  void PushFields() override {}
  void ShowMessage(UserMessage message) override {
    std::fprintf(stderr, "reader: message %d\n", static_cast<int>(message));
  }
};

int Usage() {
  std::fprintf(stderr, "usage: find_bench [--ignore-case] [--up] FILE TEXT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  bool matchCase = true;
  FindDirection direction = FindDirection::down;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--ignore-case") == 0) {
      matchCase = false;
    } else if (std::strcmp(argv[arg], "--up") == 0) {
      direction = FindDirection::up;
    } else {
      return Usage();
    }
  }
  if (argc - arg != 2) return Usage();
  const std::string path = argv[arg];
  const std::string text = argv[arg + 1];

  QuietReaderOwner owner;
  CBlockReader reader(owner);
  try {
    if (!reader.Open(path)) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      return 1;
    }
    CTextFinder finder(reader);
    if (direction == FindDirection::up) reader.End();
    const auto start = std::chrono::steady_clock::now();
    const CTextFinder::Result result = finder.Find(text, matchCase, direction);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char found[32] = "none";
    if (result == CTextFinder::found) {
      std::snprintf(found, sizeof found, "%" PRIu64, finder.MatchOffset());
      // The block shown must start with the match.
      if (reader.m_displayText.compare(0, text.size(), text) != 0 && matchCase) {
        std::fprintf(stderr, "the block shown does not start with the text\n");
        return 1;
      }
    }
    std::printf("mode=%s seconds=%.6f found=%s length=%u bytes=%" PRIu64 " peak_bytes=%" PRIu64
                "\n",
                direction == FindDirection::up ? "core-up" : "core", seconds, found,
                result == CTextFinder::found ? finder.MatchLength() : 0u, reader.FileSize(),
                PeakMemoryBytes());
  } catch (const CFileException& error) {
    std::fprintf(stderr, "file error: %s\n", error.GetErrorMessage().c_str());
    return 1;
  }
  return 0;
}
