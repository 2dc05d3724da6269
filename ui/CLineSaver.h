// CLineSaver: writes the lines of a Find All's rows to a file, byte for byte
// as the source holds them with their line ends, as `grep PATTERN FILE > OUT`
// does. The lines go to a file of their own beside the output first, and only
// a whole save gives it the output's name: a failure or a stop leaves nothing
// under either name. The output is opened exclusively, so it can never be a
// file that is open elsewhere, the viewer's own included.
#pragma once

#include <cstdint>
#include <vector>

#include "BlockText.h"
#include "CString.h"
#include "JobProgress.h"
#include "LineSearch.h"

class CLineSaver {
 public:
  // sourcePath: the file searched, up to end, with its mark; rows: its
  // matching lines in file order.
  CLineSaver(const CString& sourcePath, FileMark mark, uint64_t end,
             const std::vector<FindAllRow>& rows);

  // Writes the lines to outputPath, replacing the file there, inside
  // runner.Run. False when it was asked to stop (nothing is left then). File
  // errors are thrown as CFileException, naming the source or the output as
  // the user chose it, once the temporary file is gone.
  bool Save(const CString& outputPath, JobRunner& runner) const;

 private:
  bool Write(const CString& outputPath, JobProgress& progress) const;

  CString m_sourcePath;
  FileMark m_mark;
  uint64_t m_end;
  const std::vector<FindAllRow>& m_rows;
};
