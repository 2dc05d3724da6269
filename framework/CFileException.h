// CFileException: a failed file operation, with its cause and the file's full path.
#pragma once

#include "CString.h"

class CFileException {
 public:
  // What went wrong, independent of the operating system's own error codes.
  enum Cause {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException() = default;
  CFileException(Cause cause, long osError, CString fullPath);

  // The user-facing text for the cause, naming the file by its full path
  // ("an unnamed file" when it has none).
  CString GetErrorMessage() const;

  // The text of a cause with its %1 not yet filled in.
  static const char* CauseTemplate(Cause cause);

  Cause m_cause = none;
  long m_lOsError = 0;    // errno or GetLastError() value behind the cause
  CString m_strFileName;  // full path of the file
};
