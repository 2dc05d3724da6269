// CFileJoiner: puts the parts of a split back together into one file,
// checking each part against its checksum when the set has them.
#pragma once

#include <cstdint>
#include <functional>

#include "CString.h"
#include "JobProgress.h"
#include "JoinSet.h"

struct JoinOutcome {
  enum class Kind {
    joined,        // every part copied (and matching its checksum)
    cancelled,     // stopped on request; nothing written is left
    missingPart,   // name: a part that is not there; nothing written is left
    damagedPart,   // name: the first part, in join order, whose copied bytes differ from its
                   // checksum; nothing written is left
    outputIsPart,  // the output is one of the parts, by any spelling or link; nothing written
  };
  Kind kind = Kind::joined;
  CString name;        // the part's file name (no folder) for missingPart and damagedPart
  uint64_t parts = 0;  // parts joined
};

class CFileJoiner {
 public:
  // The bytes of a part read and written at a time.
  static constexpr uint32_t pieceSize = 256u << 10;

  CFileJoiner() = default;
  // beforeEachHash is called on a hashing thread before each piece of a part
  // is hashed, so that a test can hold the hashing (it must return once the
  // test lets it, also after a stop); not for a set with a header.
  explicit CFileJoiner(std::function<void()> beforeEachHash);

  // Joins the set's parts into the file at outputPath. Everything but the
  // check of the set's shape runs inside runner.Run, on its thread:
  // - each part is found and opened once, for its identity and length,
  //   reported as BeginCheck (number, count, file name) and an Advance(0)
  //   whose stop ends the join; a missing part ends it as missingPart, and
  //   an output that is one of the parts (by any spelling or link) as
  //   outputIsPart, with nothing written;
  // - the copy goes to a file of its own beside the output, with a short
  //   name, and only a whole join gives it the output's name, replacing the
  //   file there (whatever its size): no other ending leaves anything under
  //   the output's name or the temporary one, and the temporary file is
  //   deleted before Run returns;
  // - the progress hears the total bytes, each part as it starts (BeginPart)
  //   and the bytes done before each read;
  // - with checksums, each piece copied is hashed, the very bytes written
  //   (read back from the join's own output, which nobody else may write,
  //   where the hashing falls behind); while the last hashes are awaited
  //   the progress is asked Advance(total) every 50 ms or so. A part whose
  //   bytes do not match its line is damagedPart: the first such part in
  //   join order, or else the first part missing. A part found wrong ends
  //   the copy at the next part's start. A stop that comes once every part
  //   is copied and checked is too late;
  // - with a header (set.headerBytes), the first part's first line must be that
  //   long and every later part must begin with those very bytes, which the
  //   copy leaves out (the total and the bytes done count what is written);
  //   a part that does not is damagedPart, unless a part before it is: the
  //   first part, or the first later part found without it, and the copy ends there.
  //   The checksums are of the parts as stored, the header included, and
  //   are worked out on the job's own thread.
  // File errors (a part that is held or cannot be read, an output that is
  // held, read-only or cannot be written, the temporary file or the final
  // rename refused) are thrown as CFileException, naming the file, once the
  // temporary file is gone.
  JoinOutcome Join(const JoinSet& set, const CString& outputPath, JobRunner& runner);

 private:
  std::function<void()> m_beforeEachHash;
};
