#include "CFileJoiner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CFile.h"
#include "PathParts.h"
#include "ReadBuffer.h"
#include "Sha256.h"
#include "WorkerThread.h"

namespace {

constexpr uint32_t kCopyPiece = 256u << 10;
// Hashing is the slow side: fewer, larger reads cost it less.
constexpr uint32_t kHashPiece = 1u << 20;
// How often a join that waits for the last checksums asks whether to stop.
constexpr unsigned kWaitTickMs = 50;

constexpr unsigned kReadFlags = CFile::modeRead | CFile::shareDenyWrite;

// An open that failed because the part is not there (any more).
bool Vanished(const CFileException& error) {
  return error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath;
}

// What is known of one part.
enum class Check { pending, matched, differs, missing, failed };

// Checks the parts against their checksums on a pool of threads while the
// copy runs, each thread taking the next part not yet taken. Whatever is
// found wrong with a part stops the parts after it from being looked at, but
// not those before it: the join names the first part that is wrong.
class ChecksumPool {
 public:
  explicit ChecksumPool(const JoinSet& set)
      : m_set(set), m_checks(set.parts.size(), Check::pending), m_errors(set.parts.size()) {}
  ~ChecksumPool() { StopAll(); }
  ChecksumPool(const ChecksumPool&) = delete;
  ChecksumPool& operator=(const ChecksumPool&) = delete;

  void Start(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
      m_workers.push_back(std::make_unique<WorkerThread>([this] { Work(); }));
    }
  }

  // Whether a part is known to be wrong: the join cannot succeed.
  bool Troubled() const { return m_troubled.load(std::memory_order_relaxed); }

  // What the copy found wrong with a part.
  void Report(size_t index, Check check) {
    CLockScope scope(m_lock);
    SetLocked(index, check, nullptr);
  }

  // Ends every check as soon as its thread sees it, and waits for the threads.
  void StopAll() {
    m_stopping.store(true);
    m_changed.WakeAll();
    for (auto& worker : m_workers) worker.reset();
    m_workers.clear();
  }

  // Waits until the first part that does not match is known, or that every
  // part matches (the part count), asking tick every kWaitTick meanwhile;
  // false when tick asks to stop.
  bool AwaitVerdict(const std::function<bool()>& tick, size_t* first) {
    m_lock.Lock();
    for (;;) {
      size_t index = 0;
      while (index < m_checks.size() && m_checks[index] == Check::matched) ++index;
      if (index == m_checks.size() || m_checks[index] != Check::pending) {
        m_lock.Unlock();
        *first = index;
        return true;
      }
      // A tick whenever a wait passes with nothing done: no clock of the
      // C++ library, whose Windows build imports an ANSI call.
      if (!m_changed.WaitFor(m_lock, kWaitTickMs)) {
        m_lock.Unlock();
        if (!tick()) return false;
        m_lock.Lock();
      }
    }
  }

  Check CheckOf(size_t index) {
    CLockScope scope(m_lock);
    return m_checks[index];
  }
  std::exception_ptr ErrorOf(size_t index) {
    CLockScope scope(m_lock);
    return m_errors[index];
  }

 private:
  // Caller holds the lock.
  void SetLocked(size_t index, Check check, std::exception_ptr error) {
    if (m_checks[index] != Check::pending) return;  // the first finding stands
    m_checks[index] = check;
    m_errors[index] = std::move(error);
    if (check != Check::matched) {
      m_limit = std::min(m_limit, index);
      m_troubled.store(true);
    }
    m_changed.WakeAll();
  }

  // Whether the check of part index is still wanted. Caller holds the lock.
  bool WantedLocked(size_t index) const {
    return !m_stopping.load() && index < m_limit && m_checks[index] == Check::pending;
  }

  void Work() {
    // Made with the first part, so that a failure to make them is that
    // part's error instead of a thread gone without a word.
    std::vector<char> storage;
    char* buffer = nullptr;
    std::unique_ptr<Sha256> hash;
    for (;;) {
      size_t index;
      {
        CLockScope scope(m_lock);
        if (m_next >= m_checks.size() || !WantedLocked(m_next)) return;
        index = m_next++;
      }
      Check check = Check::failed;
      std::exception_ptr error;
      try {
        if (!hash) {
          storage.resize(kHashPiece + readAlignment - 1);
          buffer = AlignedForReads(storage, 0);
          hash = std::make_unique<Sha256>();
        }
        check = HashPart(index, *hash, buffer);
      } catch (...) {
        error = std::current_exception();
      }
      CLockScope scope(m_lock);
      if (check != Check::pending) SetLocked(index, check, error);
    }
  }

  // pending when the check was given up before its end.
  Check HashPart(size_t index, Sha256& hash, char* buffer) {
    CFile part;
    CFileException error;
    if (!part.Open(m_set.parts[index].c_str(), kReadFlags, &error)) {
      if (Vanished(error)) return Check::missing;
      throw error;
    }
    for (;;) {
      {
        CLockScope scope(m_lock);
        if (!WantedLocked(index)) {
          hash.Finish();  // so that the next part starts afresh
          return Check::pending;
        }
      }
      const uint32_t count = part.Read(buffer, kHashPiece);
      if (count == 0) break;
      hash.Update(buffer, count);
    }
    return Sha256::Hex(hash.Finish()) == m_set.hashes[index] ? Check::matched : Check::differs;
  }

  const JoinSet& m_set;
  CLock m_lock;
  CCondition m_changed;
  std::vector<Check> m_checks;
  std::vector<std::exception_ptr> m_errors;
  size_t m_next = 0;
  size_t m_limit = SIZE_MAX;  // the first part found wrong
  std::atomic<bool> m_troubled{false};
  std::atomic<bool> m_stopping{false};
  std::vector<std::unique_ptr<WorkerThread>> m_workers;
};

// How the work inside the runner ended.
struct CopyEnd {
  JoinOutcome outcome;
  std::exception_ptr error;  // a checksum thread's, thrown once the output is gone
};

// The file the join writes, deleted on every way out but a finished join.
class JoinOutput {
 public:
  explicit JoinOutput(CString path) : m_path(std::move(path)) {}
  ~JoinOutput() {
    if (!m_kept) Discard(nullptr);
  }
  JoinOutput(const JoinOutput&) = delete;
  JoinOutput& operator=(const JoinOutput&) = delete;

  CFile& File() { return m_file; }
  const CString& Path() const { return m_path; }
  // Not ours to delete: it is a part.
  void Leave() {
    m_file.Abort();
    m_kept = true;
  }
  // A close that fails (a delayed write error) leaves it to be deleted.
  void Keep() {
    m_file.Close();
    m_kept = true;
  }
  // Closes and deletes it; false, with the cause, when it cannot be deleted.
  bool Discard(CFileException* error) {
    m_kept = true;
    m_file.Abort();
    return CFile::Remove(m_path.c_str(), error);
  }

 private:
  CString m_path;
  CFile m_file;
  bool m_kept = false;
};

// A name beside path that no file has: path's, with "~" before it and
// ".joining" after it, and a number when that is taken.
CString SpareNameBeside(const CString& path) {
  const CString folder = FolderOf(path);
  const CString name = NameOf(path);
  for (uint64_t number = 0;; ++number) {
    const CString spare =
        "~" + name + (number == 0 ? CString() : "." + std::to_string(number)) + ".joining";
    const CString candidate = folder.empty() ? spare : InFolder(folder, spare);
    CFile::Identity identity;
    if (!CFile::IdentityOf(candidate.c_str(), &identity)) return candidate;
  }
}

JoinOutcome MissingPart(const CString& path) {
  JoinOutcome outcome;
  outcome.kind = JoinOutcome::Kind::missingPart;
  outcome.name = NameOf(path);
  return outcome;
}

CopyEnd CopyParts(const JoinSet& set, uint64_t total, CFile& output, JobProgress& progress) {
  CopyEnd end;
  const size_t count = set.parts.size();
  progress.Begin(total);

  const bool checking = !set.hashes.empty();
  ChecksumPool pool(set);
  if (checking) {
    pool.Start(static_cast<unsigned>(
        std::min<uint64_t>(WorkerThread::ProcessorCount(), static_cast<uint64_t>(count))));
  }

  std::vector<char> storage(kCopyPiece + readAlignment - 1);
  char* buffer = AlignedForReads(storage, 0);
  uint64_t done = 0;
  size_t copied = 0;  // parts copied whole
  size_t vanished = SIZE_MAX;
  for (size_t index = 0; index < count; ++index) {
    const CString& path = set.parts[index];
    progress.BeginPart(index + 1, count, NameOf(path));
    CFile part;
    CFileException error;
    if (!part.Open(path.c_str(), kReadFlags, &error)) {
      if (!Vanished(error)) throw error;
      vanished = index;
      if (checking) pool.Report(index, Check::missing);
      break;
    }
    bool whole = false;
    for (;;) {
      if (!progress.Advance(done)) {
        end.outcome.kind = JoinOutcome::Kind::cancelled;
        return end;  // the pool stops and is joined on the way out
      }
      if (checking && pool.Troubled()) break;
      const uint32_t got = part.Read(buffer, kCopyPiece);
      if (got == 0) {
        whole = true;
        break;
      }
      output.Write(buffer, got);
      done += got;
    }
    if (!whole) break;
    ++copied;
  }

  size_t first = vanished;
  if (checking) {
    // The copy ran ahead of the checksums, or stopped for a part found wrong:
    // the verdict waits for the parts before the first wrong one.
    const uint64_t reported = copied == count ? total : done;
    if (!pool.AwaitVerdict([&] { return progress.Advance(reported); }, &first)) {
      end.outcome.kind = JoinOutcome::Kind::cancelled;
      return end;
    }
    pool.StopAll();
  }
  if (first >= count) {
    end.outcome.kind = JoinOutcome::Kind::joined;
    end.outcome.parts = count;
    return end;
  }
  end.outcome.name = NameOf(set.parts[first]);
  const Check check = checking ? pool.CheckOf(first) : Check::missing;
  switch (check) {
    case Check::differs:
      end.outcome.kind = JoinOutcome::Kind::damagedPart;
      break;
    case Check::failed:
      end.error = pool.ErrorOf(first);
      [[fallthrough]];
    default:
      end.outcome.kind = JoinOutcome::Kind::missingPart;
      break;
  }
  return end;
}

}  // namespace

JoinOutcome CFileJoiner::Join(const JoinSet& set, const CString& outputPath, JobRunner& runner) {
  if (!set.hashes.empty() && set.hashes.size() != set.parts.size()) {
    throw std::invalid_argument("a join set needs one checksum per part, or none");
  }
  std::vector<CFile::Identity> identities(set.parts.size());
  for (size_t index = 0; index < set.parts.size(); ++index) {
    if (!CFile::IdentityOf(set.parts[index].c_str(), &identities[index])) {
      return MissingPart(set.parts[index]);
    }
  }
  // The total for the progress, from parts that open: one that does not is
  // known before anything is written.
  uint64_t total = 0;
  for (const CString& path : set.parts) {
    CFile part;
    CFileException error;
    if (!part.Open(path.c_str(), kReadFlags, &error)) {
      if (Vanished(error)) return MissingPart(path);
      throw error;
    }
    total += part.GetLength();
  }

  // Opened as it stands, so that a part reached by another spelling or a
  // link is recognised before a byte of it is lost.
  JoinOutput output(outputPath);
  CFileException openError;
  if (!output.File().Open(
          outputPath.c_str(),
          CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive,
          &openError)) {
    output.Leave();
    throw openError;
  }
  const CFile::Identity outputIdentity = output.File().FileIdentity();
  if (std::find(identities.begin(), identities.end(), outputIdentity) != identities.end()) {
    output.Leave();
    JoinOutcome outcome;
    outcome.kind = JoinOutcome::Kind::outputIsPart;
    return outcome;
  }
  // A file with something in it is replaced only once the join is whole:
  // until then the copy goes to a file of its own beside it, so that a join
  // that fails or is cancelled leaves the old file as it was.
  const bool replacing = output.File().GetLength() != 0;
  std::optional<JoinOutput> fresh;
  if (replacing) {
    output.Leave();
    fresh.emplace(SpareNameBeside(outputPath));
    if (!fresh->File().Open(fresh->Path().c_str(),
                            CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive,
                            &openError)) {
      fresh->Leave();
      throw openError;
    }
  }
  JoinOutput& written = replacing ? *fresh : output;

  CopyEnd end;
  end.outcome.kind = JoinOutcome::Kind::cancelled;  // unless the work gets to run
  runner.Run([&](JobProgress& progress) { end = CopyParts(set, total, written.File(), progress); });

  if (end.outcome.kind == JoinOutcome::Kind::joined && !end.error) {
    written.Keep();
    if (!replacing) return end.outcome;
    CFileException renameError;
    if (!CFile::Rename(written.Path().c_str(), outputPath.c_str(), &renameError)) {
      written.Discard(nullptr);
      throw renameError;
    }
    return end.outcome;
  }
  CFileException removeError;
  if (!written.Discard(&removeError)) throw removeError;
  if (end.error) std::rethrow_exception(end.error);
  return end.outcome;
}
