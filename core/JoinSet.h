// JoinSet: the parts that a chosen file belongs to, and the name the joined
// file gets by default.
#pragma once

#include <string>
#include <vector>

#include "CString.h"

struct JoinSet {
  // Full paths of the parts, in the order they are joined.
  std::vector<CString> parts;
  // With a checksum list: each part's SHA-256 in lower-case hex, one per part.
  // Empty when the set was found by name.
  std::vector<std::string> hashes;
  // The checksum list the set comes from (full path), or empty.
  CString listPath;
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

// The set that the file at chosenPath (a full path: a part, or a list that a
// split wrote) belongs to:
// - a list ("NAME.sha256" in sha256sum's text form, naming plain file names
//   in its own folder), chosen or beside the chosen part and naming it: the
//   list's parts, in its order, with their hashes; the default name is NAME
//   (the first such list in name order; one over 16 MiB is no split's);
// - otherwise by name: the file name is PREFIX, NUMBER (its last run of
//   decimal digits) and SUFFIX; n is the smallest NUMBER among the existing
//   PREFIX NUMBER SUFFIX files from which PREFIX n SUFFIX, PREFIX 2n SUFFIX
//   and on reach the chosen file without a gap, and the parts are those, on
//   up to the first one missing. PREFIX and SUFFIX match without ASCII case,
//   as Windows matches names; only numbers as the split writes them count
//   (no sign, no leading zero, not 0, within 64 bits). The default name is
//   PREFIX without a final '_' or '-', then SUFFIX ("joined" stands for a
//   PREFIX that leaves nothing: _1.txt gives joined.txt).
// A name without digits, or with a number the split does not write, is a
// set of one; without digits the default name is the name with "-joined"
// before its extension, so that it is never the part itself.
JoinSet FindJoinSet(const CString& chosenPath);

// Reads a list in sha256sum's text form: "HEX  NAME" or "HEX *NAME" lines,
// with \n or \r\n ends. False when any line is not of that form, or when a
// name is not a plain file name (a folder part, a drive, "." or "..", a
// control character), or a name comes twice (without ASCII case): a list of
// the split's own names only, so that a list cannot reach outside its folder.
// Empty text is no list. Hashes come in lower case; on false nothing is filled.
bool ReadChecksumList(const std::string& text, std::vector<std::string>* hashes,
                      std::vector<CString>* names);
