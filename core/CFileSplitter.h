// CFileSplitter: writes the file open in a block reader out again as numbered parts.
#pragma once

#include <cstdint>
#include <optional>

#include "CBlockReader.h"
#include "CString.h"
#include "JobProgress.h"
#include "SplitOptions.h"
#include "SplitterOwner.h"

enum class SplitResult { failure, success, cancelled };

// The parts a run writes: count files, each given the same target size
// (the last ones may hold less, or nothing, when the source runs out first).
// Options a split cannot use give no parts and the message that refuses them;
// a mode that is neither kind gives no parts and no message.
struct SplitPlan {
  uint64_t count = 0;
  uint64_t target = 0;
  std::optional<UserMessage> refusal;
};

class CFileSplitter {
 public:
  explicit CFileSplitter(SplitterOwner& owner);

  // Checks the options against the open source, showing the message that
  // refuses them, then copies the parts inside runner.Run, reading the source
  // through the reader in pieces of PieceRun::pieceSize bytes. The owner is
  // busy for the whole run and hears nothing from inside runner.Run: a part
  // that cannot be opened ends the run, and its message comes once
  // runner.Run has returned. The progress hears of the source's size, of each
  // part as it starts, and of the bytes copied so far before each read and
  // once more at the end. A stop closes and deletes the part being written
  // (the parts before it stay as written) and makes the run cancelled. File
  // errors are not caught here: the part being written is closed and the
  // error goes on to the caller.
  SplitResult Run(CBlockReader& reader, const SplitOptions& options, JobRunner& runner);
  // Runs the copy on the spot.
  SplitResult Run(CBlockReader& reader, const SplitOptions& options);

  // After a cancelled run: the part it deleted, named as OutputName names it,
  // and its number (1 for the first part); else empty and 0.
  const CString& CancelledPart() const { return m_cancelledPart; }
  uint64_t CancelledPartNumber() const { return m_cancelledNumber; }

  // Checks the options against a source of sourceSize bytes, in the order a
  // run reports them, and works out the parts they ask for.
  static SplitPlan Plan(const SplitOptions& options, uint64_t sourceSize);

 private:
  enum class Copied { all, outputOpenFailed, stopped };

  Copied CopyParts(CBlockReader& reader, const SplitOptions& options, const SplitPlan& plan,
                   JobProgress& progress);

  SplitterOwner& m_owner;
  CString m_cancelledPart;
  uint64_t m_cancelledNumber = 0;
};
