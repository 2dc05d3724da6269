// CFileSplitter: writes the file open in a block reader out again as numbered parts.
#pragma once

#include <cstdint>
#include <optional>

#include "CBlockReader.h"
#include "CString.h"
#include "JobProgress.h"
#include "SplitOptions.h"
#include "SplitterOwner.h"

// declined: nothing was written, at the user's word (No to replacing files,
// or Cancel before the first part); the view should stay as it was.
// shorter: the source came to its end before the size measured when the run
// started (someone cut it meanwhile): stopped as a cancel stops.
enum class SplitResult { failure, success, cancelled, declined, shorter };

// The parts a run writes: count files, each given the same target size
// (the last ones may hold less, or nothing, when the source runs out first).
// By lines, target is the lines of each part and count the least there can
// be (1): the lines are counted by the run. Options a split cannot use give
// no parts and the message that refuses them; a mode that is none of the
// kinds gives no parts and no message.
struct SplitPlan {
  uint64_t count = 0;
  uint64_t target = 0;
  std::optional<UserMessage> refusal;
};

class CFileSplitter {
 public:
  explicit CFileSplitter(SplitterOwner& owner);

  // Checks the options against the open source, showing the message that
  // refuses them: the plan's, then, when the split repeats its header line
  // (SplitOptions::RepeatsHeader), a first line (its line feed included)
  // longer than SplitOptions::maxHeaderLength (headerTooLong) and, by size, a
  // maximum no larger than that line (headerFillsPart); with checksums, that
  // no part would have the list's name (ShowNamedMessage with
  // partNamedLikeList and the part's file name: a failure). A split of more
  // than a thousand files (the list counted) is then put to the owner
  // (ConfirmManyFiles with that count and the first part's folder), and No
  // declines it. A split by size at line ends counts its parts by a walk
  // through the source inside a first runner.Run, and so does a split by lines
  // (counting its line feeds), unless SetLineCount gave the lines of a source
  // of the size measured now; every read of the walk asks Advance (bytes
  // walked) whether to go on. Both checks come before the walk on the least
  // count the plan gives (the question asked then is not asked again) and
  // after it on the count walked. Then the files of the parts' names (and the
  // list's) that exist already are looked for, each part's name told to
  // BeginCheck and followed by an Advance of 0, inside a runner.Run of its own
  // when there are more than 1,024 parts, and the owner is asked before any of
  // them is replaced. A stop during either walk declines the split with
  // nothing written. The parts are then copied inside a last runner.Run,
  // reading the source through the reader in pieces of PieceRun::pieceSize
  // bytes, with their checksums worked out beside the copy when asked for, and
  // the checksum list written last. By lines the parts' ends are found in the
  // pieces as they are read: one piece may feed several parts, and the reads
  // go on through the file as one part's would (PieceRun's grid is the
  // file's). A repeated header is the first line as read before the walk; it
  // is written at the start of every part after the first, and the list then
  // begins with a comment that gives its length. The owner is busy for the
  // whole run and hears nothing from inside runner.Run: a part that cannot be
  // opened ends the run, and its message comes once runner.Run has returned.
  // An output that is the source or an earlier output of the same run, by
  // whatever name or link, fails to open before anything in it is cut. The
  // progress hears of the source's size, of each part as it starts, and of the
  // source's bytes copied so far before each read, after each part by lines is
  // opened, and once more at the end. A stop closes and deletes the part being
  // written (the parts before it stay as written) and makes the run cancelled;
  // while the last checksums are still being worked out, the last part counts
  // as the one being written. The run copies the size the reader measured
  // (FileSize) when it started, and plans for it: a source that has grown
  // meanwhile is copied up to that size (SourceGrew), and one that comes to
  // its end before it ends the run as a stop would, with the part being read
  // deleted and no checksum list, as shorter. (By lines, a source rewritten
  // after its count still gets the parts counted, the last holding the rest.)
  // File errors are not caught here: the part being written is closed and the
  // error goes on to the caller.
  SplitResult Run(CBlockReader& reader, const SplitOptions& options, JobRunner& runner);
  // The number of lines the caller has counted in the source when it was
  // sourceSize bytes long (the viewer's line count: its line feed bytes, and
  // one for bytes after the last of them): a run by lines of a source of
  // that size takes it instead of counting the lines itself. A source that
  // starts with a UTF-16 mark is counted by the run all the same, as its
  // line feed bytes are not the viewer's lines.
  void SetLineCount(uint64_t lines, uint64_t sourceSize) {
    m_knownLines = lines;
    m_knownLinesSize = sourceSize;
    m_linesKnown = true;
  }

  // Runs the copy on the spot.
  SplitResult Run(CBlockReader& reader, const SplitOptions& options);

  // After a cancelled run or a shorter one: the part it deleted, named as
  // OutputName names it, and its number (1 for the first part); else empty
  // and 0.
  const CString& DeletedPart() const { return m_deletedPart; }
  uint64_t DeletedPartNumber() const { return m_deletedNumber; }
  // After a successful run: how many parts it wrote (at line ends, as the
  // cuts came out); else 0.
  uint64_t PartsWritten() const { return m_partsWritten; }
  // The bytes the last run set out to copy: the source's size when it started.
  uint64_t SourceSize() const { return m_sourceSize; }
  // After a successful run: whether the source was longer at its end than
  // the SourceSize bytes the parts hold.
  bool SourceGrew() const { return m_sourceGrew; }

  // Checks the options against a source of sourceSize bytes, in the order a
  // run reports them, and works out the parts they ask for (at line ends,
  // the count is known only once the cuts are found, and may differ).
  static SplitPlan Plan(const SplitOptions& options, uint64_t sourceSize);

 private:
  enum class Copied { all, outputOpenFailed, stopped, shorter };
  // The part being written, and how its bytes get there.
  struct PartOutput;
  // What the split is about to replace: the first such file in the order of
  // writing (full path), and how many there are.
  struct Existing {
    CString first;
    uint64_t count = 0;
  };

  // Reads the first line into m_header; the message that refuses it, if any.
  std::optional<UserMessage> ReadHeader(CBlockReader& reader, const SplitOptions& options);
  // Whether SetLineCount gave the lines of the source as it is now.
  bool LinesKnown(const CBlockReader& reader) const;
  // Shows the message and gives true when part 1 to count would be the list
  // (full path; empty for none). Worked out, not walked: a split may have
  // billions of parts.
  bool NamesAPartLikeTheList(const SplitOptions& options, uint64_t count, const CString& list);
  // Asks the owner when count parts (and the list) are more than a thousand
  // files, noting that it did; false when the answer is No.
  bool MayWriteThatMany(const SplitOptions& options, uint64_t count, bool& asked);
  // Counts the parts of a split by size at line ends into plan. False when stopped.
  bool CountCuts(CBlockReader& reader, const SplitOptions& options, SplitPlan& plan,
                 JobProgress& progress);
  // Counts the parts of a split by lines into plan. False when stopped.
  bool CountLines(CBlockReader& reader, const SplitOptions& options, SplitPlan& plan,
                  JobProgress& progress);
  // Finds the files the split would replace among the count parts' names and
  // the list's (full path, or empty). False when stopped.
  bool FindExisting(CBlockReader& reader, const SplitOptions& options, uint64_t count,
                    const CString& list, Existing& existing, JobProgress& progress);
  Copied CopyParts(CBlockReader& reader, const SplitOptions& options, const SplitPlan& plan,
                   JobProgress& progress);
  // The parts of a size, or cut at line ends: each read from its own start.
  Copied CopySizedParts(CBlockReader& reader, const SplitOptions& options, const SplitPlan& plan,
                        PartOutput& out, CBlockReader::PieceRun& pieces, uint64_t& copied);
  // The parts of so many lines, each ending where the pieces read show it.
  Copied CopyLineParts(const SplitOptions& options, const SplitPlan& plan, PartOutput& out,
                       CBlockReader::PieceRun& pieces, uint64_t& copied);
  // The checksum list's full path: the source's name and ".sha256", in the
  // first part's folder.
  static CString ListPath(const CBlockReader& reader, const SplitOptions& options);

  SplitterOwner& m_owner;
  CString m_deletedPart;
  uint64_t m_deletedNumber = 0;
  uint64_t m_partsWritten = 0;
  uint64_t m_sourceSize = 0;
  bool m_sourceGrew = false;
  bool m_linesKnown = false;
  uint64_t m_knownLines = 0;
  uint64_t m_knownLinesSize = 0;
  // The first line, with its line feed, when the run repeats it; else empty.
  CString m_header;
};
