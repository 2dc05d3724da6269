/*
 * Checks the two steps between a system error code and the sentence a user reads, each on its own.
 * One step, FileCauseFromOsError, sorts a system code into a cause; the other, GetErrorMessage,
 * joins a cause and a file name into a sentence. The message tests pass the cause in directly with
 * a system code of 0, so a wrong mapping cannot disturb them. The sentences are the same on each
 * platform, while the table of codes is chosen when compiling. No file is opened.
 */
#include <gtest/gtest.h>

#include "CFile.h"
#include "CFileException.h"

#ifndef _WIN32
#include <cerrno>
#endif

namespace {

struct CauseText {
  CFileException::Cause cause;
  const char* text;  // for a file named C:\data\in.bin
};

// Whole sentences are compared, so the place of the name and the punctuation count too: the text
// for badSeek ends without a full stop, and adding one would fail its row. The causes none and
// genericException share one sentence. A new cause is covered only once it has a row here.
const CauseText kCauseTexts[] = {
    {CFileException::none, "An unknown error occurred while accessing C:\\data\\in.bin."},
    {CFileException::genericException,
     "An unknown error occurred while accessing C:\\data\\in.bin."},
    {CFileException::fileNotFound, "C:\\data\\in.bin was not found."},
    {CFileException::badPath, "C:\\data\\in.bin contains an invalid path."},
    {CFileException::tooManyOpenFiles,
     "C:\\data\\in.bin could not be opened because there are too many open files."},
    {CFileException::accessDenied, "Access to C:\\data\\in.bin was denied."},
    {CFileException::invalidFile, "An invalid file handle was associated with C:\\data\\in.bin."},
    {CFileException::removeCurrentDir,
     "C:\\data\\in.bin could not be removed because it is the current directory."},
    {CFileException::directoryFull,
     "C:\\data\\in.bin could not be created because the directory is full."},
    {CFileException::badSeek, "Seek failed on C:\\data\\in.bin"},
    {CFileException::hardIO, "A hardware I/O error was reported while accessing C:\\data\\in.bin."},
    {CFileException::sharingViolation,
     "A sharing violation occurred while accessing C:\\data\\in.bin."},
    {CFileException::lockViolation,
     "A locking violation occurred while accessing C:\\data\\in.bin."},
    {CFileException::diskFull, "Disk full while accessing C:\\data\\in.bin."},
    {CFileException::endOfFile, "An attempt was made to access C:\\data\\in.bin past its end."},
};

TEST(CFileExceptionTest, EveryCauseHasItsTextNamingTheFile) {
  for (const CauseText& expected : kCauseTexts) {
    const CFileException error(expected.cause, 0, "C:\\data\\in.bin");
    EXPECT_EQ(error.GetErrorMessage(), expected.text) << "cause " << expected.cause;
  }
}

// An empty name is replaced by a fixed phrase, in lower case even where it begins the sentence. A
// default-constructed error must read like the cause none with an empty name.
TEST(CFileExceptionTest, FileWithoutANameIsAnUnnamedFile) {
  EXPECT_EQ(CFileException(CFileException::fileNotFound, 0, "").GetErrorMessage(),
            "an unnamed file was not found.");
  EXPECT_EQ(CFileException().GetErrorMessage(),
            "An unknown error occurred while accessing an unnamed file.");
}

// The name ends in a percent sign that lands right before the sentence's full stop, so formatting
// the joined text once more could also swallow or change that pair.
TEST(CFileExceptionTest, NameIsInsertedVerbatim) {
  // Neither a "%1" in the name nor "$&"-like sequences may be expanded again.
  EXPECT_EQ(CFileException(CFileException::diskFull, 0, "/tmp/%1 $& 100%").GetErrorMessage(),
            "Disk full while accessing /tmp/%1 $& 100%.");
}

// One row pairs a system code with its cause. Several codes may share a cause, so the mapping
// cannot be run backwards to recover the code.
struct OsErrorCause {
  long osError;
  CFileException::Cause cause;
};

// The system's codes for the conditions the program reports, and a few that
// must stay generic. Windows' codes are given as numbers, as its documentation
// lists them, so that a misspelt constant in the backend shows up here.
#ifdef _WIN32
const OsErrorCause kOsErrorCauses[] = {
    {2, CFileException::fileNotFound},
    {3, CFileException::badPath},
    {15, CFileException::badPath},
    {53, CFileException::badPath},
    {123, CFileException::badPath},
    {161, CFileException::badPath},
    {206, CFileException::badPath},
    {4, CFileException::tooManyOpenFiles},
    {5, CFileException::accessDenied},
    {19, CFileException::accessDenied},
    {6, CFileException::invalidFile},
    {16, CFileException::removeCurrentDir},
    {82, CFileException::directoryFull},
    {25, CFileException::badSeek},
    {131, CFileException::badSeek},
    {21, CFileException::hardIO},
    {23, CFileException::hardIO},
    {29, CFileException::hardIO},
    {30, CFileException::hardIO},
    {31, CFileException::hardIO},
    {1117, CFileException::hardIO},
    {32, CFileException::sharingViolation},
    {33, CFileException::lockViolation},
    {38, CFileException::endOfFile},
    {39, CFileException::diskFull},
    {112, CFileException::diskFull},
    {0, CFileException::genericException},
    {8, CFileException::genericException},
    {183, CFileException::genericException},
};
#else
// The errno names are used because their numbers differ between POSIX systems. EWOULDBLOCK is what
// a non-blocking flock reports when another open holds the lock, hence the sharing violation. Code
// 0 gives genericException and not none, so a failure that left no code still counts as an error.
const OsErrorCause kOsErrorCauses[] = {
    {ENOENT, CFileException::fileNotFound},
    {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENFILE, CFileException::tooManyOpenFiles},
    {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},
    {EISDIR, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile},
    {EWOULDBLOCK, CFileException::sharingViolation},
    {ENOSPC, CFileException::diskFull},
    {EDQUOT, CFileException::diskFull},
    {EFBIG, CFileException::diskFull},
    {EIO, CFileException::hardIO},
    {ESPIPE, CFileException::badSeek},
    {ENOLCK, CFileException::lockViolation},
    {EDEADLK, CFileException::lockViolation},
    {0, CFileException::genericException},
    {ENOMEM, CFileException::genericException},
    {EEXIST, CFileException::genericException},
};
#endif

TEST(CFileExceptionTest, OsErrorsMapToTheirCauses) {
  for (const OsErrorCause& expected : kOsErrorCauses) {
    // A failed row does not end the loop, so one run shows each wrong mapping, with the code that
    // tells the rows of a shared cause apart.
    EXPECT_EQ(FileCauseFromOsError(expected.osError), expected.cause)
        << "os error " << expected.osError;
  }
}

}  // namespace
