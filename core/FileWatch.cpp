#include "FileWatch.h"

void FileWatch::Start(const CFile::Identity& identity, uint64_t size) {
  m_identity = identity;
  m_size = size;
  m_deleted = false;
}

FileChange FileWatch::Check(uint64_t size, const NameSeen& name, uint64_t shownEnd) {
  if (!name.opens) {
    if (m_deleted) return FileChange::unchanged;
    m_deleted = true;
    return FileChange::deleted;
  }
  if (name.identity != m_identity) return m_deleted ? FileChange::reappeared : FileChange::replaced;
  // The same file under its name again (a rename back): it was never gone.
  m_deleted = false;
  const uint64_t known = m_size;
  m_size = size;
  if (size > known) return FileChange::grown;
  if (size == known) return FileChange::unchanged;
  return size < shownEnd ? FileChange::shorter : FileChange::trimmed;
}
