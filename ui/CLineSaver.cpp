#include "CLineSaver.h"

#include <algorithm>
#include <string>

#include "CFile.h"
#include "CFileException.h"
#include "CMatchedLines.h"
#include "PathParts.h"

namespace {

constexpr char kTemporaryStem[] = "~plankview-lines-";
constexpr unsigned kTemporaryTries = 100;
// Lines gathered before each write, so that a million short lines are not a
// million calls.
constexpr size_t kWriteSize = 256u << 10;

// The output opened as it stands, neither made nor changed: one that is held
// (the file shown among them), read-only or no file is thrown now, before
// anything is written.
void CheckReplaceable(const CString& outputPath) {
  CFile probe;
  CFileException error;
  if (probe.Open(outputPath.c_str(), CFile::modeWrite, &error)) {
    probe.Abort();
    return;
  }
  if (error.m_cause != CFileException::fileNotFound) throw error;
}

// A new, empty file beside the output, with a short name of its own; its path
// goes to *path.
void OpenTemporary(const CString& outputPath, CFile& file, CString* path) {
  const CString folder = FolderOf(outputPath);
  const CString outputName = NameOf(outputPath);
  for (unsigned number = 1;; ++number) {
    const CString name = kTemporaryStem + std::to_string(number) + ".tmp";
    if (name == outputName) continue;
    const CString candidate = folder.empty() ? name : InFolder(folder, name);
    if (CFile::IdentityOf(candidate.c_str(), nullptr)) continue;
    CFileException error;
    if (file.Open(candidate.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite,
                  &error)) {
      if (file.GetLength() == 0) {
        *path = file.GetFilePath();
        return;
      }
      // Someone else's, made meanwhile: left alone.
      file.Abort();
      continue;
    }
    const bool taken = error.m_cause == CFileException::sharingViolation ||
                       error.m_cause == CFileException::accessDenied;
    if (!taken || number == kTemporaryTries) throw error;
  }
}

}  // namespace

CLineSaver::CLineSaver(const CString& sourcePath, FileMark mark, uint64_t end,
                       const std::vector<FindAllRow>& rows)
    : m_sourcePath(sourcePath), m_mark(mark), m_end(end), m_rows(rows) {}

bool CLineSaver::Save(const CString& outputPath, JobRunner& runner) const {
  bool saved = false;
  runner.Run([&](JobProgress& progress) {
    try {
      saved = Write(outputPath, progress);
    } catch (CFileException& error) {
      // The user chose the output's name and never sees the temporary one.
      const CString name = NameOf(error.m_strFileName);
      if (name.compare(0, sizeof(kTemporaryStem) - 1, kTemporaryStem) == 0) {
        error.m_strFileName = CFile::FullPathFor(outputPath.c_str());
      }
      throw;
    }
  });
  return saved;
}

bool CLineSaver::Write(const CString& outputPath, JobProgress& progress) const {
  CFile source;
  CFileException error;
  if (!source.Open(m_sourcePath.c_str(), CFile::modeRead | CFile::shareDenyNone, &error)) {
    throw error;
  }
  CheckReplaceable(outputPath);
  CFile output;
  CString temporary;
  OpenTemporary(outputPath, output, &temporary);
  // Deleted on every way out but the rename.
  struct Discard {
    CFile& file;
    const CString& path;
    bool armed = true;
    ~Discard() {
      if (!armed) return;
      file.Abort();
      CFile::Remove(path.c_str());
    }
  } discard{output, temporary};

  progress.Begin(m_end);
  CMatchedLines lines(source, m_mark, m_end);
  std::vector<char> pending, line;
  uint64_t lastEnd = 0;
  for (const FindAllRow& row : m_rows) {
    if (!progress.Advance(row.offset)) return false;
    const uint64_t start = lines.LineStart(row.offset, lastEnd);
    lastEnd = lines.LineEnd(row.offset);
    // A long line goes a piece at a time.
    for (uint64_t at = start; at < lastEnd; at += kWriteSize) {
      lines.Bytes(at, std::min<uint64_t>(at + kWriteSize, lastEnd), line);
      pending.insert(pending.end(), line.begin(), line.end());
      if (pending.size() >= kWriteSize) {
        output.Write(pending.data(), static_cast<uint32_t>(pending.size()));
        pending.clear();
      }
    }
  }
  if (!pending.empty()) output.Write(pending.data(), static_cast<uint32_t>(pending.size()));
  // A stop that comes once every line is written is too late.
  progress.Advance(m_end);
  output.Close();
  if (!CFile::Rename(temporary.c_str(), outputPath.c_str(), &error)) throw error;
  discard.armed = false;
  return true;
}
