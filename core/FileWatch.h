// FileWatch: what became of the file shown, from what a check sees of it now:
// the length through the open handle, and which file its name leads to.
#pragma once

#include <cstdint>

#include "CFile.h"

enum class FileChange {
  unchanged,
  grown,      // longer than at the last check
  trimmed,    // shorter, but the block shown is still whole: only the size changed
  shorter,    // shorter than the end of the block shown
  replaced,   // the name leads to another file
  deleted,    // the name leads to no file that opens
  reappeared  // a file under the name again, after it was deleted
};

class FileWatch {
 public:
  // What a check sees of the name: no file (or none that opens: on Windows a
  // deleted file still held stays under its name, delete pending, and opens
  // for nobody), or the file it leads to.
  struct NameSeen {
    bool opens = false;
    CFile::Identity identity;
  };

  // The file just opened: its identity and length.
  void Start(const CFile::Identity& identity, uint64_t size);
  // Decides from the length now and the name, given where the block shown
  // ends, and takes the new length as the known one. After deleted, only a
  // file under the name again counts (reappeared); until then unchanged.
  FileChange Check(uint64_t size, const NameSeen& name, uint64_t shownEnd);

  uint64_t Size() const { return m_size; }
  const CFile::Identity& Identity() const { return m_identity; }
  bool Deleted() const { return m_deleted; }

 private:
  CFile::Identity m_identity;
  uint64_t m_size = 0;
  bool m_deleted = false;
};
