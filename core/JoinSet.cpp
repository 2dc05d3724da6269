#include "JoinSet.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CFile.h"
#include "PathParts.h"

namespace {

constexpr char kListEnding[] = ".sha256";
constexpr size_t kListEndingLength = sizeof(kListEnding) - 1;
// A split's list has a line of about 80 bytes per part; anything far bigger
// is not one of ours, and is not read into memory.
constexpr uint64_t kMaxListBytes = 16u << 20;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

CString Folded(const CString& text) {
  CString folded = text;
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
  return folded;
}

// Windows compares file names without case; ASCII folding covers the names
// a split writes.
bool SameName(const CString& a, const CString& b) { return Folded(a) == Folded(b); }

bool EndsWithFolded(const CString& text, const CString& ending) {
  return text.size() >= ending.size() && SameName(text.substr(text.size() - ending.size()), ending);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The chosen file's folder (no final separator but for a root) and name.
struct Place {
  CString folder;
  CString name;
};

Place PlaceOf(const CString& path) { return {FolderOrRoot(path), NameOf(path)}; }

CString InFolder(const Place& where, const CString& name) { return ::InFolder(where.folder, name); }

// The whole file, when it is small enough to be a list and can be read.
bool ReadSmallFile(const CString& path, std::string* text) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    const uint64_t length = file.GetLength();
    if (length > kMaxListBytes) return false;
    text->assign(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < text->size()) {
      const uint32_t count = file.Read(&(*text)[done], static_cast<uint32_t>(text->size() - done));
      if (count == 0) break;
      done += count;
    }
    text->resize(done);
  } catch (const CFileException&) {
    return false;  // unreadable: not a list the join can use
  }
  return true;
}

bool ReadListFile(const CString& path, std::vector<std::string>* hashes,
                  std::vector<CString>* names) {
  std::string text;
  return ReadSmallFile(path, &text) && ReadChecksumList(text, hashes, names) && !names->empty();
}

CString WithoutListEnding(const CString& name) {
  return name.substr(0, name.size() - kListEndingLength);
}

struct NumberedName {
  CString prefix;
  CString digits;  // the last run of decimal digits; empty when there is none
  CString suffix;
};

NumberedName SplitNumber(const CString& name) {
  size_t end = name.size();
  while (end > 0 && !IsDigit(name[end - 1])) --end;
  size_t start = end;
  while (start > 0 && IsDigit(name[start - 1])) --start;
  return {name.substr(0, start), name.substr(start, end - start), name.substr(end)};
}

// The number as a split writes it: no sign, no leading zero, not zero, in
// 64 bits.
bool CanonicalNumber(const CString& digits, uint64_t* number) {
  if (digits.empty() || digits[0] == '0') return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *number = value;
  return true;
}

// PREFIX without one final '_' or '-', then SUFFIX: File_.txt gives File.txt.
// A prefix that leaves nothing gives "joined" instead (_1.txt: joined.txt).
CString DefaultByName(const NumberedName& parts) {
  CString stem = parts.prefix;
  if (!stem.empty() && (stem.back() == '_' || stem.back() == '-')) stem.pop_back();
  if (stem.empty()) stem = "joined";
  return stem + parts.suffix;
}

// For a name without a number: "-joined" before its extension, so that the
// offer never is the file itself (notes.txt: notes-joined.txt).
CString DefaultForUnnumbered(const CString& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == CString::npos || dot == 0) return name + "-joined";
  return name.substr(0, dot) + "-joined" + name.substr(dot);
}

JoinSet SetOfOne(const CString& chosenPath, const Place& where) {
  JoinSet set;
  set.parts.push_back(chosenPath);
  set.folder = where.folder;
  const NumberedName numbered = SplitNumber(where.name);
  set.defaultName =
      numbered.digits.empty() ? DefaultForUnnumbered(where.name) : DefaultByName(numbered);
  return set;
}

JoinSet SetFromList(const CString& listPath, const Place& where, std::vector<std::string> hashes,
                    const std::vector<CString>& names) {
  JoinSet set;
  for (const CString& name : names) set.parts.push_back(InFolder(where, name));
  set.hashes = std::move(hashes);
  set.listPath = listPath;
  set.folder = where.folder;
  const Place list = PlaceOf(listPath);
  set.defaultName = WithoutListEnding(list.name);
  // A list named just ".sha256" names no file: offer what the parts' names give.
  if (set.defaultName.empty()) set.defaultName = DefaultByName(SplitNumber(names.front()));
  return set;
}

// The first list beside the chosen file (in name order) that names it.
bool FindListBeside(const Place& where, const std::vector<CString>& folderNames, JoinSet* set) {
  std::vector<CString> lists;
  for (const CString& name : folderNames) {
    if (EndsWithFolded(name, kListEnding) && !SameName(name, where.name)) lists.push_back(name);
  }
  std::sort(lists.begin(), lists.end(), [](const CString& a, const CString& b) {
    const CString foldedA = Folded(a), foldedB = Folded(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  for (const CString& list : lists) {
    std::vector<std::string> hashes;
    std::vector<CString> names;
    const CString listPath = InFolder(where, list);
    if (!ReadListFile(listPath, &hashes, &names)) continue;
    const bool namesChosen = std::any_of(names.begin(), names.end(),
                                         [&](const CString& n) { return SameName(n, where.name); });
    if (namesChosen) {
      *set = SetFromList(listPath, where, std::move(hashes), names);
      return true;
    }
  }
  return false;
}

JoinSet SetByName(const CString& chosenPath, const Place& where,
                  const std::vector<CString>& folderNames) {
  const NumberedName chosen = SplitNumber(where.name);
  uint64_t chosenNumber = 0;
  // A name the split would not write is no part of a numbered run.
  if (!CanonicalNumber(chosen.digits, &chosenNumber)) return SetOfOne(chosenPath, where);

  // Each number of a PREFIX NUMBER SUFFIX file, by the name it has on disk;
  // where several spellings of one number exist (a case-sensitive file
  // system), the chosen file's own spelling of PREFIX and SUFFIX wins.
  const CString prefix = Folded(chosen.prefix), suffix = Folded(chosen.suffix);
  std::unordered_map<uint64_t, CString> byNumber;
  for (const CString& name : folderNames) {
    if (name.size() <= prefix.size() + suffix.size()) continue;
    const CString folded = Folded(name);
    if (folded.compare(0, prefix.size(), prefix) != 0 ||
        folded.compare(folded.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    uint64_t number = 0;
    const CString digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!CanonicalNumber(digits, &number)) continue;
    const bool exact = name == chosen.prefix + digits + chosen.suffix;
    auto [entry, added] = byNumber.emplace(number, name);
    if (!added && exact) entry->second = name;
  }
  // The chosen file is there even if the listing missed it.
  byNumber[chosenNumber] = where.name;

  // The smallest step whose run n, 2n, ... reaches the chosen file without a
  // gap: a leftover part of another split (File_1.txt beside File_5.txt,
  // File_10.txt) does not cut the chosen file out of its set.
  std::vector<uint64_t> numbers;
  for (const auto& entry : byNumber) {
    if (chosenNumber % entry.first == 0) numbers.push_back(entry.first);
  }
  std::sort(numbers.begin(), numbers.end());
  uint64_t step = chosenNumber;
  for (uint64_t candidate : numbers) {
    uint64_t number = candidate;
    while (number < chosenNumber && byNumber.count(number) != 0) number += candidate;
    if (number == chosenNumber) {
      step = candidate;
      break;
    }
  }

  JoinSet set;
  set.folder = where.folder;
  set.defaultName = DefaultByName(chosen);
  for (uint64_t number = step;; number += step) {
    const auto found = byNumber.find(number);
    if (found == byNumber.end()) break;
    set.parts.push_back(number == chosenNumber ? chosenPath : InFolder(where, found->second));
    if (number > UINT64_MAX - step) break;
  }
  return set;
}

}  // namespace

bool ReadChecksumList(const std::string& text, std::vector<std::string>* hashes,
                      std::vector<CString>* names) {
  constexpr size_t kHexDigits = 64;
  std::vector<std::string> readHashes;
  std::vector<CString> readNames;
  std::unordered_set<CString> foldedNames;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    if (line.size() < kHexDigits + 3 || line[kHexDigits] != ' ' ||
        (line[kHexDigits + 1] != ' ' && line[kHexDigits + 1] != '*')) {
      return false;
    }
    std::string hash = line.substr(0, kHexDigits);
    if (!std::all_of(hash.begin(), hash.end(), IsHexDigit)) return false;
    std::transform(hash.begin(), hash.end(), hash.begin(), FoldAscii);

    const CString name = line.substr(kHexDigits + 2);
    // A plain name in the list's own folder: no folder, no drive, no control
    // character (which no Windows file name holds, and which sha256sum would
    // have escaped).
    if (name == "." || name == ".." || std::any_of(name.begin(), name.end(), [](char c) {
          return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
        })) {
      return false;
    }
    // A split names each part once; a list that repeats one is not a split's.
    if (!foldedNames.insert(Folded(name)).second) return false;
    readHashes.push_back(std::move(hash));
    readNames.push_back(name);
  }
  if (readNames.empty()) return false;
  *hashes = std::move(readHashes);
  *names = std::move(readNames);
  return true;
}

JoinSet FindJoinSet(const CString& chosenPath) {
  const Place where = PlaceOf(chosenPath);
  if (EndsWithFolded(where.name, kListEnding)) {
    std::vector<std::string> hashes;
    std::vector<CString> names;
    if (ReadListFile(chosenPath, &hashes, &names)) {
      return SetFromList(chosenPath, where, std::move(hashes), names);
    }
  }
  std::vector<CString> folderNames;
  const CString folder = where.folder.empty() ? CString(".") : where.folder;
  if (!CFile::NamesIn(folder.c_str(), &folderNames)) return SetOfOne(chosenPath, where);
  JoinSet set;
  if (FindListBeside(where, folderNames, &set)) return set;
  return SetByName(chosenPath, where, folderNames);
}
