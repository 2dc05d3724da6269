#include "CFileSplitter.h"

#include <algorithm>

#include "CFile.h"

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

SplitPlan Refused(UserMessage message) { return {0, 0, message}; }

}  // namespace

CFileSplitter::CFileSplitter(SplitterOwner& owner) : m_owner(owner) {}

SplitPlan CFileSplitter::Plan(const SplitOptions& options, uint64_t sourceSize) {
  switch (options.mode) {
    case EqualSize: {
      const uint64_t size = options.maxFileSize;
      if (size < 1) return Refused(UserMessage::needOneByte);
      if (sourceSize < 2) return Refused(UserMessage::needTwoBytes);
      return {sourceSize / size + (sourceSize % size != 0 ? 1 : 0), size};
    }
    case FileCount: {
      const uint64_t count = options.fileCount;
      if (count < 2) return Refused(UserMessage::needTwoFiles);
      if (sourceSize < 2) return Refused(UserMessage::needTwoBytes);
      if (sourceSize < count) return Refused(UserMessage::tooFewBytes);
      // Every part gets the share of an even split plus the remainder, so the
      // leading parts are full and the last ones may hold less or nothing.
      return {count, sourceSize - (count - 1) * (sourceSize / count)};
    }
    default:
      return {};
  }
}

SplitResult CFileSplitter::Run(CBlockReader& reader, const SplitOptions& options) {
  BusyScope busy(m_owner);
  const SplitPlan plan = Plan(options, reader.FileSize());
  if (plan.refusal) {
    m_owner.ShowMessage(*plan.refusal);
    return SplitResult::failure;
  }
  // A mode that is neither kind runs nothing.
  if (plan.count == 0) return SplitResult::failure;
  return WriteParts(reader, options, plan);
}

SplitResult CFileSplitter::WriteParts(CBlockReader& reader, const SplitOptions& options,
                                      SplitPlan plan) {
  reader.Rewind();
  CBlockReader::PieceRun pieces(reader);
  for (uint64_t index = 0; index < plan.count; ++index) {
    const CString name = options.OutputName(index + 1);
    CFile output;
    if (!output.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
      // The message's box shows the window as the run left it.
      pieces.Settle();
      m_owner.ShowMessage(UserMessage::outputOpen);
      return SplitResult::failure;
    }
    uint64_t written = 0;
    while (written < plan.target) {
      const uint32_t want = static_cast<uint32_t>(
          std::min<uint64_t>(CBlockReader::pieceLimit, plan.target - written));
      const uint32_t count = pieces.Read(want);
      if (count == 0) break;
      output.Write(pieces.Data(), count);
      written += count;
    }
    // A thrown error closes the part in CFile's destructor instead.
    output.Close();
  }
  return SplitResult::success;
}
