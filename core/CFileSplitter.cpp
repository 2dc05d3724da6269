#include "CFileSplitter.h"

#include <algorithm>

#include "CFile.h"

const char* const kNeedOneByteMessage = "You must have 1 or more bytes to split a file.";
const char* const kNeedTwoBytesMessage = "There must be at least 2 bytes in a file to split it!";
const char* const kNeedTwoFilesMessage = "You must have 2 or more files to split a file into.";
const char* const kTooFewBytesMessage =
    "The number of bytes is less than the total number of files you wish to create. Please try "
    "again.";
const char* const kOutputOpenMessage = "Error opening output file. Terminating split sequence.";

namespace {

// Holds the owner's busy state for as long as it lives, so that every way out
// of a run, a thrown file error included, ends it.
class BusyScope {
 public:
  explicit BusyScope(SplitterOwner& owner) : m_owner(owner) { m_owner.BeginBusy(); }
  ~BusyScope() { m_owner.EndBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  SplitterOwner& m_owner;
};

}  // namespace

CFileSplitter::CFileSplitter(SplitterOwner& owner) : m_owner(owner) {}

const char* CFileSplitter::Check(const SplitOptions& options, uint64_t sourceSize) {
  switch (options.mode) {
    case EqualSize:
      if (options.maxFileSize < 1) return kNeedOneByteMessage;
      if (sourceSize < 2) return kNeedTwoBytesMessage;
      return nullptr;
    case FileCount:
      if (options.fileCount < 2) return kNeedTwoFilesMessage;
      if (sourceSize < 2) return kNeedTwoBytesMessage;
      if (sourceSize < options.fileCount) return kTooFewBytesMessage;
      return nullptr;
    default:
      return nullptr;
  }
}

SplitPlan CFileSplitter::Plan(const SplitOptions& options, uint64_t sourceSize) {
  SplitPlan plan;
  switch (options.mode) {
    case EqualSize: {
      const uint64_t size = options.maxFileSize;
      plan.count = sourceSize / size + (sourceSize % size != 0 ? 1 : 0);
      plan.target = size;
      break;
    }
    case FileCount: {
      // Every part gets the share of an even split plus the remainder, so the
      // leading parts are full and the last ones may hold less or nothing.
      const uint64_t count = options.fileCount;
      const uint64_t even = sourceSize / count;
      plan.count = count;
      plan.target = sourceSize - (count - 1) * even;
      break;
    }
    default:
      break;
  }
  return plan;
}

SplitResult CFileSplitter::Run(CBlockReader& reader, const SplitOptions& options) {
  BusyScope busy(m_owner);
  if (options.mode != EqualSize && options.mode != FileCount) return SplitResult::failure;
  const uint64_t sourceSize = reader.FileSize();
  if (const char* refusal = Check(options, sourceSize)) {
    m_owner.ShowMessage(refusal);
    return SplitResult::failure;
  }
  return WriteParts(reader, options, Plan(options, sourceSize));
}

SplitResult CFileSplitter::WriteParts(CBlockReader& reader, const SplitOptions& options,
                                      SplitPlan plan) {
  reader.Rewind();
  // Zeroed once: the display rule looks only at the bytes a read returns, so
  // the bytes a shorter read leaves behind are never shown.
  char buffer[pieceLimit + 1] = {};
  for (uint64_t index = 0; index < plan.count; ++index) {
    const CString name = options.OutputName(index + 1);
    CFile output;
    if (!output.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
      m_owner.ShowMessage(kOutputOpenMessage);
      return SplitResult::failure;
    }
    uint64_t written = 0;
    while (written < plan.target) {
      const uint32_t want =
          static_cast<uint32_t>(std::min<uint64_t>(pieceLimit, plan.target - written));
      const uint32_t count = reader.ReadBlock(buffer, want, false);
      if (count == 0) break;
      output.Write(buffer, count);
      written += count;
    }
    // A thrown error closes the part in CFile's destructor instead.
    output.Close();
  }
  return SplitResult::success;
}
