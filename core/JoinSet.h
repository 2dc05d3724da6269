// JoinSet: the parts that a chosen file belongs to, and the name the joined
// file gets by default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CString.h"
#include "JobProgress.h"

struct JoinSet {
  // Full paths of the parts, in the order they are joined.
  std::vector<CString> parts;
  // With a checksum list: each part's SHA-256 in lower-case hex, one per part.
  // Empty when the set was found by name.
  std::vector<std::string> hashes;
  // The checksum list the set comes from (full path), or empty.
  CString listPath;
  // The length in bytes, its line feed included, of the header line that
  // every part after the first begins with and that the join takes off
  // them (the first part keeps it: it is the source's start); 0 for none.
  // A list gives it by its header comment (see ReadChecksumList); a set
  // found by name gets it when the user says so.
  uint32_t headerBytes = 0;
  // The folder the parts are in (full path, no final separator but for a root).
  CString folder;
  // The joined file's name (no folder) as the save dialog offers it.
  CString defaultName;

  // Why the chosen file gives nothing to join, said before the save dialog:
  // a list that cannot be read (problemName, the first line it cannot read,
  // counted from 1), or a part that is the only one found (problemName).
  // parts is empty unless problem is none.
  enum class Problem { none, unreadableList, onlyPart };
  Problem problem = Problem::none;
  CString problemName;
  uint64_t problemLine = 0;
};

// The set that the file at chosenPath (a full path: a part, or a checksum
// list) belongs to. It reads the folder's names once and the lists in it, and
// opens no part, so that it is quick enough for the window's own thread.
// - A chosen "NAME.sha256": its parts, in its order, with their hashes; the
//   default name is NAME. One that cannot be read as ReadChecksumList reads
//   lists is the problem unreadableList, with the first line it cannot
//   read: one that goes on past 16 MiB (no split's list) at the line that
//   crosses it, one that cannot be opened at line 1.
// - A list beside the chosen part ("*.sha256" in name order) that names it
//   and can be read gives the set as above. When none can, the first that
//   names it all the same is the problem unreadableList: "names it" for a
//   list that cannot be read means that a line of it holds the chosen name
//   (without ASCII case) after its start, a blank, '*' or '(', and ends
//   there or with ')' after it, as both forms of line write a name.
// - Otherwise by name, matching names without ASCII case as Windows does.
//   The runs the chosen name can belong to are these; of those that hold it,
//   the one of the most parts wins, and of equal ones the shortest PREFIX:
//   * the program's own names: PREFIX NUMBER SUFFIX, NUMBER the last run of
//     decimal digits as the split writes it (no leading zero, not 0, within
//     64 bits); n is the smallest such number from which PREFIX n SUFFIX,
//     PREFIX 2n SUFFIX and on reach the chosen file without a gap, and the
//     parts go on from there to the first one missing;
//   * numbers of a fixed width (x00, big.log.001, File_01.txt): PREFIX, the
//     numbers counting up by one at the width of the chosen one's (any tail
//     of its last run of digits), SUFFIX, from the lowest of 0 and 1 that
//     exists, up to the first missing;
//   * coreutils' letters at the end of the name (xaa, xab, ... xzz, or with
//     any fixed width), from PREFIX a..a, up to the first missing;
//   * coreutils' widening suffixes, letters or digits, when no width was
//     given to it: aa ... yz, zaaa ... zyzz, zzaaaa ...; 00 ... 89, 9000 ...
//     9899, 990000 ...: from PREFIX aa (00) when it and the next exist.
//   The default name is PREFIX without a final '.', '_' or '-', then SUFFIX
//   (big.log.001 gives big.log; "joined" stands for a PREFIX that leaves
//   nothing: _1.txt gives joined.txt). A name in no run of two parts or more
//   is the problem onlyPart.
JoinSet FindJoinSet(const CString& chosenPath);

// The longest header line a split repeats, its line feed included.
constexpr uint32_t kMaxHeaderBytes = 65536;

// The comment line a checksum list begins with when its split repeated the
// source's first line, bytes long (its line feed included), at the start of
// every part after the first; with its own line feed. ReadChecksumList reads
// it back.
std::string HeaderComment(uint64_t bytes);

// Reads a list as sha256sum writes it: "HEX  NAME" and "HEX *NAME" lines,
// or "SHA256 (NAME) = HEX" (its --tag form), hex in either case, each with a
// leading backslash when the name holds sha256sum's escapes (\\, \n, \r).
// A UTF-8 byte order mark, \r\n line ends, blank lines and '#' comment lines
// are passed over. False when any other line is not of those forms, or names
// something that is not a plain file name (after its escapes: a folder part,
// a drive, "." or "..", a control character), or a name comes twice (without
// ASCII case): a list of plain names only, so that a list cannot reach
// outside its folder. Text with no entry is no list. On false nothing is
// filled and *badLine (when given) is the first line, from 1, that cannot be
// read (for a list with no entry, the one after its last).
// A comment line, anywhere, of exactly the form
//   # header: N bytes repeated at the start of every part after the first
// (N in decimal, 1 to kMaxHeaderBytes) gives *headerBytes (when given; 0
// without one); any other comment, an N out of range included, is passed
// over as sha256sum passes it. Two such lines that differ make the list one
// that cannot be read, at the second: no join could be right for both.
bool ReadChecksumList(const std::string& text, std::vector<std::string>* hashes,
                      std::vector<CString>* names, uint64_t* badLine = nullptr,
                      uint32_t* headerBytes = nullptr);

// Whether a set found by name is one that a split repeating its header line
// wrote: the first part's first line, its line feed included, and every later part
// beginning with exactly those bytes.
// The file's first line with its line feed, when there is one in its first
// kMaxHeaderBytes; empty otherwise, or when it cannot be opened or read.
std::string FirstLineOf(const CString& path);
// Whether every part after the first begins with exactly line. It reads that
// many bytes of each and stops at the first that differs or cannot be opened
// or read (the join itself then says why). Thousands of parts take a while
// to open (about 0.9 s for 5,000 under Wine), so it runs as a job: progress
// hears Begin(0) and each part it opens as BeginCheck with an Advance(0),
// whose stop ends it (false).
bool LaterPartsBeginWith(const std::vector<CString>& parts, const std::string& line,
                         JobProgress& progress);
