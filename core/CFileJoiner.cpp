#include "CFileJoiner.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CFile.h"
#include "PartHasher.h"
#include "PathParts.h"
#include "ReadBuffer.h"
#include "Sha256.h"

namespace {

constexpr unsigned kReadFlags = CFile::modeRead | CFile::shareDenyWrite;
// Names tried for the file the join writes before it is whole.
constexpr unsigned kTemporaryTries = 100;
constexpr char kTemporaryStem[] = "~plankview-join-";
// Pieces waiting for their hash, at most. Past it a part is hashed from the
// join's own file, read back from the system's cache on the hashing threads:
// fresh memory for a larger backlog costs the copy more to touch than the
// read-back costs the hashing.
constexpr uint64_t kHashBacklog = uint64_t{8} << 20;

// An open that failed because the part is not there (any more).
bool Vanished(const CFileException& error) {
  return error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath;
}

JoinOutcome Ended(JoinOutcome::Kind kind, const CString& path = CString()) {
  JoinOutcome outcome;
  outcome.kind = kind;
  if (!path.empty()) outcome.name = NameOf(path);
  return outcome;
}

// Finds and opens each part once, for its identity and its length; a missing
// one, or a stop, ends the join before anything is written.
std::optional<JoinOutcome> CheckParts(const JoinSet& set, JobProgress& progress,
                                      std::vector<CFile::Identity>* identities, uint64_t* total) {
  const size_t count = set.parts.size();
  progress.Begin(0);
  for (size_t index = 0; index < count; ++index) {
    const CString& path = set.parts[index];
    progress.BeginCheck(index + 1, count, NameOf(path));
    if (!progress.Advance(0)) return Ended(JoinOutcome::Kind::cancelled);
    CFile part;
    CFileException error;
    if (!part.Open(path.c_str(), kReadFlags, &error)) {
      if (Vanished(error)) return Ended(JoinOutcome::Kind::missingPart, path);
      throw error;
    }
    identities->push_back(part.FileIdentity());
    // The total is what the join writes: the parts after the first without
    // their header.
    const uint64_t length = part.GetLength();
    *total += index == 0 ? length : length - std::min<uint64_t>(length, set.headerBytes);
  }
  return std::nullopt;
}

// Whether the file at outputPath is one of the parts, by any spelling or
// link. An output that is there but cannot be replaced (someone holds it, it
// is read-only, a folder) is an error thrown now, before anything is
// written; nothing is made under its name either way.
bool OutputIsPart(const CString& outputPath, const std::vector<CFile::Identity>& identities) {
  CFile::Identity identity;
  if (CFile::IdentityOf(outputPath.c_str(), &identity) &&
      std::find(identities.begin(), identities.end(), identity) != identities.end()) {
    return true;
  }
  // Opened as it stands, without making it and without changing it.
  CFile probe;
  CFileException error;
  if (probe.Open(outputPath.c_str(), CFile::modeWrite, &error)) {
    probe.Abort();
    return false;
  }
  if (error.m_cause == CFileException::fileNotFound) return false;
  throw error;
}

// The file the join writes, beside the output under a short name of its own
// (the output's own may be as long as a name can be), until the join is
// whole; deleted on every other way out.
class TemporaryOutput {
 public:
  // readBack: so that the join's hashing may read back what it wrote.
  TemporaryOutput(const CString& outputPath, bool readBack) {
    const CString folder = FolderOf(outputPath);
    const CString outputName = NameOf(outputPath);
    // Opened without truncating: the name is new, and under Wine a file
    // created to be truncated writes far slower (0.31 s against 0.18 s for
    // 900 MiB). A file that came meanwhile is someone else's, left alone.
    const unsigned flags = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                           (readBack ? CFile::shareDenyWrite : 0u);
    for (unsigned number = 1;; ++number) {
      const CString name = kTemporaryStem + std::to_string(number) + ".tmp";
      if (name == outputName) continue;
      const CString path = folder.empty() ? name : InFolder(folder, name);
      if (CFile::IdentityOf(path.c_str(), nullptr)) continue;
      CFileException error;
      if (m_file.Open(path.c_str(), flags, &error)) {
        if (m_file.GetLength() == 0) {
          m_path = m_file.GetFilePath();
          return;
        }
        m_file.Abort();
        continue;
      }
      // Taken meanwhile by another join, or something there that is no file.
      const bool taken = error.m_cause == CFileException::sharingViolation ||
                         error.m_cause == CFileException::accessDenied;
      if (!taken || number == kTemporaryTries) throw error;
    }
  }
  ~TemporaryOutput() {
    if (m_settled) return;
    m_file.Abort();
    CFile::Remove(m_path.c_str());
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  CFile& File() { return m_file; }

  // Closes and deletes it; a failure to delete it is thrown.
  void Discard() {
    m_settled = true;
    m_file.Abort();
    CFileException error;
    if (!CFile::Remove(m_path.c_str(), &error)) throw error;
  }
  // Closes it and gives it the output's name, replacing the file there. A
  // failure of either is thrown, and it is deleted on the way out.
  void Replace(const CString& outputPath) {
    m_file.Close();
    CFileException error;
    if (!CFile::Rename(m_path.c_str(), outputPath.c_str(), &error)) throw error;
    m_settled = true;
  }

 private:
  CFile m_file;
  CString m_path;
  bool m_settled = false;
};

// Reads until buffer holds count bytes or the part ends; how many it holds.
uint32_t ReadUpTo(CFile& part, char* buffer, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    const uint32_t got = part.Read(buffer + done, count - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

// The copy, each piece handed to its part's hash as it is written; then, with
// checksums, the wait for the last hashes and the verdict: the first part in
// join order whose bytes are not what its line says, or else the first one
// missing.
JoinOutcome CopyParts(const JoinSet& set, uint64_t total, CFile& output, JobProgress& progress,
                      const std::function<void()>& beforeEachHash) {
  const size_t count = set.parts.size();
  progress.Begin(total);
  const bool checking = !set.hashes.empty();
  const uint32_t headerBytes = set.headerBytes;
  std::optional<PartHasher> hasher;
  if (checking) {
    hasher.emplace(count, kHashBacklog);
    hasher->ReadBackFrom(output);
    if (beforeEachHash) hasher->BeforeEachPiece(beforeEachHash);
  }
  auto matches = [&](size_t index, const Sha256::Digest& digest) {
    return Sha256::Hex(digest) == set.hashes[index];
  };

  std::vector<char> storage(CFileJoiner::pieceSize + readAlignment - 1);
  char* buffer = AlignedForReads(storage, 0);
  uint64_t done = 0;
  size_t started = 0;    // parts handed to the hashing
  size_t confirmed = 0;  // of those, the first ones known to match
  std::optional<size_t> vanished;
  // The first part's first headerBytes bytes, as copied, and the first part found
  // not to begin with them (or the first part, when its first line is not as long).
  std::string header;
  std::optional<size_t> headerless;
  for (size_t index = 0; index < count; ++index) {
    // A part known to be wrong already: the join cannot succeed, so the
    // copy goes no further.
    Sha256::Digest digest;
    if (checking && confirmed < started && hasher->DigestOf(confirmed, &digest)) {
      if (!matches(confirmed, digest)) break;
      ++confirmed;
    }
    const CString& path = set.parts[index];
    progress.BeginPart(index + 1, count, NameOf(path));
    CFile part;
    CFileException error;
    if (!part.Open(path.c_str(), kReadFlags, &error)) {
      if (!Vanished(error)) throw error;
      vanished = index;
      break;
    }
    // A later part begins with the first part's header, which the join leaves out;
    // its hash still covers it, as the list has the parts as stored.
    uint32_t stripped = 0;
    if (index > 0 && headerBytes > 0) {
      if (!progress.Advance(done)) return Ended(JoinOutcome::Kind::cancelled);
      stripped = ReadUpTo(part, buffer, headerBytes);
      if (header.compare(0, std::string::npos, buffer, stripped) != 0) {
        headerless = index;
        break;
      }
    }
    // The digest is of the part as stored, the header it leaves out included.
    if (checking) hasher->StartPart(path, std::string(buffer, stripped));
    ++started;
    for (;;) {
      if (!progress.Advance(done)) return Ended(JoinOutcome::Kind::cancelled);
      const uint32_t got = part.Read(buffer, CFileJoiner::pieceSize);
      if (got == 0) break;
      output.Write(buffer, got);
      if (checking) hasher->Feed(buffer, got);
      if (index == 0 && header.size() < headerBytes) {
        header.append(buffer, std::min<size_t>(got, headerBytes - header.size()));
      }
      done += got;
    }
    // The header is the first part's first line, with its line feed; or the
    // whole of a first part that has none, as a source of one such line gives.
    const size_t feed = header.find('\n');
    if (index == 0 && headerBytes > 0 &&
        (header.size() != headerBytes ||
         (feed != headerBytes - 1 && (feed != std::string::npos || done != headerBytes)))) {
      headerless = index;
      break;
    }
  }
  if (checking) {
    if (!hasher->Finish([&] { return progress.Advance(done); })) {
      return Ended(JoinOutcome::Kind::cancelled);
    }
    for (size_t index = 0; index < started; ++index) {
      if (!matches(index, hasher->Digests()[index])) {
        return Ended(JoinOutcome::Kind::damagedPart, set.parts[index]);
      }
    }
  }
  if (headerless) return Ended(JoinOutcome::Kind::damagedPart, set.parts[*headerless]);
  if (vanished) return Ended(JoinOutcome::Kind::missingPart, set.parts[*vanished]);
  JoinOutcome outcome = Ended(JoinOutcome::Kind::joined);
  outcome.parts = count;
  return outcome;
}

// Whether a file error is about the temporary file beside the output.
bool IsTemporaryBeside(const CString& path, const CString& outputPath) {
  const CString name = NameOf(path);
  return name.compare(0, sizeof(kTemporaryStem) - 1, kTemporaryStem) == 0 &&
         FolderOf(path) == FolderOf(CFile::FullPathFor(outputPath.c_str()));
}

JoinOutcome JoinInside(const JoinSet& set, const CString& outputPath, JobProgress& progress,
                       const std::function<void()>& beforeEachHash) {
  std::vector<CFile::Identity> identities;
  uint64_t total = 0;
  if (std::optional<JoinOutcome> early = CheckParts(set, progress, &identities, &total)) {
    return *early;
  }
  if (OutputIsPart(outputPath, identities)) return Ended(JoinOutcome::Kind::outputIsPart);
  TemporaryOutput output(outputPath, !set.hashes.empty());
  const JoinOutcome outcome = CopyParts(set, total, output.File(), progress, beforeEachHash);
  if (outcome.kind == JoinOutcome::Kind::joined) {
    output.Replace(outputPath);
  } else {
    output.Discard();
  }
  return outcome;
}

// The user chose the output's name and never sees the temporary one: a
// failure to make, write or rename it is told by the chosen name.
JoinOutcome JoinNamingTheOutput(const JoinSet& set, const CString& outputPath,
                                JobProgress& progress,
                                const std::function<void()>& beforeEachHash) {
  try {
    return JoinInside(set, outputPath, progress, beforeEachHash);
  } catch (CFileException& error) {
    if (IsTemporaryBeside(error.m_strFileName, outputPath)) {
      error.m_strFileName = CFile::FullPathFor(outputPath.c_str());
    }
    throw;
  }
}

}  // namespace

CFileJoiner::CFileJoiner(std::function<void()> beforeEachHash)
    : m_beforeEachHash(std::move(beforeEachHash)) {}

JoinOutcome CFileJoiner::Join(const JoinSet& set, const CString& outputPath, JobRunner& runner) {
  if (!set.hashes.empty() && set.hashes.size() != set.parts.size()) {
    throw std::invalid_argument("a join set needs one checksum per part, or none");
  }
  if (set.headerBytes > kMaxHeaderBytes) {
    throw std::invalid_argument("a join set's header is at most 65,536 bytes long");
  }
  // Unless the work gets to run.
  JoinOutcome outcome = Ended(JoinOutcome::Kind::cancelled);
  runner.Run([&](JobProgress& progress) {
    outcome = JoinNamingTheOutput(set, outputPath, progress, m_beforeEachHash);
  });
  return outcome;
}
