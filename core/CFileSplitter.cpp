#include "CFileSplitter.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CFile.h"
#include "JoinSet.h"
#include "LineCuts.h"
#include "LineFeedScan.h"
#include "LineParts.h"
#include "PartHasher.h"
#include "PathParts.h"
#include "ReadBuffer.h"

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

// Past this many names the look-ups before the copy are a job of their own.
constexpr uint64_t askEvery = 1024;
// Past this many files the owner is asked before anything is looked up.
constexpr uint64_t manyFiles = 1000;

// The source as the walk before the copy reads it: every read first asks
// whether to go on, and once told to stop it reads nothing more, so that
// even a cut that would read a whole part of one long line ends at once.
class AskingSource final : public LineSource {
 public:
  AskingSource(LineSource& source, std::function<bool()> keepGoing)
      : m_source(source), m_keepGoing(std::move(keepGoing)) {}
  uint32_t ReadAt(uint64_t offset, char* buffer, uint32_t count) override {
    if (!m_stopped && !m_keepGoing()) m_stopped = true;
    return m_stopped ? 0 : m_source.ReadAt(offset, buffer, count);
  }
  bool Stopped() const { return m_stopped; }

 private:
  LineSource& m_source;
  std::function<bool()> m_keepGoing;
  bool m_stopped = false;
};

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
    case LinesPerFile: {
      if (options.linesPerFile < 1) return Refused(UserMessage::needOneLine);
      if (sourceSize < 2) return Refused(UserMessage::needTwoBytes);
      return {1, options.linesPerFile, std::nullopt};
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
  m_deletedPart.clear();
  m_deletedNumber = 0;
  m_partsWritten = 0;
  m_sourceGrew = false;
  m_header.clear();
  // Measured once: the plan, the walks and the copy all follow this size,
  // whatever a writer does to the file meanwhile.
  m_sourceSize = reader.FileSize();
  BusyScope busy(m_owner);
  SplitPlan plan = Plan(options, m_sourceSize);
  if (!plan.refusal && options.RepeatsHeader()) plan.refusal = ReadHeader(reader, options);
  if (plan.refusal) {
    m_owner.ShowMessage(*plan.refusal);
    return SplitResult::failure;
  }
  // A mode that is none of the kinds runs nothing.
  if (plan.count == 0) return SplitResult::failure;
  const CString list = options.writeChecksums ? ListPath(reader, options) : CString();
  const bool byLines = options.mode == LinesPerFile;
  const bool linesKnown = byLines && LinesKnown(reader);
  if (linesKnown) {
    plan.count = std::max<uint64_t>(LineParts::PartCount(m_knownLines, options.linesPerFile), 1);
  }
  // Parts of at most a size cut at line ends, and parts of lines not yet
  // counted, are counted by a walk through the source; the plan's count is
  // the least there can be. Both checks come before the walk on what the
  // plan already knows, and after it again.
  const bool walk = (options.atLineEnds && options.mode == EqualSize) || (byLines && !linesKnown);
  if (NamesAPartLikeTheList(options, plan.count, list)) return SplitResult::failure;
  bool asked = false;
  if (!MayWriteThatMany(options, plan.count, asked)) return SplitResult::declined;
  if (walk) {
    bool counted = false;
    runner.Run([&](JobProgress& progress) {
      counted = byLines ? CountLines(reader, options, plan, progress)
                        : CountCuts(reader, options, plan, progress);
    });
    if (!counted) return SplitResult::declined;
    if (NamesAPartLikeTheList(options, plan.count, list)) return SplitResult::failure;
    if (!asked && !MayWriteThatMany(options, plan.count, asked)) return SplitResult::declined;
  }
  Existing existing;
  bool looked = false;
  auto lookUp = [&](JobProgress& progress) {
    looked = FindExisting(reader, options, plan.count, list, existing, progress);
  };
  // Looking for many names is a job of its own; the usual few are looked for
  // on the spot.
  if (plan.count > askEvery) {
    runner.Run(lookUp);
  } else {
    DirectRunner direct;
    direct.Run(lookUp);
  }
  if (!looked) return SplitResult::declined;
  if (existing.count > 0 && !m_owner.ConfirmReplace(NameOf(existing.first), existing.count - 1,
                                                    FolderOf(existing.first))) {
    return SplitResult::declined;
  }
  Copied copied = Copied::all;
  runner.Run([&](JobProgress& progress) { copied = CopyParts(reader, options, plan, progress); });
  switch (copied) {
    case Copied::outputOpenFailed:
      // Not from inside the run: it may be on another thread, and a box is a window.
      m_owner.ShowMessage(UserMessage::outputOpen);
      return SplitResult::failure;
    case Copied::stopped:
      return SplitResult::cancelled;
    case Copied::shorter:
      return SplitResult::shorter;
    case Copied::all:
      break;
  }
  // Also when the stop was asked for too late to find a part unfinished.
  m_partsWritten = plan.count;
  try {
    m_sourceGrew = reader.CurrentSize() > m_sourceSize;
  } catch (const CFileException&) {
    // Every part is whole either way; only the note that it grew is lost.
  }
  return SplitResult::success;
}

std::optional<UserMessage> CFileSplitter::ReadHeader(CBlockReader& reader,
                                                     const SplitOptions& options) {
  // One byte more than the longest header: a line feed there is too late.
  const auto most = static_cast<uint32_t>(
      std::min<uint64_t>(m_sourceSize, uint64_t{SplitOptions::maxHeaderLength} + 1));
  CString head(most, '\0');
  CBlockReader::SourceProbe probe(reader);
  head.resize(probe.ReadAt(0, head.data(), most));
  const size_t feed = head.find('\n');
  if (feed != CString::npos && feed < SplitOptions::maxHeaderLength) {
    head.resize(feed + 1);
  } else if (feed != CString::npos || m_sourceSize > SplitOptions::maxHeaderLength) {
    return UserMessage::headerTooLong;
  }
  // Else the source is one line without a line feed, the whole of it.
  if (options.mode == EqualSize && options.maxFileSize <= head.size()) {
    return UserMessage::headerFillsPart;
  }
  m_header = std::move(head);
  return std::nullopt;
}

bool CFileSplitter::LinesKnown(const CBlockReader& reader) const {
  const FileMark mark = reader.Mark();
  return m_linesKnown && m_knownLinesSize == m_sourceSize && mark != FileMark::utf16le &&
         mark != FileMark::utf16be;
}

bool CFileSplitter::NamesAPartLikeTheList(const SplitOptions& options, uint64_t count,
                                          const CString& list) {
  if (list.empty()) return false;
  const uint64_t number = options.NumberNamed(NameOf(list));
  if (number == 0 || number > count) return false;
  // The number gives the list's name; the part must also be in its folder.
  const CString part = CFile::FullPathFor(options.OutputName(number).c_str());
  if (!SameName(part, list)) return false;
  m_owner.ShowNamedMessage(UserMessage::partNamedLikeList, NameOf(part));
  return true;
}

bool CFileSplitter::MayWriteThatMany(const SplitOptions& options, uint64_t count, bool& asked) {
  const uint64_t files = count + (options.writeChecksums ? 1 : 0);
  if (files <= manyFiles) return true;
  asked = true;
  return m_owner.ConfirmManyFiles(files,
                                  FolderOf(CFile::FullPathFor(options.OutputName(1).c_str())));
}

namespace {

struct IdentityHash {
  size_t operator()(const CFile::Identity& id) const {
    return std::hash<uint64_t>()(id.index * 31 + id.volume);
  }
};
using IdentitySet = std::unordered_set<CFile::Identity, IdentityHash>;

// The cuts of a split at line ends, in the kind its mode asks for. By size,
// the parts after the first have a repeated header's bytes less room.
LineCuts CutsFor(LineSource& source, uint64_t size, const SplitOptions& options,
                 const SplitPlan& plan, uint64_t header) {
  return options.mode == EqualSize
             ? LineCuts(source, size, LineCuts::Kind::bounded, plan.target - header, plan.target)
             : LineCuts(source, size, LineCuts::Kind::chunks, plan.count);
}

// Bytes per read of the count of a source's lines: larger than the copy's,
// as nothing is written between them.
constexpr uint32_t countPiece = 1024 * 1024;

// Opens an output for writing without cutting it, and refuses it (closed
// untouched) when it is one of the files in taken; else empties it and adds
// it to taken.
bool OpenOutput(CFile& output, const CString& name, IdentitySet& taken) {
  if (!output.Open(name.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                     CFile::shareExclusive)) {
    return false;
  }
  if (!taken.insert(output.FileIdentity()).second) {
    output.Abort();
    return false;
  }
  if (output.GetLength() > 0) output.SetLength(0);
  return true;
}

}  // namespace

CString CFileSplitter::ListPath(const CBlockReader& reader, const SplitOptions& options) {
  return InFolder(FolderOf(CFile::FullPathFor(options.OutputName(1).c_str())),
                  NameOf(reader.SourcePath()) + ".sha256");
}

bool CFileSplitter::CountCuts(CBlockReader& reader, const SplitOptions& options, SplitPlan& plan,
                              JobProgress& progress) {
  const uint64_t size = m_sourceSize;
  progress.Begin(size);
  CBlockReader::SourceProbe probe(reader);
  uint64_t end = 0;
  AskingSource source(probe, [&] { return progress.Advance(end); });
  LineCuts cuts = CutsFor(source, size, options, plan, m_header.size());
  uint64_t count = 0;
  while (!source.Stopped() && cuts.Next(&end)) ++count;
  // A stop asked for during the last read still stops: nothing is written yet.
  if (source.Stopped()) return false;
  plan.count = count;
  return true;
}

bool CFileSplitter::CountLines(CBlockReader& reader, const SplitOptions& options, SplitPlan& plan,
                               JobProgress& progress) {
  const uint64_t size = m_sourceSize;
  progress.Begin(size);
  CBlockReader::SourceProbe probe(reader);
  std::vector<char> storage(countPiece + readAlignment);
  char* const buffer = AlignedForReads(storage, 0);
  uint64_t feeds = 0;
  uint64_t walked = 0;
  char last = '\n';
  while (walked < size) {
    if (!progress.Advance(walked)) return false;
    const uint32_t got = probe.ReadAt(
        walked, buffer, static_cast<uint32_t>(std::min<uint64_t>(countPiece, size - walked)));
    // Cut meanwhile: the copy finds the end early and says so.
    if (got == 0) break;
    feeds += CountLineFeeds(buffer, got, LineUnits::bytes);
    last = buffer[got - 1];
    walked += got;
  }
  // A stop asked for during the last read still stops: nothing is written yet.
  if (!progress.Advance(walked)) return false;
  const uint64_t lines = feeds + (last != '\n' ? 1 : 0);
  plan.count = std::max<uint64_t>(LineParts::PartCount(lines, options.linesPerFile), 1);
  return true;
}

bool CFileSplitter::FindExisting(CBlockReader& reader, const SplitOptions& options, uint64_t count,
                                 const CString& list, Existing& existing, JobProgress& progress) {
  progress.Begin(m_sourceSize);
  // Files the split would replace: not the source, which refuses to open,
  // nor a device or a folder, nor one file twice under two names.
  IdentitySet seen{reader.SourceIdentity()};
  auto look = [&](const CString& name) {
    const CString path = CFile::FullPathFor(name.c_str());
    CFile::Identity identity;
    if (!CFile::IdentityOf(path.c_str(), &identity) || !seen.insert(identity).second) return;
    if (existing.count++ == 0) existing.first = path;
  };
  for (uint64_t number = 1; number <= count; ++number) {
    const CString name = options.OutputName(number);
    progress.BeginCheck(number, count, name);
    if (!progress.Advance(0)) return false;
    look(name);
  }
  if (!list.empty()) look(list);
  return true;
}

struct CFileSplitter::PartOutput {
  PartOutput(const SplitOptions& options, uint64_t count, const CString& header,
             std::optional<PartHasher>& hasher, JobProgress& progress, CFile::Identity source)
      : options(options),
        count(count),
        header(header),
        hasher(hasher),
        progress(progress),
        taken{source} {}

  const SplitOptions& options;
  uint64_t count;  // parts in all
  const CString& header;
  std::optional<PartHasher>& hasher;
  JobProgress& progress;
  // The source and every part written so far: none may be opened again as a part.
  IdentitySet taken;
  CFile file;
  CString name;
  CString path;  // of the part being written, or the last one
  uint64_t number = 0;

  // Opens part k (from 1), as the progress is told, with the header at the
  // start of every part after the first; false when it cannot be opened.
  bool Open(uint64_t k) {
    number = k;
    name = options.OutputName(k);
    progress.BeginPart(k, count, name);
    if (!OpenOutput(file, name, taken)) return false;
    path = file.GetFilePath();
    if (hasher) hasher->StartPart(path);
    if (k > 1 && !header.empty()) Write(header.data(), static_cast<uint32_t>(header.size()));
    return true;
  }
  void Write(const char* data, uint32_t bytes) {
    if (hasher) hasher->Feed(data, bytes);
    file.Write(data, bytes);
  }
};

CFileSplitter::Copied CFileSplitter::CopyParts(CBlockReader& reader, const SplitOptions& options,
                                               const SplitPlan& plan, JobProgress& progress) {
  progress.Begin(m_sourceSize);
  reader.Rewind();
  CBlockReader::PieceRun pieces(reader);
  std::optional<PartHasher> hasher;
  if (options.writeChecksums) hasher.emplace(plan.count);
  PartOutput out(options, plan.count, m_header, hasher, progress, reader.SourceIdentity());
  uint64_t copied = 0;
  // Closes and deletes the part being written, or the last one written; no
  // checksum list is written after it.
  auto deletePart = [&](Copied why) {
    // No worker may still be reading it back.
    hasher.reset();
    // Its bytes are thrown away, so a failing close loses nothing.
    out.file.Abort();
    CFileException error;
    if (!CFile::Remove(out.path.c_str(), &error)) throw error;
    m_deletedPart = out.name;
    m_deletedNumber = out.number;
    return why;
  };
  const Copied how = options.mode == LinesPerFile
                         ? CopyLineParts(options, plan, out, pieces, copied)
                         : CopySizedParts(reader, options, plan, out, pieces, copied);
  switch (how) {
    case Copied::outputOpenFailed:
      // The message's box, once the run is over, shows the window as the run left it.
      pieces.Settle();
      return how;
    case Copied::stopped:
    case Copied::shorter:
      return deletePart(how);
    case Copied::all:
      break;
  }
  if (hasher) {
    // A part is done once it is hashed too: until then a stop undoes the last.
    if (!hasher->Finish([&] { return progress.Advance(copied); })) {
      return deletePart(Copied::stopped);
    }
    CFile list;
    if (!OpenOutput(list, ListPath(reader, options), out.taken)) {
      pieces.Settle();
      return Copied::outputOpenFailed;
    }
    CString text;
    // The join takes the header off the parts after the first by this line;
    // sha256sum passes over it as a comment.
    if (!m_header.empty()) text += HeaderComment(m_header.size());
    for (size_t i = 0; i < hasher->Digests().size(); ++i) {
      text += Sha256::Hex(hasher->Digests()[i]);
      text += "  ";
      text += NameOf(hasher->PathOf(i));
      text += '\n';
      if (text.size() >= CBlockReader::PieceRun::pieceSize) {
        list.Write(text.data(), static_cast<uint32_t>(text.size()));
        text.clear();
      }
    }
    list.Write(text.data(), static_cast<uint32_t>(text.size()));
    list.Close();
  }
  // Every part is whole: a stop asked for now comes too late to undo any.
  progress.Advance(copied);
  return Copied::all;
}

CFileSplitter::Copied CFileSplitter::CopySizedParts(CBlockReader& reader,
                                                    const SplitOptions& options,
                                                    const SplitPlan& plan, PartOutput& out,
                                                    CBlockReader::PieceRun& pieces,
                                                    uint64_t& copied) {
  const uint64_t size = m_sourceSize;
  CBlockReader::SourceProbe probe(reader);
  std::optional<LineCuts> cuts;
  if (options.atLineEnds) cuts.emplace(CutsFor(probe, size, options, plan, m_header.size()));
  for (uint64_t number = 1; number <= plan.count; ++number) {
    if (!out.Open(number)) return Copied::outputOpenFailed;
    pieces.StartPart();
    // What the source has left for this part: nothing is read past its end.
    uint64_t part = std::min(plan.target, size - copied);
    if (cuts) {
      uint64_t end = copied;
      part = cuts->Next(&end) ? end - copied : 0;
    }
    uint64_t written = 0;
    do {
      // Asked once the part is open and before each read, never after its
      // last: a stop always finds this part unfinished.
      if (!out.progress.Advance(copied)) return Copied::stopped;
      if (part == 0) break;
      const uint32_t count = pieces.Read(static_cast<uint32_t>(
          std::min<uint64_t>(CBlockReader::PieceRun::pieceSize, part - written)));
      // The plan never reads past the size measured at the start, so the
      // end came early: a writer cut the file. This part cannot be whole.
      if (count == 0) return Copied::shorter;
      out.Write(pieces.Data(), count);
      written += count;
      copied += count;
    } while (written < part);
    // A thrown error closes the part in CFile's destructor instead.
    out.file.Close();
  }
  return Copied::all;
}

CFileSplitter::Copied CFileSplitter::CopyLineParts(const SplitOptions& options,
                                                   const SplitPlan& plan, PartOutput& out,
                                                   CBlockReader::PieceRun& pieces,
                                                   uint64_t& copied) {
  const uint64_t size = m_sourceSize;
  LineParts ends(options.linesPerFile);
  if (!out.Open(1)) return Copied::outputOpenFailed;
  while (copied < size) {
    // Asked before each read and once each part is open, never after the
    // last read: a stop always finds a part unfinished.
    if (!out.progress.Advance(copied)) return Copied::stopped;
    const uint32_t count = pieces.Read(static_cast<uint32_t>(
        std::min<uint64_t>(CBlockReader::PieceRun::pieceSize, size - copied)));
    // The end came early: a writer cut the file.
    if (count == 0) return Copied::shorter;
    const char* const data = pieces.Data();
    for (size_t at = 0; at < count;) {
      // The last part takes the rest, whatever lines the source holds now.
      const size_t end =
          out.number < plan.count ? ends.PartEnd(data + at, count - at) : LineParts::npos;
      const size_t take = end == LineParts::npos ? count - at : end;
      out.Write(data + at, static_cast<uint32_t>(take));
      at += take;
      copied += take;
      if (end == LineParts::npos) break;
      out.file.Close();
      if (!out.Open(out.number + 1)) return Copied::outputOpenFailed;
      if (!out.progress.Advance(copied)) return Copied::stopped;
    }
  }
  // Fewer lines than counted (rewritten since): the parts left hold no lines.
  while (out.number < plan.count) {
    out.file.Close();
    if (!out.Open(out.number + 1)) return Copied::outputOpenFailed;
    if (!out.progress.Advance(copied)) return Copied::stopped;
  }
  out.file.Close();
  return Copied::all;
}
