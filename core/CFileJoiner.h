// CFileJoiner: puts the parts of a split back together into one file,
// checking each part against its checksum when the set has them.
#pragma once

#include <cstdint>

#include "CString.h"
#include "JobProgress.h"
#include "JoinSet.h"

struct JoinOutcome {
  enum class Kind {
    joined,        // every part copied (and matching its checksum)
    cancelled,     // stopped on request; the incomplete output deleted
    missingPart,   // name: a part that is not there; nothing written
    damagedPart,   // name: the first part, in join order, that differs from its checksum
    outputIsPart,  // the output is one of the parts, by any spelling or link; nothing written
  };
  Kind kind = Kind::joined;
  CString name;        // the part's file name (no folder) for missingPart and damagedPart
  uint64_t parts = 0;  // parts joined
};

class CFileJoiner {
 public:
  // Joins the set's parts into the file at outputPath (created, or replaced
  // once it is known not to be a part). The copy runs inside runner.Run,
  // which hears the total bytes, each part as it starts (number, count, its
  // file name) and the bytes done before each read; a stop deletes the
  // incomplete output. Checksums are worked out beside the copy, and while
  // the last are awaited the progress is asked Advance(total) every 50 ms or
  // so; a stop that comes once every part is copied and checked is too late.
  // Every ending but joined leaves no output behind; a missing part, an
  // output that is a part and a part that will not open are found before
  // anything is written. File errors (the output that cannot be opened or
  // written, a part that cannot be opened or read) are thrown as
  // CFileException, naming the file, after the incomplete output is deleted.
  JoinOutcome Join(const JoinSet& set, const CString& outputPath, JobRunner& runner);
};
