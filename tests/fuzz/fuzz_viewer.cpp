// The block reader and the split engine on small real files, driven by random
// commands with random texts and options. After every command the window's
// log (pulls, pushes, messages, busy), every push and the controls must be
// what a model of the viewer predicts, a position never passes the size, and
// after every split the folder holds exactly the files the model expects: the
// parts are slices of the source that together rebuild it, and the file being
// viewed is unchanged.
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BlockText.h"
#include "CBlockReader.h"
#include "CFileSplitter.h"
#include "FuzzCheck.h"
#include "RecordingOwner.h"
#include "Sha256.h"
#include "SplitOptions.h"

namespace {

using Controls = RecordingOwner::Controls;
using Disk = std::map<std::string, std::string>;  // full path -> content

constexpr size_t kMostCommands = 48;
constexpr uint64_t kMostParts = 64;

// One folder for the whole run, on a memory file system where there is one.
std::string g_dir;
// Commands carried out over the whole run, for its closing figures.
uint64_t g_commands = 0;

void PrintCommands() {
  std::fprintf(stderr, "Commands run: %llu\n", static_cast<unsigned long long>(g_commands));
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
}

void MakeFolder() {
  std::string base = "/dev/shm";
  if (access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/plankview-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) FuzzFail("cannot make a folder under " + base);
  g_dir = pattern;
  atexit(RemoveFolder);
}

void EmptyFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(g_dir)) {
    std::filesystem::remove_all(entry.path());
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) FuzzFail("cannot write the fixture " + path);
}

Disk ReadFolder() {
  Disk disk;
  for (const auto& entry : std::filesystem::directory_iterator(g_dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    disk[entry.path().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return disk;
}

// What the viewer should do, written from how it is meant to behave rather
// than from its code. It keeps the window's controls, the reader's fields
// and the open file's offset, and logs what the window would see.
class ViewerModel {
 public:
  explicit ViewerModel(Disk& disk) : m_disk(disk) {}

  Controls controls;
  std::vector<std::string> events;
  std::vector<Controls> pushes;

  bool IsOpen() const { return m_open; }
  uint64_t Size() const { return m_content.size(); }
  const std::string& Source() const { return m_content; }
  uint32_t Jump() const { return m_jump; }

  void Open(const std::string& path) {
    controls.path = path;
    m_open = false;  // the file open before is closed first
    const auto file = m_disk.find(path);
    // A missing file or a folder fails quietly; a path's length is no reason.
    if (file == m_disk.end()) return;
    m_open = true;
    m_path = path;
    m_content = file->second;
    m_mark = MarkOfContent(m_content);
    m_shownCount = 0;
    Pull();
    m_fields.size = m_content.size();
    m_offset = 0;
    m_fields.position = 0;
    Push();
    Next();
  }

  void Close() { m_open = false; }

  // The block on display, and every one after it, as a hex dump or as text.
  void ShowAs(bool hex) {
    m_hex = hex;
    if (!m_open || m_shownCount == 0) return;
    Pull();
    MakeDisplay();
    Push();
  }

  void Next() { ReadBlock(m_jump, false); }
  void Back() { ReadBlock(m_jump, true); }

  void Beginning() {
    if (!m_open) return;
    m_offset = 0;
    Next();
  }

  void End() {
    if (!m_open) return;
    const uint64_t size = m_content.size();
    m_offset = size;
    if (size <= m_jump) return;
    m_offset = size - m_jump;
    ReadBlock(m_jump, false);
  }

  // Where the rule leaves the choice, the viewer takes the point in 64 bits
  // (every offset of a large file can be reached), shows the first block for
  // a point inside it, and leaves the offset where it was when the block
  // would start at or past the end.
  void GoTo() {
    Pull();
    if (!m_open) return;
    if (m_fields.jumpTo.empty()) {
      Message("Please specify a range from 1 to 9999 when setting the jump.");
      return;
    }
    const uint64_t point = Number64(m_fields.jumpTo);
    if (point < m_jump) {
      m_offset = 0;
    } else {
      if (point - m_jump >= m_content.size()) return;
      m_offset = point - m_jump;
    }
    Next();
  }

  void SetJump() {
    Pull();
    const uint32_t value = static_cast<uint32_t>(Number64(m_fields.jump));
    if (value < 1 || value > 9999) {
      Message("Please specify a range from 1 to 9999 when setting the jump.");
      return;
    }
    m_jump = value;
  }

  void Rewind() {
    if (m_open) m_offset = 0;
  }

  // Returns the parts written when the split completes.
  std::optional<std::vector<std::string>> Split(const SplitOptions& options) {
    std::optional<std::vector<std::string>> parts;
    events.push_back("begin busy");
    if (options.mode == EqualSize || options.mode == FileCount) {
      const uint64_t size = m_content.size();
      if (const char* refusal = Refusal(options, size)) {
        Message(refusal);
      } else {
        uint64_t count = options.fileCount;
        uint64_t target = size - (count - 1) * (count ? size / count : 0);
        if (options.mode == EqualSize) {
          count = (size + options.maxFileSize - 1) / options.maxFileSize;
          target = options.maxFileSize;
        }
        parts = WriteParts(options, count, target);
      }
    }
    events.push_back("end busy");
    return parts;
  }

 private:
  static const char* Refusal(const SplitOptions& options, uint64_t size) {
    if (options.mode == EqualSize) {
      if (options.maxFileSize < 1) return "You must have 1 or more bytes to split a file.";
      if (size < 2) return "There must be at least 2 bytes in a file to split it!";
    } else {
      if (options.fileCount < 2) return "You must have 2 or more files to split a file into.";
      if (size < 2) return "There must be at least 2 bytes in a file to split it!";
      if (size < options.fileCount) {
        return "The number of bytes is less than the total number of files you wish to create. "
               "Please try again.";
      }
    }
    return nullptr;
  }

  static std::string PartName(const SplitOptions& options, uint64_t k) {
    return options.mask + std::to_string(static_cast<int64_t>(k) * options.incrementer) +
           options.extension;
  }

  static std::string Folded(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  static std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

  std::optional<std::vector<std::string>> WriteParts(const SplitOptions& options, uint64_t count,
                                                     uint64_t target) {
    // The list of the source's name and ".sha256" in the first part's folder:
    // a part of its name (without ASCII case) is refused before anything else.
    std::string list;
    if (options.writeChecksums) {
      const std::string first = PartName(options, 1);
      list = first.substr(0, first.rfind('/') + 1) + NameOf(m_path) + ".sha256";
      for (uint64_t k = 1; k <= count; ++k) {
        const std::string name = PartName(options, k);
        if (Folded(name) == Folded(list)) {
          Message("A part of this split would be named " + NameOf(name) +
                  ", like its checksum list. Change the mask or the extension.");
          return std::nullopt;
        }
      }
    }
    // More than a thousand files are asked about, and the window answers No.
    const uint64_t files = count + (options.writeChecksums ? 1 : 0);
    if (files > 1000) {
      events.push_back("many files: " + std::to_string(files));
      return std::nullopt;
    }
    // Files of the parts' names (and the list's) that are there already, but
    // the source: the window is asked about the first (and answers yes).
    std::vector<std::string> outputs;
    for (uint64_t k = 1; k <= count; ++k) outputs.push_back(PartName(options, k));
    if (!list.empty()) outputs.push_back(list);
    for (const std::string& name : outputs) {
      if (m_disk.count(name) != 0 && !(m_open && name == m_path)) {
        events.push_back("question: " + NameOf(name));
        break;
      }
    }
    std::vector<std::string> names;
    m_offset = 0;
    int64_t number = 0;
    for (uint64_t i = 0; i < count; ++i) {
      number += options.incrementer;
      const std::string name = options.mask + std::to_string(number) + options.extension;
      if (!CanCreate(name)) {
        Message("Error opening output file. Terminating split sequence.");
        return std::nullopt;
      }
      names.push_back(name);
      std::string& part = m_disk[name];
      part.clear();
      const uint64_t partStart = m_offset;
      while (part.size() < target) {
        const uint64_t want = std::min<uint64_t>(kSplitRead, target - part.size());
        const uint64_t start = m_offset;
        if (ReadSplitPiece(want, partStart) == 0) break;
        part += m_content.substr(start, m_offset - start);
      }
    }
    if (!list.empty()) {
      if (!CanCreate(list)) {
        Message("Error opening output file. Terminating split sequence.");
        return std::nullopt;
      }
      std::string text;
      for (const std::string& name : names) {
        const std::string& part = m_disk[name];
        Sha256 hash;
        hash.Update(part.data(), part.size());
        text += Sha256::Hex(hash.Finish()) + "  " + NameOf(name) + "\n";
      }
      m_disk[list] = text;
    }
    return names;
  }

  // A split reads in large pieces, each shown as the 10000-byte piece of its
  // part's grid that holds its last byte, up to its end: as reading the part
  // 10000 bytes at a time would have shown it.
  static constexpr uint64_t kSplitRead = 256 * 1024;

  uint64_t ReadSplitPiece(uint64_t length, uint64_t partStart) {
    if (!m_open) return 0;
    const uint64_t size = m_content.size();
    const uint64_t count = m_offset < size ? std::min<uint64_t>(length, size - m_offset) : 0;
    if (count == 0) return 0;
    Pull();
    const uint64_t end = m_offset + count;
    m_shownStart = partStart + (end - 1 - partStart) / 10000 * 10000;
    m_shownCount = end - m_shownStart;
    MakeDisplay();
    m_offset = end;
    m_fields.position = m_offset;
    Push();
    return count;
  }

  // Outputs go into the folder itself; a name in a missing folder, the file
  // being viewed (held without sharing) or a name of more than 255 bytes,
  // which no file system here takes, cannot be created.
  bool CanCreate(const std::string& name) const {
    return name.size() <= g_dir.size() + 1 + 255 && name.size() > g_dir.size() + 1 &&
           name.compare(0, g_dir.size() + 1, g_dir + "/") == 0 &&
           name.find('/', g_dir.size() + 1) == std::string::npos && !(m_open && name == m_path);
  }

  uint32_t ReadBlock(uint32_t length, bool backward) {
    if (!m_open) return 0;
    if (backward) {
      if (m_offset <= length) return 0;
      // Fewer than two blocks before: the seek before the start is refused
      // and the offset stays at 0.
      m_offset = m_offset >= 2ull * length ? m_offset - 2ull * length : 0;
    }
    const uint64_t size = m_content.size();
    const uint64_t count = m_offset < size ? std::min<uint64_t>(length, size - m_offset) : 0;
    if (count == 0) return 0;
    Pull();
    m_shownStart = m_offset;
    m_shownCount = count;
    MakeDisplay();
    m_offset += count;
    m_fields.position = m_offset;
    Push();
    return static_cast<uint32_t>(count);
  }

  // A file that starts with the UTF-8 mark is UTF-8, with a UTF-16 mark UTF-16.
  static FileMark MarkOfContent(const std::string& content) {
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) return FileMark::utf8;
    if (content.compare(0, 2, "\xFF\xFE") == 0) return FileMark::utf16le;
    if (content.compare(0, 2, "\xFE\xFF") == 0) return FileMark::utf16be;
    return FileMark::none;
  }

  // The jump texts' number rule: blanks, one sign, digits, modulo 2^64.
  // (The 32-bit reading is its low 32 bits.)
  static uint64_t Number64(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    const bool minus = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return minus ? ~value + 1 : value;
  }

  void Pull() {
    events.push_back("pull");
    m_fields = controls;
  }
  void Push() {
    events.push_back("push");
    controls = m_fields;
    pushes.push_back(controls);
  }
  void Message(const std::string& text) { events.push_back("message: " + text); }

  // The text of the block's bytes from where it starts, as the file's first
  // bytes say to read them, or its hex dump (what text that is, BlockText's
  // tests check).
  void MakeDisplay() {
    const std::string block = m_content.substr(m_shownStart, m_shownCount);
    const uint64_t size = m_content.size();
    if (m_hex) {
      MakeHexDump(m_fields.display, block.data(), block.size(), m_shownStart, size >> 32 != 0);
    } else {
      MakeBlockText(m_fields.display, block.data(), block.size(), m_mark, m_shownStart,
                    m_shownStart + m_shownCount >= size);
    }
  }

  Disk& m_disk;
  Controls m_fields;  // the reader's data-exchange fields
  bool m_open = false;
  std::string m_path;
  std::string m_content;
  FileMark m_mark = FileMark::none;
  bool m_hex = false;
  uint64_t m_shownStart = 0, m_shownCount = 0;  // the block on display; none yet when 0
  uint64_t m_offset = 0;
  uint32_t m_jump = 2047;
};

std::string Show(const Controls& c) {
  return "{path " + Escaped(c.path) + ", display " + Escaped(c.display) + ", jump " +
         Escaped(c.jump) + ", jump to " + Escaped(c.jumpTo) + ", position " +
         std::to_string(c.position) + ", size " + std::to_string(c.size) + "}";
}

bool Same(const Controls& a, const Controls& b) {
  return a.path == b.path && a.display == b.display && a.jump == b.jump && a.jumpTo == b.jumpTo &&
         a.position == b.position && a.size == b.size;
}

// A seeded run of pseudo-random numbers, for long sources from a few input bytes.
class Pseudo {
 public:
  explicit Pseudo(uint32_t seed) : m_state(seed | 1) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }

 private:
  uint32_t m_state;
};

void AppendUtf8(std::string& text, uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A character of text: mostly ASCII, else Latin, Cyrillic, Japanese or an
// emoji, now and then a zero (zeros of 256).
uint32_t TextCharacter(Pseudo& pseudo, uint8_t zeros) {
  const uint32_t r = pseudo.Next();
  if ((r & 0xff) < zeros) return 0;
  switch (r >> 8 & 7) {
    case 0:
      return 0xA0 + (r >> 12) % 0x60;
    case 1:
      return 0x400 + (r >> 12) % 0x100;
    case 2:
      return 0x3040 + (r >> 12) % 0x100;
    case 3:
      return 0x1F600 + (r >> 12) % 0x50;
    default:
      return 0x20 + (r >> 12) % 0x5F;
  }
}

// Source bytes: raw from the input, a longer run made from a seed with a
// chosen share of zero bytes, or text in UTF-8 or UTF-16 (a few bytes of it
// broken now and then); any of them sometimes after a mark, text in UTF-16
// mostly after its own.
std::string Content(FuzzedDataProvider& input) {
  const int kind = input.ConsumeIntegralInRange(0, 4);
  if (kind == 0) return input.ConsumeBytesAsString(input.ConsumeIntegral<uint8_t>());
  const uint32_t length = input.ConsumeIntegralInRange<uint32_t>(0, 30000);
  Pseudo pseudo(input.ConsumeIntegral<uint32_t>());
  const uint8_t zeros = input.ConsumeIntegral<uint8_t>();
  const uint8_t broken = input.ConsumeIntegral<uint8_t>();
  const char* const marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  int mark = input.ConsumeIntegralInRange(0, 3);
  if (kind >= 3 && input.ConsumeBool()) mark = kind - 1;
  std::string bytes = marks[mark];
  if (kind == 1) {
    for (uint32_t i = 0; i < length; ++i) {
      const uint32_t r = pseudo.Next();
      bytes += (r & 0xff) < zeros ? '\0' : static_cast<char>(r >> 8);
    }
    return bytes;
  }
  while (bytes.size() < length) {
    const uint32_t c = TextCharacter(pseudo, zeros);
    if (kind == 2) {
      AppendUtf8(bytes, c);
    } else {
      const bool big = kind == 4;
      const auto unit = [&bytes, big](uint32_t u) {
        bytes += static_cast<char>(big ? u >> 8 : u & 0xff);
        bytes += static_cast<char>(big ? u & 0xff : u >> 8);
      };
      if (c < 0x10000) {
        unit(c);
      } else {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    // A byte anywhere, which may break a character or a pair.
    const uint32_t r = pseudo.Next();
    if ((r & 0xff) < broken / 16) bytes += static_cast<char>(r >> 8);
  }
  return bytes;
}

// A text for a number box: anything at all, or a number the edges are near
// (block sizes, the file size and a block past it, the 32-bit wrap) with
// blanks, a sign and a tail.
std::string NumberText(FuzzedDataProvider& input, uint64_t size, uint32_t jump) {
  if (input.ConsumeIntegralInRange(0, 3) == 0) return input.ConsumeRandomLengthString(24);
  const uint64_t bases[] = {0,           1,    jump,  2ull * jump, size,
                            size + jump, 9999, 10000, 1ull << 32,  1ull << 63};
  uint64_t value = bases[input.ConsumeIntegralInRange<size_t>(0, std::size(bases) - 1)];
  value += static_cast<uint64_t>(input.ConsumeIntegralInRange<int64_t>(-3, 3));
  const size_t blanks = input.ConsumeIntegralInRange(0, 2);
  std::string text(blanks, " \t\n\v\f\r"[input.ConsumeIntegralInRange(0, 5)]);
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 1:
      text += '+';
      break;
    case 2:
      text += '-';
      break;
    default:
      break;
  }
  text += std::to_string(value);
  if (input.ConsumeBool()) text += input.ConsumeRandomLengthString(4);
  return text;
}

std::string NamePart(FuzzedDataProvider& input, const char* alphabet, size_t most) {
  std::string part(input.ConsumeIntegralInRange<size_t>(0, most), '\0');
  const size_t letters = std::strlen(alphabet);
  for (char& c : part) c = alphabet[input.ConsumeIntegralInRange<size_t>(0, letters - 1)];
  return part;
}

// Options as the dialog hands them over (a mask of at most 30 characters is
// not required of the engine, so long masks test the limit of a name), with at
// most kMostParts parts so that an input stays quick.
SplitOptions Options(FuzzedDataProvider& input, uint64_t size) {
  SplitOptions options;
  switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
      options.mode = input.ConsumeIntegral<int32_t>();
      // The model knows the two byte plans and modes that run nothing; parts
      // of N lines are checked against split -l by their own tests.
      if (options.mode == LinesPerFile) options.mode = LinesPerFile + 1;
      break;
    case 1:
    case 2:
    case 3:
    case 4:
      options.mode = FileCount;
      break;
    default:
      options.mode = EqualSize;
      break;
  }
  const uint32_t number = input.ConsumeBool() ? input.ConsumeIntegralInRange<uint32_t>(0, 70)
                                              : input.ConsumeIntegral<uint32_t>();
  // Sometimes more than a thousand parts, which the window declines to write.
  const bool many = input.ConsumeIntegralInRange(0, 15) == 0;
  if (options.mode == FileCount) {
    options.fileCount = number;
    if (options.fileCount > kMostParts && options.fileCount <= size) options.fileCount = kMostParts;
    if (many) options.fileCount = input.ConsumeIntegralInRange<uint32_t>(1001, 5000);
  } else {
    options.maxFileSize = number;
    if (number != 0 && size / number >= kMostParts) {
      options.maxFileSize = static_cast<uint32_t>((size + kMostParts - 1) / kMostParts);
    }
    if (many && size > 1000) {
      options.maxFileSize = input.ConsumeIntegralInRange<uint64_t>(1, size / 1001);
    }
  }
  options.incrementer = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, 3)
                                            : input.ConsumeIntegralInRange(1, 9999);
  switch (input.ConsumeIntegralInRange(0, 8)) {
    case 0:
      options.mask = g_dir + "/nosuch/p";
      break;
    case 8:
      // The start of a list's name: some number may complete it.
      options.mask = g_dir + (input.ConsumeBool() ? "/s1.bin.sha" : "/S2.BIN.sha");
      options.incrementer = 256 >> input.ConsumeIntegralInRange(0, 8);
      break;
    case 1:
      options.mask = g_dir + "/" + std::string(input.ConsumeIntegralInRange(240, 255), 'm');
      break;
    case 2:
      options.mask = g_dir + "/s";
      break;
    default:
      options.mask = g_dir + "/" + NamePart(input, "sp_.b-", 4);
      break;
  }
  const char* extensions[] = {".bin", ".txt", ""};
  options.extension = input.ConsumeBool() ? extensions[input.ConsumeIntegralInRange(0, 2)]
                                          : NamePart(input, ".binx", 4);
  options.writeChecksums = input.ConsumeBool();
  return options;
}

// The buttons whose command needs nothing but the press, by the command
// number of the input that presses them; the box whose text goes into the trace.
struct Button {
  int op;
  const char* name;
  void (CBlockReader::*reader)();
  void (ViewerModel::*model)();
  std::string Controls::*box;
};

constexpr Button kButtons[] = {
    {3, "close", &CBlockReader::Close, &ViewerModel::Close, nullptr},
    {4, "next", &CBlockReader::Next, &ViewerModel::Next, nullptr},
    {5, "back", &CBlockReader::Back, &ViewerModel::Back, nullptr},
    {6, "beginning", &CBlockReader::Beginning, &ViewerModel::Beginning, nullptr},
    {7, "end", &CBlockReader::End, &ViewerModel::End, nullptr},
    {10, "set jump", &CBlockReader::SetJump, &ViewerModel::SetJump, &Controls::jump},
    {11, "go to", &CBlockReader::GoTo, &ViewerModel::GoTo, &Controls::jumpTo},
    {12, "rewind", &CBlockReader::Rewind, &ViewerModel::Rewind, nullptr},
};

const Button* FindButton(int op) {
  for (const Button& button : kButtons) {
    if (button.op == op) return &button;
  }
  return nullptr;
}

// Anything else in the folder (a part, perhaps with a long name), a missing
// file, the folder itself, or a name too long to open.
std::string OtherPath(FuzzedDataProvider& input, const Disk& disk) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      auto file = disk.begin();
      std::advance(file, input.ConsumeIntegralInRange<size_t>(0, disk.size() - 1));
      return file->first;
    }
    case 1:
      return g_dir + "/none.bin";
    case 2:
      return g_dir;
    default:
      return g_dir + "/" + std::string(input.ConsumeIntegralInRange(250, 260), 'x');
  }
}

struct Run {
  Disk disk;
  ViewerModel model{disk};
  RecordingOwner window;
  CBlockReader reader{window};
  CFileSplitter splitter{window};
  std::vector<std::string> trace;

  Run() {
    window.Attach(reader);
    window.manyFilesAnswer = false;
  }

  // As the window does it: the path goes into its box first.
  void Open(const std::string& path) {
    trace.push_back("open " + path);
    window.controls.path = path;
    reader.Open(path);
    model.Open(path);
  }

  // Held: as the window runs it, its pushes kept for one at the end (or at a
  // message), so only those copies reach the controls.
  void Split(const SplitOptions& options, bool held) {
    const bool unknownMode = options.mode != EqualSize && options.mode != FileCount;
    trace.push_back(
        std::string(held ? "held split" : "split") + ": mode " + std::to_string(options.mode) +
        ", max size " + std::to_string(options.maxFileSize) + ", count " +
        std::to_string(options.fileCount) + ", incrementer " + std::to_string(options.incrementer) +
        ", mask " + Escaped(options.mask) + ", extension " + Escaped(options.extension) +
        (options.writeChecksums ? ", checksums" : ""));
    window.holdPushes = held;
    const SplitResult result = splitter.Run(reader, options);
    window.Flush();
    window.holdPushes = false;
    const auto parts = model.Split(options);
    if (held) KeepOnlyTheFlushedPushes();
    Compare(unknownMode);
    if (!unknownMode && (result == SplitResult::success) != parts.has_value()) {
      Fail(result == SplitResult::success ? "the split succeeded, expected a failure"
                                          : "the split failed, expected it to complete");
    }
    if (parts) CheckParts(*parts, model.Source());
    CompareFolder();
  }

  void Press(const Button& button) {
    trace.push_back(button.box ? std::string(button.name) + " (" +
                                     Escaped(window.controls.*button.box) + ")"
                               : button.name);
    (reader.*button.reader)();
    (model.*button.model)();
  }

  // The model's pushes a held run hands on: the last one before each message,
  // and the last one at the end, each once.
  void KeepOnlyTheFlushedPushes() {
    std::vector<Controls> flushed;
    size_t pushes = 0;
    bool owed = false;
    for (const std::string& event : model.events) {
      if (event == "push") {
        ++pushes;
        owed = true;
      } else if (event.rfind("message: ", 0) == 0 && owed) {
        flushed.push_back(model.pushes[pushes - 1]);
        owed = false;
      }
    }
    if (owed) flushed.push_back(model.pushes[pushes - 1]);
    model.pushes = flushed;
  }

  [[noreturn]] void Fail(const std::string& what) {
    std::string report = "after these commands:\n";
    for (const std::string& step : trace) report += "  " + step + "\n";
    FuzzFail(report + what);
  }

  void Compare(bool unknownMode = false) {
    std::vector<std::string> events = window.events;
    // Whether a mode that runs no split shows the wait cursor is left open.
    if (unknownMode && events == std::vector<std::string>{"begin busy", "end busy"}) {
      events = model.events;
    }
    if (events != model.events) {
      std::string report = "events differ.\n  got:";
      for (const std::string& e : events) report += " [" + Escaped(e) + "]";
      report += "\n  expected:";
      for (const std::string& e : model.events) report += " [" + Escaped(e) + "]";
      Fail(report);
    }
    if (window.pushes.size() != model.pushes.size()) {
      Fail(std::to_string(window.pushes.size()) + " pushes reached the controls, expected " +
           std::to_string(model.pushes.size()));
    }
    for (size_t i = 0; i < window.pushes.size(); ++i) {
      const Controls& push = window.pushes[i];
      if (push.position > push.size)
        Fail("push " + std::to_string(i) + " passes the size: " + Show(push));
      if (!Same(push, model.pushes[i])) {
        Fail("push " + std::to_string(i) + " differs.\n  got: " + Show(push) +
             "\n  expected: " + Show(model.pushes[i]));
      }
    }
    if (!Same(window.controls, model.controls)) {
      Fail("controls differ.\n  got: " + Show(window.controls) +
           "\n  expected: " + Show(model.controls));
    }
    window.ClearLog();
    model.events.clear();
    model.pushes.clear();
  }

  // A split that completes leaves parts that together are the source, read
  // back from the disk.
  void CheckParts(const std::vector<std::string>& names, const std::string& source) {
    std::string joined;
    for (const std::string& name : names) {
      std::ifstream in(name, std::ios::binary);
      joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (joined != source) {
      Fail(std::to_string(names.size()) + " parts hold " + std::to_string(joined.size()) +
           " bytes that are not the source's " + std::to_string(source.size()));
    }
  }

  void CompareFolder() {
    const Disk found = ReadFolder();
    for (const auto& [path, bytes] : disk) {
      const auto file = found.find(path);
      if (file == found.end()) Fail("missing file " + path);
      if (file->second != bytes) {
        Fail("file " + path + " holds " + std::to_string(file->second.size()) +
             " bytes that differ from the expected " + std::to_string(bytes.size()));
      }
    }
    for (const auto& [path, bytes] : found) {
      if (!disk.count(path)) Fail("unexpected file " + path);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFolder();
  atexit(PrintCommands);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  EmptyFolder();
  const std::string first = g_dir + "/s1.bin";
  const std::string second = g_dir + "/s2.bin";
  Run run;
  run.disk[first] = Content(input);
  run.disk[second] = Content(input);
  WriteFile(first, run.disk[first]);
  WriteFile(second, run.disk[second]);

  for (size_t step = 0; step < kMostCommands && input.remaining_bytes() > 0; ++step) {
    const uint64_t fileSize = run.model.IsOpen() ? run.model.Size() : 0;
    const int op = input.ConsumeIntegralInRange(0, 14);
    if (const Button* button = FindButton(op)) {
      run.Press(*button);
    } else {
      switch (op) {
        case 0:
        case 1:
          run.Open(input.ConsumeBool() ? first : second);
          break;
        case 2:
          run.Open(OtherPath(input, run.disk));
          break;
        case 14: {
          const bool hex = input.ConsumeBool();
          run.reader.ShowAs(hex ? BlockForm::hex : BlockForm::text);
          run.model.ShowAs(hex);
          run.trace.push_back(hex ? "hex" : "text");
          break;
        }
        case 8:
        case 9: {
          // Typing into a box without pressing its button changes nothing yet.
          const int box = input.ConsumeIntegralInRange(0, 2);
          const std::string text = box == 2 ? input.ConsumeRandomLengthString(16)
                                            : NumberText(input, fileSize, run.model.Jump());
          static std::string Controls::*const boxes[] = {&Controls::jump, &Controls::jumpTo,
                                                         &Controls::display};
          static const char* const names[] = {"jump", "jump to", "display"};
          run.window.controls.*boxes[box] = run.model.controls.*boxes[box] = text;
          run.trace.push_back(std::string("type ") + names[box] + " " + Escaped(text));
          break;
        }
        default:
          // The engine runs only with a file open.
          if (run.model.IsOpen()) {
            const bool held = input.ConsumeBool();
            run.Split(Options(input, fileSize), held);
          }
          break;
      }
    }
    ++g_commands;
    run.Compare();
  }
  run.CompareFolder();
  return 0;
}
