/*
 * Hashes a run of parts on worker threads while one caller feeds their bytes. StartPart opens a
 * part, Feed queues copies of its pieces, and workers claim parts in the order started and hash
 * each from its queue. Once the queued bytes would pass the backlog limit, the rest of that part
 * is taken from its file after the part has ended. One lock guards the parts, digests, counters
 * and spare blocks, while copying, hashing and file reads run outside it. A worker's exception is
 * kept and rethrown to the caller of Finish.
 */
#include "PartHasher.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CFile.h"
#include "ReadBuffer.h"

namespace {

// Pieces are copied in blocks of this size, reused once hashed.
constexpr uint32_t blockSize = 256 * 1024;

}  // namespace

// At least one worker even for zero parts; 3 parts on 8 processors give 3 workers.
PartHasher::PartHasher(uint64_t parts, uint64_t backlog)
    : m_backlogLimit(backlog),
      m_workerCount(static_cast<unsigned>(
          std::max<uint64_t>(1, std::min<uint64_t>(WorkerThread::ProcessorCount(), parts)))) {}

PartHasher::~PartHasher() {
  // Must come before the joins: a worker waiting for a piece or a part would otherwise never
  // return.
  Abandon();
  m_workers.clear();  // each joins its thread
}

void PartHasher::ReadBackFrom(const CFile& writer) { m_readBack = &writer; }

void PartHasher::BeforeEachPiece(std::function<void()> hook) {
  m_beforeEachPiece = std::move(hook);
}

// When the answer is false, *digest is left as it was.
bool PartHasher::DigestOf(size_t index, Sha256::Digest* digest) {
  CLockScope hold(m_lock);
  if (index >= m_parts.size() || !m_parts[index]->hashed) return false;
  *digest = m_digests[index];
  return true;
}

void PartHasher::StartPart(const CString& path, std::string hashedFirst) {
  {
    CLockScope hold(m_lock);
    // Has to run before the push below, since it ends whichever part is last.
    EndLastPart();
    // In the writer's file, each part follows the one before.
    const uint64_t offset =
        m_readBack && !m_parts.empty() ? m_parts.back()->offset + m_parts.back()->fed : 0;
    m_parts.push_back(std::make_unique<Part>());
    m_parts.back()->path = path;
    m_parts.back()->hashedFirst = std::move(hashedFirst);
    m_parts.back()->offset = offset;
    // Added under the same lock as the part, so an index is valid in both vectors.
    m_digests.emplace_back();
  }
  m_partCame.WakeOne();
  // The workers come with the first part: a split that asks for none costs no thread.
  while (m_workers.size() < m_workerCount) {
    m_workers.push_back(std::make_unique<WorkerThread>([this] { Work(); }));
  }
}

void PartHasher::Feed(const char* data, uint32_t count) {
  while (count > 0) {
    const uint32_t size = std::min(count, blockSize);
    std::unique_ptr<char[]> block;
    {
      CLockScope hold(m_lock);
      // Failed or abandoned: Finish tells.
      if (m_stopping || m_parts.empty()) return;
      Part& part = *m_parts.back();
      // With a 64 MiB limit and nothing hashed yet, 256 full blocks are queued and the next one
      // spills, with spillFrom at 67108864. The part stays spilled even if the backlog shrinks, so
      // the queue holds exactly its bytes before spillFrom and the order of hashing is kept.
      if (!part.spilled && m_backlog + size > m_backlogLimit) {
        part.spilled = true;
        part.spillFrom = part.fed;
      }
      part.fed += size;
      if (part.spilled) {
        data += size;
        count -= size;
        continue;
      }
      if (!m_spare.empty()) {
        block = std::move(m_spare.back());
        m_spare.pop_back();
      }
      // Counted now, so that the next piece sees it.
      m_backlog += size;
    }
    // A whole block even for a short piece, so that a spare one fits whatever comes next.
    if (!block) block.reset(new char[blockSize]);
    std::memcpy(block.get(), data, size);
    {
      CLockScope hold(m_lock);
      Part& part = *m_parts.back();
      part.pieces.push_back(Piece{std::move(block), size});
      if (part.waiting) part.ready.WakeOne();
    }
    data += size;
    count -= size;
  }
}

// Under the lock.
void PartHasher::EndLastPart() {
  if (m_parts.empty()) return;
  Part& part = *m_parts.back();
  part.ended = true;
  if (part.waiting) part.ready.WakeOne();
}

void PartHasher::EndFeeding() {
  {
    CLockScope hold(m_lock);
    EndLastPart();
    m_fed = true;
  }
  m_partCame.WakeAll();
}

bool PartHasher::WaitAllHashed(unsigned milliseconds) {
  CLockScope hold(m_lock);
  auto over = [&] { return m_failure != nullptr || m_hashedCount == m_parts.size(); };
  // One wait is enough, spurious or not: the condition is tested again below and Finish loops.
  if (!over()) m_hashed.WaitFor(m_lock, milliseconds);
  return over();
}

void PartHasher::Abandon() {
  CLockScope hold(m_lock);
  m_stopping = true;
  WakeEveryone();
}

// Under the lock.
void PartHasher::WakeEveryone() {
  for (const std::unique_ptr<Part>& part : m_parts) part->ready.WakeAll();
  m_partCame.WakeAll();
  m_hashed.WakeAll();
}

void PartHasher::RethrowFailure() {
  std::exception_ptr failure;
  {
    CLockScope hold(m_lock);
    failure = m_failure;
  }
  if (failure) std::rethrow_exception(failure);
}

void PartHasher::Work() {
  try {
    for (;;) {
      size_t index = 0;
      {
        CLockScope hold(m_lock);
        while (!m_stopping && m_claimed == m_parts.size() && !m_fed) m_partCame.Wait(m_lock);
        if (m_stopping || m_claimed == m_parts.size()) return;
        index = m_claimed++;
      }
      Hash(index);
    }
  } catch (...) {
    CLockScope hold(m_lock);
    // Only the first failure is kept; m_stopping then ends the other workers and makes Feed return
    // early.
    if (!m_failure) m_failure = std::current_exception();
    m_stopping = true;
    WakeEveryone();
  }
}

void PartHasher::Hash(size_t index) {
  Sha256 hash;
  Part* part = nullptr;
  {
    CLockScope hold(m_lock);
    // Stays valid without the lock: a growing m_parts moves the pointers, not the parts.
    part = m_parts[index].get();
  }
  hash.Update(part->hashedFirst.data(), part->hashedFirst.size());
  for (;;) {
    Piece piece;
    {
      CLockScope hold(m_lock);
      while (!m_stopping && part->pieces.empty() && !part->ended) {
        part->waiting = true;
        part->ready.Wait(m_lock);
        part->waiting = false;
      }
      if (m_stopping) return;
      // Reached with an empty queue only once the part has ended, so queued pieces are hashed
      // first.
      if (part->pieces.empty()) break;
      piece = std::move(part->pieces.front());
      part->pieces.pop_front();
    }
    // Called without the lock, so a hook that blocks does not hold up Feed.
    if (m_beforeEachPiece) m_beforeEachPiece();
    hash.Update(piece.bytes.get(), piece.count);
    CLockScope hold(m_lock);
    // Given back only after hashing, so the piece in work still counts towards the limit.
    m_backlog -= piece.count;
    m_spare.push_back(std::move(piece.bytes));
  }
  bool spilled = false;
  {
    CLockScope hold(m_lock);
    spilled = part->spilled;
  }
  if (spilled) {
    std::vector<char> buffer;
    HashFromFile(*part, hash, buffer);
    CLockScope hold(m_lock);
    // HashFromFile returns early when stopping, and a digest of half the bytes must not be stored.
    if (m_stopping) return;
  }
  const Sha256::Digest digest = hash.Finish();
  CLockScope hold(m_lock);
  m_digests[index] = digest;
  part->hashed = true;
  ++m_hashedCount;
  m_hashed.WakeAll();
}

void PartHasher::HashFromFile(Part& part, Sha256& hash, std::vector<char>& buffer) {
  // The part is written and no longer changes: its fields are read without the lock.
  CFile file;
  CFileException error;
  const bool opened =
      m_readBack ? file.OpenReadBack(*m_readBack, &error)
                 : file.Open(part.path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error);
  // Caught in Work, which stores it for Finish.
  if (!opened) throw error;
  // A part at offset 1000 that spilled after 300 bytes is read from 1300, for fed - 300 bytes.
  file.Seek(static_cast<int64_t>(part.offset + part.spillFrom));
  buffer.resize(blockSize + readAlignment);
  char* const data = AlignedForReads(buffer, 0);
  uint64_t left = part.fed - part.spillFrom;
  while (left > 0) {
    {
      CLockScope hold(m_lock);
      if (m_stopping) return;
    }
    if (m_beforeEachPiece) m_beforeEachPiece();
    const uint32_t got =
        file.Read(data, static_cast<uint32_t>(std::min<uint64_t>(blockSize, left)));
    // Shorter than written: someone cut the part meanwhile, and its hash must not match.
    if (got == 0) break;
    hash.Update(data, got);
    left -= got;
  }
  file.Abort();
}
