#include "JoinSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CFile.h"
#include "PathParts.h"

namespace {

// The header comment, around its number.
constexpr char kHeaderCommentStart[] = "# header: ";
constexpr char kHeaderCommentEnd[] = " bytes repeated at the start of every part after the first";

}  // namespace

std::string HeaderComment(uint64_t bytes) {
  return kHeaderCommentStart + std::to_string(bytes) + kHeaderCommentEnd + "\n";
}

namespace {

constexpr char kListEnding[] = ".sha256";
constexpr size_t kListEndingLength = sizeof(kListEnding) - 1;
// A split's list has a line of about 80 bytes per part; no more than this is
// read into memory, and a list that goes on past it is not one of ours.
constexpr uint64_t kMaxListBytes = 16u << 20;
constexpr size_t kHexDigits = 64;

bool EndsWithFolded(const CString& text, const CString& ending) {
  return text.size() >= ending.size() && SameName(text.substr(text.size() - ending.size()), ending);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The chosen file's folder (no final separator but for a root) and name.
struct Place {
  CString folder;
  CString name;
};

Place PlaceOf(const CString& path) { return {FolderOrRoot(path), NameOf(path)}; }

CString InFolder(const Place& where, const CString& name) { return ::InFolder(where.folder, name); }

// Up to count bytes from the start of the file (fewer when it is shorter);
// *more, when given, says whether it goes on past them. False when it cannot
// be opened or read.
bool ReadStart(const CString& path, uint64_t count, std::string* bytes, bool* more = nullptr) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    const uint64_t length = file.GetLength();
    if (more) *more = length > count;
    bytes->assign(static_cast<size_t>(std::min(length, count)), '\0');
    size_t done = 0;
    while (done < bytes->size()) {
      const uint32_t got = file.Read(&(*bytes)[done], static_cast<uint32_t>(bytes->size() - done));
      if (got == 0) break;
      done += got;
    }
    bytes->resize(done);
  } catch (const CFileException&) {
    return false;
  }
  return true;
}

// The lines of a list's text: a UTF-8 mark before the first is dropped, and so
// is the \r of a \r\n end. A final line end ends the last line, no more.
void ForEachLine(const std::string& text, const std::function<bool(const std::string&)>& line) {
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(start, end - start);
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (!line(content)) return;
    start = end + 1;
  }
}

// A line that sha256sum -c passes over: empty, blanks only, or a comment.
bool IsSkipped(const std::string& line) {
  if (!line.empty() && line[0] == '#') return true;
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The N of a header comment, or 0 for any other line: only the form a split
// writes counts, so that a comment of someone's own is never taken for one.
uint32_t HeaderCommentBytes(const std::string& line) {
  static const std::string start = kHeaderCommentStart, end = kHeaderCommentEnd;
  if (line.size() <= start.size() + end.size() || line.compare(0, start.size(), start) != 0 ||
      line.compare(line.size() - end.size(), end.size(), end) != 0) {
    return 0;
  }
  const std::string digits = line.substr(start.size(), line.size() - start.size() - end.size());
  // Past six digits it is out of range whatever they say.
  if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), IsDigit)) return 0;
  const unsigned long value = std::stoul(digits);
  return value <= kMaxHeaderBytes ? static_cast<uint32_t>(value) : 0;
}

// sha256sum's escapes in a name on a line that starts with a backslash.
bool Unescape(const std::string& escaped, std::string* name) {
  name->clear();
  for (size_t k = 0; k < escaped.size(); ++k) {
    if (escaped[k] != '\\') {
      name->push_back(escaped[k]);
      continue;
    }
    if (++k == escaped.size()) return false;
    switch (escaped[k]) {
      case '\\':
        name->push_back('\\');
        break;
      case 'n':
        name->push_back('\n');
        break;
      case 'r':
        name->push_back('\r');
        break;
      default:
        return false;
    }
  }
  return true;
}

// A plain name in the list's own folder: no folder, no drive, no control
// character (which no Windows file name holds).
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(), [](char c) {
           return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
         });
}

// One line of a list: "HEX  NAME", "HEX *NAME" or "SHA256 (NAME) = HEX",
// each also with sha256sum's leading backslash for a name with escapes.
bool ReadListLine(std::string line, std::string* hash, std::string* name) {
  const bool escaped = !line.empty() && line[0] == '\\';
  if (escaped) line.erase(0, 1);
  static const std::string tag = "SHA256 (", tagEnd = ") = ";
  std::string written;
  if (line.compare(0, tag.size(), tag) == 0) {
    if (line.size() < tag.size() + tagEnd.size() + kHexDigits) return false;
    const size_t hexAt = line.size() - kHexDigits;
    if (line.compare(hexAt - tagEnd.size(), tagEnd.size(), tagEnd) != 0) return false;
    *hash = line.substr(hexAt);
    written = line.substr(tag.size(), hexAt - tagEnd.size() - tag.size());
  } else {
    if (line.size() < kHexDigits + 2 || line[kHexDigits] != ' ' ||
        (line[kHexDigits + 1] != ' ' && line[kHexDigits + 1] != '*')) {
      return false;
    }
    *hash = line.substr(0, kHexDigits);
    written = line.substr(kHexDigits + 2);
  }
  if (!std::all_of(hash->begin(), hash->end(), IsHexDigit)) return false;
  *hash = FoldedName(*hash);
  if (escaped) {
    if (!Unescape(written, name)) return false;
  } else {
    *name = std::move(written);
  }
  return IsPlainName(*name);
}

// ReadChecksumList, for text that may be cut short (the rest unread).
bool ReadList(const std::string& text, bool cut, std::vector<std::string>* hashes,
              std::vector<CString>* names, uint64_t* badLine, uint32_t* headerBytes) {
  std::vector<std::string> readHashes;
  std::vector<CString> readNames;
  std::unordered_set<CString> foldedNames;
  // A cut list's last line may be cut too: only whole lines are read.
  const size_t lastEnd = text.rfind('\n');
  const std::string whole =
      !cut ? text : (lastEnd == std::string::npos ? std::string() : text.substr(0, lastEnd + 1));
  uint64_t number = 0;
  bool readable = true;
  uint32_t header = 0;
  ForEachLine(whole, [&](const std::string& line) {
    ++number;
    if (IsSkipped(line)) {
      const uint32_t said = HeaderCommentBytes(line);
      readable = said == 0 || header == 0 || said == header;
      if (said != 0) header = said;
      return readable;
    }
    std::string hash, name;
    // A split names each part once; a list that repeats one is not a split's.
    readable = ReadListLine(line, &hash, &name) && foldedNames.insert(FoldedName(name)).second;
    if (!readable) return false;
    readHashes.push_back(std::move(hash));
    readNames.push_back(std::move(name));
    return true;
  });
  // No entry at all, or a list that goes on past what is read: the line
  // after the last one read is where it fails.
  if (readable && (cut || readNames.empty())) {
    ++number;
    readable = false;
  }
  if (!readable) {
    if (badLine) *badLine = number;
    return false;
  }
  *hashes = std::move(readHashes);
  *names = std::move(readNames);
  if (headerBytes) *headerBytes = header;
  return true;
}

// Whether a list's text names the file, even where it cannot be read: a
// line holds the name after its start, a blank, '*' or '(', and ends there
// or with ')' after it (without ASCII case).
bool TextNames(const std::string& text, const CString& name) {
  const CString wanted = FoldedName(name);
  bool named = false;
  ForEachLine(text, [&](const std::string& line) {
    const CString folded = FoldedName(line);
    for (size_t at = folded.find(wanted); at != CString::npos && !named;
         at = folded.find(wanted, at + 1)) {
      const size_t after = at + wanted.size();
      const bool startsRight =
          at == 0 || folded[at - 1] == ' ' || folded[at - 1] == '*' || folded[at - 1] == '(';
      const bool endsRight = after == folded.size() || folded[after] == ')';
      named = startsRight && endsRight;
    }
    return !named;
  });
  return named;
}

// What reading a list gave: its entries, or the first line it cannot read.
struct ListFile {
  bool readable = false;
  std::vector<std::string> hashes;
  std::vector<CString> names;
  uint64_t badLine = 1;  // a list that cannot be opened fails at its first line
  uint32_t headerBytes = 0;
  std::string text;
};

ListFile ReadListFile(const CString& path) {
  ListFile list;
  bool cut = false;
  if (!ReadStart(path, kMaxListBytes, &list.text, &cut)) return list;
  list.readable =
      ReadList(list.text, cut, &list.hashes, &list.names, &list.badLine, &list.headerBytes);
  return list;
}

CString WithoutListEnding(const CString& name) {
  return name.substr(0, name.size() - kListEndingLength);
}

// PREFIX without one final '.', '_' or '-', then SUFFIX: File_.txt gives
// File.txt, big.log. gives big.log. A prefix that leaves nothing gives
// "joined" instead (_1.txt: joined.txt).
CString DefaultName(const CString& prefix, const CString& suffix) {
  CString stem = prefix;
  if (!stem.empty() && (stem.back() == '_' || stem.back() == '-' || stem.back() == '.')) {
    stem.pop_back();
  }
  if (stem.empty()) stem = "joined";
  return stem + suffix;
}

JoinSet Problem(const Place& where, JoinSet::Problem problem, const CString& name,
                uint64_t line = 0) {
  JoinSet set;
  set.folder = where.folder;
  set.problem = problem;
  set.problemName = name;
  set.problemLine = line;
  return set;
}

JoinSet SetFromList(const CString& listPath, const Place& where, ListFile list) {
  JoinSet set;
  for (const CString& name : list.names) set.parts.push_back(InFolder(where, name));
  set.hashes = std::move(list.hashes);
  set.listPath = listPath;
  set.headerBytes = list.headerBytes;
  set.folder = where.folder;
  set.defaultName = WithoutListEnding(NameOf(listPath));
  // A list named just ".sha256" names no file: offer what the first part's
  // name gives without its number (or with "-joined" when it has none).
  if (set.defaultName.empty()) {
    const CString& first = list.names.front();
    const size_t end = first.find_last_of("0123456789");
    const size_t start = end == CString::npos ? end : first.find_last_not_of("0123456789", end);
    set.defaultName = end == CString::npos
                          ? first + "-joined"
                          : DefaultName(first.substr(0, start == CString::npos ? 0 : start + 1),
                                        first.substr(end + 1));
  }
  return set;
}

// The lists beside the chosen file, in name order (without ASCII case first).
std::vector<CString> ListsBeside(const Place& where, const std::vector<CString>& folderNames) {
  std::vector<CString> lists;
  for (const CString& name : folderNames) {
    if (EndsWithFolded(name, kListEnding) && !SameName(name, where.name)) lists.push_back(name);
  }
  std::sort(lists.begin(), lists.end(), [](const CString& a, const CString& b) {
    const CString foldedA = FoldedName(a), foldedB = FoldedName(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  return lists;
}

// The first list beside the chosen file that names it and can be read; or,
// when none can, the first that names it, as a problem.
bool FindListBeside(const Place& where, const std::vector<CString>& folderNames, JoinSet* set) {
  std::optional<JoinSet> unreadable;
  for (const CString& name : ListsBeside(where, folderNames)) {
    const CString listPath = InFolder(where, name);
    ListFile list = ReadListFile(listPath);
    if (list.readable) {
      const bool namesChosen =
          std::any_of(list.names.begin(), list.names.end(),
                      [&](const CString& n) { return SameName(n, where.name); });
      if (namesChosen) {
        *set = SetFromList(listPath, where, std::move(list));
        return true;
      }
    } else if (!unreadable && TextNames(list.text, where.name)) {
      unreadable = Problem(where, JoinSet::Problem::unreadableList, name, list.badLine);
    }
  }
  if (!unreadable) return false;
  *set = std::move(*unreadable);
  return true;
}

// The folder's names, looked up as Windows matches them, without ASCII case;
// where several spellings of one name exist (a case-sensitive file system),
// the one asked for wins.
class FolderNames {
 public:
  explicit FolderNames(const std::vector<CString>& names) : m_exact(names.begin(), names.end()) {
    for (const CString& name : names) m_folded.emplace(FoldedName(name), name);
  }
  // The name on disk, or null.
  const CString* Find(const CString& name) const {
    const auto exact = m_exact.find(name);
    if (exact != m_exact.end()) return &*exact;
    const auto folded = m_folded.find(FoldedName(name));
    return folded == m_folded.end() ? nullptr : &folded->second;
  }
  bool Has(const CString& name) const { return Find(name) != nullptr; }

 private:
  std::unordered_set<CString> m_exact;
  std::unordered_map<CString, CString> m_folded;
};

// A run of parts by name: PREFIX, a counter, SUFFIX.
struct NamedRun {
  CString prefix;
  CString suffix;
  std::vector<CString> names;  // as on disk, in join order
};

// Takes run when it holds the chosen file and beats best: more parts, or as
// many with a shorter PREFIX (a wider counter).
void Consider(NamedRun run, const CString& chosen, std::optional<NamedRun>* best) {
  if (std::none_of(run.names.begin(), run.names.end(),
                   [&](const CString& name) { return SameName(name, chosen); })) {
    return;
  }
  if (*best &&
      ((*best)->names.size() > run.names.size() || ((*best)->names.size() == run.names.size() &&
                                                    (*best)->prefix.size() <= run.prefix.size()))) {
    return;
  }
  *best = std::move(run);
}

// Follows a counter from first while its names exist; next gives the
// following counter, false at the counter's end.
NamedRun Follow(const FolderNames& folder, const CString& prefix, const CString& suffix,
                CString counter, const std::function<bool(CString&)>& next) {
  NamedRun run{prefix, suffix, {}};
  for (;;) {
    const CString* name = folder.Find(prefix + counter + suffix);
    if (!name) break;
    run.names.push_back(*name);
    if (!next(counter)) break;
  }
  return run;
}

// Counts up by one at a fixed width in the digits from low to high: false past
// the last of the width.
bool CountUp(CString& counter, char low, char high) {
  for (size_t k = counter.size(); k-- > 0;) {
    if (counter[k] != high) {
      ++counter[k];
      return true;
    }
    counter[k] = low;
  }
  return false;
}

// coreutils' order of suffixes when their length is not given: two digits
// whose first is not the highest, then the highest and three such, then two
// highest and four (yz, zaaa; 89, 9000). A suffix of that form is at stage
// k: k highest, then k + 2 more, the first of them not the highest.
bool IsWidenedSuffix(const CString& suffix, char high) {
  if (suffix.size() < 2 || suffix.size() % 2 != 0) return false;
  const size_t stage = suffix.size() / 2 - 1;
  return std::all_of(suffix.begin(), suffix.begin() + static_cast<ptrdiff_t>(stage),
                     [&](char c) { return c == high; }) &&
         suffix[stage] != high;
}

bool NextWidened(CString& counter, char low, char high) {
  const size_t stage = counter.size() / 2 - 1;
  CString tail = counter.substr(stage);
  if (CountUp(tail, low, high) && tail[0] != high) {
    counter = counter.substr(0, stage) + tail;
    return true;
  }
  counter = CString(stage + 1, high) + CString(stage + 3, low);
  return true;
}

// The runs of coreutils' names that the chosen name's last run of the
// alphabet [low, high] can belong to, at each place that run may start:
// fixed width (-a N) from the lowest name, or widening from two.
void ConsiderCounters(const FolderNames& folder, const CString& name, size_t runStart,
                      size_t runEnd, char low, char high, bool fromOne, const CString& chosen,
                      std::optional<NamedRun>* best) {
  const CString suffix = name.substr(runEnd);
  for (size_t start = runStart; start < runEnd; ++start) {
    const CString prefix = name.substr(0, start);
    const size_t width = runEnd - start;
    CString first(width, low);
    CString second = first;
    CountUp(second, low, high);
    auto has = [&](const CString& counter) { return folder.Has(prefix + counter + suffix); };
    // Numbers may start at 1 (--numeric-suffixes=1); letters start at aa.
    CString from = first;
    if (!has(first) && fromOne && has(second)) from = second;
    if (has(from)) {
      Consider(Follow(folder, prefix, suffix, from,
                      [&](CString& counter) { return CountUp(counter, low, high); }),
               chosen, best);
    }
    if (IsWidenedSuffix(name.substr(start, width), high)) {
      CString firstOfTwo(2, low), secondOfTwo = firstOfTwo;
      CountUp(secondOfTwo, low, high);
      if (has(firstOfTwo) && has(secondOfTwo)) {
        Consider(Follow(folder, prefix, suffix, firstOfTwo,
                        [&](CString& counter) { return NextWidened(counter, low, high); }),
                 chosen, best);
      }
    }
  }
}

// The number as the program's split writes it: no sign, no leading zero, not
// zero, in 64 bits.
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

// The program's own names: n, 2n, 3n... from the incrementer n. n is the
// smallest number among the existing PREFIX NUMBER SUFFIX files from which
// the run reaches the chosen file without a gap: a leftover part of another
// split (File_1.txt beside File_5.txt, File_10.txt) does not cut it out.
void ConsiderOwnNames(const std::vector<CString>& folderNames, const CString& prefixAsChosen,
                      const CString& digits, const CString& suffixAsChosen, const CString& chosen,
                      std::optional<NamedRun>* best) {
  uint64_t chosenNumber = 0;
  if (!CanonicalNumber(digits, &chosenNumber)) return;
  const CString prefix = FoldedName(prefixAsChosen), suffix = FoldedName(suffixAsChosen);
  std::unordered_map<uint64_t, CString> byNumber;
  for (const CString& name : folderNames) {
    if (name.size() <= prefix.size() + suffix.size()) continue;
    const CString folded = FoldedName(name);
    if (folded.compare(0, prefix.size(), prefix) != 0 ||
        folded.compare(folded.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    uint64_t number = 0;
    const CString its = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!CanonicalNumber(its, &number)) continue;
    const bool exact = name == prefixAsChosen + its + suffixAsChosen;
    auto [entry, added] = byNumber.emplace(number, name);
    if (!added && exact) entry->second = name;
  }
  byNumber[chosenNumber] = chosen;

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
  NamedRun run{prefixAsChosen, suffixAsChosen, {}};
  for (uint64_t number = step;; number += step) {
    const auto found = byNumber.find(number);
    if (found == byNumber.end()) break;
    run.names.push_back(found->second);
    if (number > UINT64_MAX - step) break;
  }
  Consider(std::move(run), chosen, best);
}

JoinSet SetByName(const CString& chosenPath, const Place& where, std::vector<CString> folderNames) {
  // The chosen file is there even if the listing missed it.
  folderNames.push_back(where.name);
  const FolderNames folder(folderNames);
  const CString& name = where.name;
  std::optional<NamedRun> best;

  size_t digitsEnd = name.size();
  while (digitsEnd > 0 && !IsDigit(name[digitsEnd - 1])) --digitsEnd;
  size_t digitsStart = digitsEnd;
  while (digitsStart > 0 && IsDigit(name[digitsStart - 1])) --digitsStart;
  if (digitsStart < digitsEnd) {
    ConsiderOwnNames(folderNames, name.substr(0, digitsStart),
                     name.substr(digitsStart, digitsEnd - digitsStart), name.substr(digitsEnd),
                     name, &best);
    ConsiderCounters(folder, name, digitsStart, digitsEnd, '0', '9', true, name, &best);
  }
  size_t lettersStart = name.size();
  while (lettersStart > 0 && IsLower(name[lettersStart - 1])) --lettersStart;
  if (lettersStart < name.size()) {
    ConsiderCounters(folder, name, lettersStart, name.size(), 'a', 'z', false, name, &best);
  }

  if (!best || best->names.size() < 2) {
    return Problem(where, JoinSet::Problem::onlyPart, name);
  }
  JoinSet set;
  set.folder = where.folder;
  set.defaultName = DefaultName(best->prefix, best->suffix);
  for (const CString& part : best->names) {
    set.parts.push_back(part == name ? chosenPath : InFolder(where, part));
  }
  return set;
}

}  // namespace

bool ReadChecksumList(const std::string& text, std::vector<std::string>* hashes,
                      std::vector<CString>* names, uint64_t* badLine, uint32_t* headerBytes) {
  return ReadList(text, false, hashes, names, badLine, headerBytes);
}

std::string FirstLineOf(const CString& path) {
  std::string start;
  if (!ReadStart(path, kMaxHeaderBytes, &start)) return {};
  const size_t lineFeed = start.find('\n');
  if (lineFeed == std::string::npos) return {};
  start.resize(lineFeed + 1);
  return start;
}

bool LaterPartsBeginWith(const std::vector<CString>& parts, const std::string& line,
                         JobProgress& progress) {
  progress.Begin(0);
  std::string start;
  for (size_t index = 1; index < parts.size(); ++index) {
    progress.BeginCheck(index + 1, parts.size(), NameOf(parts[index]));
    if (!progress.Advance(0)) return false;
    if (!ReadStart(parts[index], line.size(), &start) || start != line) return false;
  }
  return true;
}

JoinSet FindJoinSet(const CString& chosenPath) {
  const Place where = PlaceOf(chosenPath);
  if (EndsWithFolded(where.name, kListEnding)) {
    ListFile list = ReadListFile(chosenPath);
    if (!list.readable) {
      return Problem(where, JoinSet::Problem::unreadableList, where.name, list.badLine);
    }
    return SetFromList(chosenPath, where, std::move(list));
  }
  std::vector<CString> folderNames;
  const CString folder = where.folder.empty() ? CString(".") : where.folder;
  if (!CFile::NamesIn(folder.c_str(), &folderNames)) {
    return Problem(where, JoinSet::Problem::onlyPart, where.name);
  }
  JoinSet set;
  if (FindListBeside(where, folderNames, &set)) return set;
  return SetByName(chosenPath, where, std::move(folderNames));
}
