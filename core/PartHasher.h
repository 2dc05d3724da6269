// PartHasher: the SHA-256 of each part of a split (or of a join), worked out
// beside the copy. Hashing is several times slower than copying, so each part
// is hashed on a worker of its own (as many at once as there are processors),
// from copies of the pieces as they are written. The copy never waits for the
// hashing: once the pieces not yet hashed fill the backlog, the rest of the
// part being written is hashed from what was written instead, once the part
// is done, from the system's cache of it. Fresh memory for a backlog of
// hundreds of megabytes costs more to touch than the cache costs to read.
// Either way the hash is of the bytes written, never of a second read of
// their source, which may have changed meanwhile.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "CString.h"
#include "Sha256.h"
#include "WorkerThread.h"

class PartHasher {
 public:
  // How many bytes of pieces may wait for their hash at once.
  static constexpr uint64_t defaultBacklog = uint64_t{64} << 20;

  // parts: how many the split will start, so that no more workers are made.
  explicit PartHasher(uint64_t parts, uint64_t backlog = defaultBacklog);
  // Stops the workers and waits for them, whatever they were doing.
  ~PartHasher();
  PartHasher(const PartHasher&) = delete;
  PartHasher& operator=(const PartHasher&) = delete;

  // Before the first StartPart: every part is written to writer's file (open
  // for writing with shareDenyWrite, until Finish has returned), each after
  // the one before, and a part read back is read from there through a handle
  // of its own (the join's output), not from the part's path.
  void ReadBackFrom(const CFile& writer);
  // Before the first StartPart: called on a hashing thread before each piece
  // it hashes, so that a test can hold the hashing where it wants it; it must
  // return once the test lets it, also when the hashing is abandoned.
  void BeforeEachPiece(std::function<void()> hook);

  // The pieces fed from now on are those of a new part (the first one
  // included), until the next StartPart or Finish. Its bytes are written to
  // the file at path (full), which is closed before either; with
  // ReadBackFrom, to the writer's file, before either.
  // hashedFirst: bytes its hash begins with that are not in the file (the
  // header a join leaves out); they move no place read back.
  void StartPart(const CString& path, std::string hashedFirst = std::string());
  // A copy of the piece goes to the part's hash, unless the backlog is full:
  // then this piece and the rest of the part are read back from its file.
  void Feed(const char* data, uint32_t count);
  // Waits until every part is hashed, asking keepGoing first and then about
  // every 50 ms; false (and the hashing abandoned) as soon as it answers
  // false. A failure of the platform's hashing is thrown here.
  template <typename KeepGoing>
  bool Finish(KeepGoing keepGoing) {
    EndFeeding();
    do {
      if (!keepGoing()) {
        Abandon();
        return false;
      }
    } while (!WaitAllHashed(50));
    RethrowFailure();
    return true;
  }
  // Whether part index (in the order started) is hashed already, and its
  // digest when it is; never waits.
  bool DigestOf(size_t index, Sha256::Digest* digest);
  // Each part's digest, in the order the parts were started; after Finish.
  const std::vector<Sha256::Digest>& Digests() const { return m_digests; }
  // The file of each part, in the same order; after Finish, when nothing
  // changes the parts any more.
  const CString& PathOf(size_t index) const { return m_parts[index]->path; }

 private:
  struct Piece {
    std::unique_ptr<char[]> bytes;
    uint32_t count = 0;
  };
  struct Part {
    CString path;
    std::string hashedFirst;
    std::deque<Piece> pieces;
    uint64_t offset = 0;   // where its bytes start in the file it is read back from
    uint64_t fed = 0;      // bytes of the part so far
    bool spilled = false;  // from spillFrom on, the bytes are read back from the file
    uint64_t spillFrom = 0;
    bool ended = false;    // no more pieces will come, and the file is closed
    bool waiting = false;  // its worker waits for a piece or the end
    bool hashed = false;   // its digest is in m_digests
    CCondition ready;      // a piece came, or the part ended
  };

  void EndFeeding();
  void EndLastPart();
  void WakeEveryone();
  // True once every part is hashed or the hashing failed; waits up to ms.
  bool WaitAllHashed(unsigned milliseconds);
  void Abandon();
  void RethrowFailure();
  void Work();
  void Hash(size_t index);
  // The part's bytes from its spill on, read from its file.
  void HashFromFile(Part& part, Sha256& hash, std::vector<char>& buffer);

  const uint64_t m_backlogLimit;
  const CFile* m_readBack = nullptr;  // the join's output, or none
  std::function<void()> m_beforeEachPiece;
  const unsigned m_workerCount;
  // One lock, and a condition for each kind of waiter, so that a piece wakes
  // only the worker of its part: a wake for every worker at every piece
  // took a quarter of the copy's time.
  CLock m_lock;
  CCondition m_partCame;  // for workers without a part: one came, or feeding ended
  CCondition m_hashed;    // for Finish: a part was hashed, or the hashing failed
  std::vector<std::unique_ptr<Part>> m_parts;
  std::vector<Sha256::Digest> m_digests;
  std::vector<std::unique_ptr<char[]>> m_spare;  // pieces hashed, for reuse
  uint64_t m_backlog = 0;
  size_t m_claimed = 0;  // parts a worker has taken, in order
  size_t m_hashedCount = 0;
  bool m_stopping = false;
  bool m_fed = false;  // Finish has been asked
  std::exception_ptr m_failure;
  // Last, so that they are gone before what they use.
  std::vector<std::unique_ptr<WorkerThread>> m_workers;
};
