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
      return {sourceSize / size + (sourceSize % size != 0 ? 1 : 0), size, std::nullopt};
    }
    case FileCount: {
      const uint64_t count = options.fileCount;
      if (count < 2) return Refused(UserMessage::needTwoFiles);
      if (sourceSize < 2) return Refused(UserMessage::needTwoBytes);
      if (sourceSize < count) return Refused(UserMessage::tooFewBytes);
      // Every part gets the share of an even split plus the remainder, so the
      // leading parts are full and the last ones may hold less or nothing.
      return {count, sourceSize - (count - 1) * (sourceSize / count), std::nullopt};
    }
    default:
      return {};
  }
}

SplitResult CFileSplitter::Run(CBlockReader& reader, const SplitOptions& options) {
  DirectRunner runner;
  return Run(reader, options, runner);
}

SplitResult CFileSplitter::Run(CBlockReader& reader, const SplitOptions& options,
                               JobRunner& runner) {
  m_cancelledPart.clear();
  m_cancelledNumber = 0;
  BusyScope busy(m_owner);
  const SplitPlan plan = Plan(options, reader.FileSize());
  if (plan.refusal) {
    m_owner.ShowMessage(*plan.refusal);
    return SplitResult::failure;
  }
  // A mode that is neither kind runs nothing.
  if (plan.count == 0) return SplitResult::failure;
  Copied copied = Copied::all;
  runner.Run([&](JobProgress& progress) { copied = CopyParts(reader, options, plan, progress); });
  switch (copied) {
    case Copied::outputOpenFailed:
      // Not from inside the run: it may be on another thread, and a box is a window.
      m_owner.ShowMessage(UserMessage::outputOpen);
      return SplitResult::failure;
    case Copied::stopped:
      return SplitResult::cancelled;
    case Copied::all:
      break;
  }
  // Also when the stop was asked for too late to find a part unfinished.
  return SplitResult::success;
}

CFileSplitter::Copied CFileSplitter::CopyParts(CBlockReader& reader, const SplitOptions& options,
                                               const SplitPlan& plan, JobProgress& progress) {
  const uint64_t size = reader.FileSize();
  progress.Begin(size);
  reader.Rewind();
  CBlockReader::PieceRun pieces(reader);
  uint64_t copied = 0;
  for (uint64_t index = 0; index < plan.count; ++index) {
    const uint64_t number = index + 1;
    const CString name = options.OutputName(number);
    progress.BeginPart(number, plan.count, name);
    CFile output;
    if (!output.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
      // The message's box, once the run is over, shows the window as the run left it.
      pieces.Settle();
      return Copied::outputOpenFailed;
    }
    pieces.StartPart();
    // What the source has left for this part: nothing is read past its end.
    const uint64_t part = std::min(plan.target, size - copied);
    uint64_t written = 0;
    do {
      // Asked once the part is open and before each read, never after its
      // last: a stop always finds this part unfinished.
      if (!progress.Advance(copied)) {
        // Its bytes are thrown away, so a failing close loses nothing.
        const CString path = output.GetFilePath();
        output.Abort();
        CFileException error;
        if (!CFile::Remove(path.c_str(), &error)) throw error;
        m_cancelledPart = name;
        m_cancelledNumber = number;
        return Copied::stopped;
      }
      if (part == 0) break;
      const uint32_t count = pieces.Read(static_cast<uint32_t>(
          std::min<uint64_t>(CBlockReader::PieceRun::pieceSize, part - written)));
      if (count == 0) break;
      output.Write(pieces.Data(), count);
      written += count;
      copied += count;
    } while (written < part);
    // A thrown error closes the part in CFile's destructor instead.
    output.Close();
  }
  // Every part is whole: a stop asked for now comes too late to undo any.
  progress.Advance(copied);
  return Copied::all;
}
