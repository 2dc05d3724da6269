// What the two backends of the file class share.
#include "CFile.h"

CFile::~CFile() { Abort(); }

uint64_t CFile::GetPosition() const { return m_position; }

void CFile::ThrowOsError(long osError) const { Throw(FileCauseFromOsError(osError), osError); }

void CFile::Throw(CFileException::Cause cause, long osError) const {
  throw CFileException(cause, osError, m_fullPath);
}
