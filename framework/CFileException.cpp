/*
 * Turns a failure cause into a sentence for the user by choosing a fixed template and putting the
 * file's path in place of its %1.
 */
#include "CFileException.h"

#include <utility>

#include "FillIn.h"

// The path is taken by value and moved into the member, so a temporary passed in need not be
// copied.
CFileException::CFileException(Cause cause, long osError, CString fullPath)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fullPath)) {}

// Every path returns a string literal, so the result is never null and must not be freed.
const char* CFileException::CauseTemplate(Cause cause) {
  switch (cause) {
    // These two name no specific failure, so they leave the switch for the general text below.
    case none:
    case genericException:
      break;
    case fileNotFound:
      return "%1 was not found.";
    case badPath:
      return "%1 contains an invalid path.";
    case tooManyOpenFiles:
      return "%1 could not be opened because there are too many open files.";
    case accessDenied:
      return "Access to %1 was denied.";
    case invalidFile:
      return "An invalid file handle was associated with %1.";
    case removeCurrentDir:
      return "%1 could not be removed because it is the current directory.";
    case directoryFull:
      return "%1 could not be created because the directory is full.";
    case badSeek:
      return "Seek failed on %1";
    case hardIO:
      return "A hardware I/O error was reported while accessing %1.";
    case sharingViolation:
      return "A sharing violation occurred while accessing %1.";
    case lockViolation:
      return "A locking violation occurred while accessing %1.";
    case diskFull:
      return "Disk full while accessing %1.";
    case endOfFile:
      return "An attempt was made to access %1 past its end.";
  }
  // Also reached by a cause value outside the enumeration.
  return "An unknown error occurred while accessing %1.";
}

// With diskFull and /tmp/a the result is "Disk full while accessing /tmp/a."; m_lOsError does not
// appear in it.
CString CFileException::GetErrorMessage() const {
  const CString name = m_strFileName.empty() ? CString("an unnamed file") : m_strFileName;
  return FillIn(CauseTemplate(m_cause), {name});
}
