// CFileSplitter: writes the file open in a block reader out again as numbered parts.
#pragma once

#include <cstdint>
#include <optional>

#include "CBlockReader.h"
#include "SplitOptions.h"
#include "SplitterOwner.h"

enum class SplitResult : bool { failure = false, success = true };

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

  // Checks the options against the open source, then writes the parts, reading
  // the source through reader.ReadBlock. File errors are not caught here: the
  // part being written is closed and the error goes on to the caller.
  SplitResult Run(CBlockReader& reader, const SplitOptions& options);

  // Checks the options against a source of sourceSize bytes, in the order a
  // run reports them, and works out the parts they ask for.
  static SplitPlan Plan(const SplitOptions& options, uint64_t sourceSize);

 private:
  SplitResult WriteParts(CBlockReader& reader, const SplitOptions& options, SplitPlan plan);

  SplitterOwner& m_owner;
};
