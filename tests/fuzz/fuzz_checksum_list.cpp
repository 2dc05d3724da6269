// Checksum lists of any bytes: what is read is a list of plain names, each
// once, with lower-case hashes, and writing it out again reads the same;
// what is refused is refused at a line whose lines before it all read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "JoinSet.h"

namespace {

bool IsPlain(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
  }
  return true;
}

std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Where line number (from 1) starts, as the list counts lines; npos past the end.
size_t LineStart(const std::string& text, uint64_t number) {
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (uint64_t line = 1; line < number; ++line) {
    at = text.find('\n', at);
    if (at == std::string::npos) return at;
    ++at;
  }
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> hashes;
  std::vector<CString> names;
  uint64_t badLine = 0;
  if (ReadChecksumList(text, &hashes, &names, &badLine)) {
    if (names.empty() || names.size() != hashes.size()) FuzzFail("read " + Escaped(text));
    std::unordered_set<std::string> seen;
    std::string again;
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string& hash = hashes[k];
      if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos)
        FuzzFail("hash " + Escaped(hash) + " from " + Escaped(text));
      if (!IsPlain(names[k])) FuzzFail("name " + Escaped(names[k]) + " from " + Escaped(text));
      if (!seen.insert(Folded(names[k])).second)
        FuzzFail("twice " + Escaped(names[k]) + " from " + Escaped(text));
      again += hash + "  " + names[k] + "\n";
    }
    std::vector<std::string> hashesAgain;
    std::vector<CString> namesAgain;
    if (!ReadChecksumList(again, &hashesAgain, &namesAgain) || hashesAgain != hashes ||
        namesAgain != names) {
      FuzzFail("written again as " + Escaped(again) + " from " + Escaped(text));
    }
    return 0;
  }
  if (badLine == 0) FuzzFail("no line for " + Escaped(text));
  // The lines before the one named read, unless they hold no entry at all.
  const size_t start = LineStart(text, badLine);
  if (start == std::string::npos && badLine > 1 &&
      LineStart(text, badLine - 1) == std::string::npos)
    FuzzFail("line " + std::to_string(badLine) + " past the end of " + Escaped(text));
  if (start != std::string::npos) {
    std::vector<std::string> before;
    std::vector<CString> beforeNames;
    uint64_t beforeBad = 0;
    if (!ReadChecksumList(text.substr(0, start), &before, &beforeNames, &beforeBad) &&
        beforeBad != badLine) {
      FuzzFail("line " + std::to_string(beforeBad) + " before line " + std::to_string(badLine) +
               " of " + Escaped(text));
    }
  }
  return 0;
}
