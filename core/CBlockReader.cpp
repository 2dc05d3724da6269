#include "CBlockReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "BlockText.h"
#include "JobProgress.h"
#include "NumberText.h"
#include "ReadBuffer.h"
#include "TextSearch.h"

CBlockReader::CBlockReader(ReaderOwner& owner)
    : m_jumpText(std::to_string(defaultJump)), m_owner(owner) {}

uint32_t CBlockReader::ReadBlock(char* buffer, uint32_t length, bool backward) {
  if (!m_isOpen) return 0;
  if (backward) {
    const uint64_t p = m_file.GetPosition();
    if (p <= length) return 0;
    m_file.Seek(0);
    // Fewer than two blocks before p: the seek is refused and we stay at 0,
    // so the first block is shown.
    try {
      m_file.Seek(static_cast<int64_t>(p) - 2 * static_cast<int64_t>(length));
    } catch (const CFileException&) {
    }
  }
  const uint32_t count = m_file.Read(buffer, length);
  if (count != 0) ShowBlock(buffer, count);
  return count;
}

void CBlockReader::ShowBlock(const char* buffer, uint32_t count, bool withText) {
  const uint64_t end = m_file.GetPosition();
  // Bytes past the size known: the file has grown since.
  if (end > m_measuredSize) NoteSize(std::max(end, m_file.GetLength()));
  m_shownStart = end - count;
  ++m_shownSerial;
  m_owner.PullFields();
  if (m_sizeOwed) {
    m_fileSize = m_measuredSize;
    m_sizeOwed = false;
  }
  if (withText) MakeDisplay(buffer, count);
  m_position = end;
  m_owner.PushFields();
}

void CBlockReader::MakeDisplay(const char* data, uint32_t count) {
  if (data != m_shownBytes.data()) m_shownBytes.assign(data, count);
  const bool hex = m_form == BlockForm::hex;
  m_shownEncoding = MakeBlockText(hex ? m_scratch : m_displayText, data, count, m_mark,
                                  m_shownStart, m_shownStart + count >= m_measuredSize);
  m_encoding = EncodingName(m_shownEncoding);
  if (hex) MakeHexDump(m_displayText, data, count, m_shownStart, m_measuredSize >> 32 != 0);
}

void CBlockReader::ShowAs(BlockForm form) {
  m_form = form;
  // Nothing shown yet: the first block will be shown in the new form.
  if (!m_isOpen || m_shownBytes.empty()) return;
  m_owner.PullFields();
  MakeDisplay(m_shownBytes.data(), static_cast<uint32_t>(m_shownBytes.size()));
  m_owner.PushFields();
}

CBlockReader::PieceRun::PieceRun(CBlockReader& reader)
    : m_reader(reader), m_storage(2 * size_t{pieceSize} + pieceLimit + readAlignment) {
  char* const base = AlignedForReads(m_storage, 0);
  m_buffers[0] = base;
  m_buffers[1] = base + pieceSize;
  m_joined = base + 2 * size_t{pieceSize};
  StartPart();
}

CBlockReader::PieceRun::~PieceRun() {
  // Also while a file error unwinds: with no memory for it, the text stays as it was.
  try {
    Settle();
  } catch (const std::bad_alloc&) {
  }
}

void CBlockReader::PieceRun::StartPart() {
  m_partStart = m_reader.m_isOpen ? m_reader.m_file.GetPosition() : 0;
}

uint32_t CBlockReader::PieceRun::Read(uint32_t length) {
  if (!m_reader.m_isOpen) return 0;
  // Into the other buffer: a failing read may leave any bytes in it.
  const int next = 1 - m_last;
  char* const buffer = m_buffers[next];
  const uint32_t count = m_reader.m_file.Read(buffer, std::min(length, pieceSize));
  if (count == 0) return 0;
  m_last = next;

  const uint64_t end = m_reader.m_file.GetPosition();
  const uint64_t readStart = end - count;
  const uint64_t partStart = std::min(m_partStart, readStart);
  uint64_t gridStart = partStart + (end - 1 - partStart) / pieceLimit * pieceLimit;
  const uint64_t shownStart = m_shownEnd - m_shownCount;
  // Only a read shorter than pieceLimit starts after its grid piece, whose
  // bytes before it are then the end of the block shown for the read before.
  if (gridStart < readStart &&
      (m_shown == nullptr || m_shownEnd != readStart || shownStart > gridStart)) {
    gridStart = readStart;  // no such read before it (never so in a split): the read alone
  }
  if (gridStart >= readStart) {
    m_shown = buffer + (gridStart - readStart);
  } else {
    const auto earlier = static_cast<size_t>(readStart - gridStart);
    std::memmove(m_joined, m_shown + (gridStart - shownStart), earlier);
    std::memcpy(m_joined + earlier, buffer, count);
    m_shown = m_joined;
  }
  m_shownCount = static_cast<uint32_t>(end - gridStart);
  m_shownEnd = end;

  // Nobody sees a held read's text unless it is the last: making it for every
  // read of a split would cost it as much again as a read from the page cache.
  const bool held = m_reader.m_owner.PushesHeld();
  m_owed = held;
  m_reader.ShowBlock(m_shown, m_shownCount, !held);
  return count;
}

void CBlockReader::PieceRun::Settle() {
  if (!m_owed) return;
  m_owed = false;
  m_reader.MakeDisplay(m_shown, m_shownCount);
}

uint32_t CBlockReader::SourceProbe::ReadAt(uint64_t offset, char* buffer, uint32_t count) {
  if (!m_reader.m_isOpen) return 0;
  CFile& file = m_reader.m_file;
  const uint64_t back = file.GetPosition();
  file.Seek(static_cast<int64_t>(offset));
  const uint32_t got = file.Read(buffer, count);
  file.Seek(static_cast<int64_t>(back));
  return got;
}

bool CBlockReader::Open(const CString& path, CFileException* error) {
  Close();
  // A log stays the writer's: others may read, append to, cut, rename or
  // delete the file meanwhile. Every output of ours opens exclusively, so a
  // split's part or a join's output of that name still fails to open.
  if (!m_file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, error)) return false;
  m_isOpen = true;
  ++m_openCount;
  char head[3] = {};
  m_mark = MarkOf(head, m_file.Read(head, sizeof head));
  m_owner.PullFields();
  m_measuredSize = m_file.SeekToEnd();
  m_sizeOwed = false;
  m_fileSize = m_measuredSize;
  m_position = m_file.Seek(0);
  m_encoding.clear();
  m_shownBytes.clear();
  m_owner.PushFields();
  Next();
  return true;
}

void CBlockReader::ShowNothing() {
  Close();
  m_owner.PullFields();
  m_displayText.clear();
  m_encoding.clear();
  m_shownBytes.clear();
  m_measuredSize = 0;
  m_fileSize = 0;
  m_position = 0;
  m_owner.PushFields();
}

void CBlockReader::Close() {
  // Nothing was written through this handle, so a failing close loses nothing.
  m_file.Abort();
  m_isOpen = false;
}

void CBlockReader::Next() {
  char buffer[pieceLimit] = {};
  ReadBlock(buffer, m_jump, false);
}

void CBlockReader::Back() {
  char buffer[pieceLimit] = {};
  ReadBlock(buffer, m_jump, true);
}

void CBlockReader::Beginning() {
  if (!m_isOpen) return;
  m_file.Seek(0);
  Next();
}

void CBlockReader::End() {
  char buffer[pieceLimit] = {};
  if (!m_isOpen) return;
  const uint64_t size = m_file.SeekToEnd();
  NoteSize(size);
  if (size <= m_jump) return;
  m_file.Seek(static_cast<int64_t>(size - m_jump));
  const uint32_t count = m_file.Read(buffer, m_jump);
  if (count != 0) ShowBlock(buffer, count);
}

void CBlockReader::GoTo() {
  m_owner.PullFields();
  if (!m_isOpen) return;
  if (m_jumpToText.empty()) {
    m_owner.ShowMessage(UserMessage::jumpRange);
    return;
  }
  // Read in 64 bits, not atol's 32, so that every offset of a file past 4 GiB
  // can be reached.
  const uint64_t point = ReadAtolNumber64(m_jumpToText.c_str());
  if (point < m_jump) {
    // No block of the jump amount ends at point. Wrapping its start below 0,
    // as 32-bit offsets would, lands just under 4 GiB: a block far from the
    // one asked for, or nothing and an offset from which Next and Back read
    // nothing either. The first block is the nearest to what was asked.
    m_file.Seek(0);
  } else {
    // A block starting at or past the end reads nothing, so it is not sought
    // to: file systems refuse seeks far past their largest file. The end is
    // the file's as it is now, which a writer may have moved. The offset stays
    // with the block on display, so Next and Back go on from there.
    const uint64_t start = point - m_jump;
    NoteSize(m_file.GetLength());
    if (start >= m_measuredSize) return;
    m_file.Seek(static_cast<int64_t>(start));
  }
  Next();
}

void CBlockReader::SetJump() {
  m_owner.PullFields();
  // Unsigned, so a negative number is out of range as well.
  const uint32_t value = ReadAtolNumber32(m_jumpText.c_str());
  if (value < minJump || value > maxJump) {
    m_owner.ShowMessage(UserMessage::jumpRange);
    return;
  }
  m_jump = value;
}

void CBlockReader::NoteSize(uint64_t size) {
  if (size == m_measuredSize) return;
  m_measuredSize = size;
  m_sizeOwed = true;
}

void CBlockReader::ShowBlockFrom(uint64_t offset) {
  char buffer[pieceLimit] = {};
  m_file.Seek(static_cast<int64_t>(offset));
  ShowBlock(buffer, m_file.Read(buffer, m_jump));
}

void CBlockReader::ShowFirstBlock() {
  if (!m_isOpen) return;
  NoteSize(m_file.GetLength());
  ShowBlockFrom(0);
}

void CBlockReader::ShowLastBlock() {
  if (!m_isOpen) return;
  const uint64_t size = m_file.GetLength();
  NoteSize(size);
  ShowBlockFrom(size > m_jump ? size - m_jump : 0);
}

void CBlockReader::Reload() {
  if (!m_isOpen) return;
  NoteSize(m_file.GetLength());
  ShowBlockFrom(std::min(m_shownStart, m_measuredSize));
}

void CBlockReader::TakeSize(uint64_t size) {
  m_measuredSize = size;
  m_fileSize = size;
  m_sizeOwed = false;
}

bool CBlockReader::Reopen(CFileException* error) {
  if (!m_isOpen) return false;
  const CString path = m_file.GetFilePath();
  {
    // Tried first on a handle of its own, so that a name that does not open
    // leaves the file shown open.
    CFile probe;
    if (!probe.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, error)) return false;
  }
  return Open(path, error);
}

void CBlockReader::Rewind() {
  if (m_isOpen) m_file.Seek(0);
}

uint64_t CBlockReader::Search(const TextSearch& search, uint64_t from, bool backward,
                              uint32_t* length, JobProgress* progress) {
  if (!m_isOpen) return TextSearch::notFound;
  // Past the end nothing can start; a search goes up to the size measured last,
  // not into what a writer adds meanwhile.
  const uint64_t total = backward                ? std::min(from, m_measuredSize)
                         : from < m_measuredSize ? m_measuredSize - from
                                                 : 0;
  if (progress) progress->Begin(total);
  if (total == 0) return TextSearch::notFound;
  const uint64_t offset = m_file.GetPosition();
  uint64_t found = TextSearch::notFound;
  try {
    found = backward ? search.FindLastInFile(m_file, total, length, progress)
                     : search.FindInFile(m_file, from, length, progress);
  } catch (const CFileException&) {
    // The view stays as it was, so Next and Back go on from it.
    try {
      m_file.Seek(static_cast<int64_t>(offset));
    } catch (const CFileException&) {
    }
    throw;
  }
  m_file.Seek(static_cast<int64_t>(offset));
  return found;
}

void CBlockReader::ShowBlockAt(uint64_t offset) {
  if (!m_isOpen) return;
  m_file.Seek(static_cast<int64_t>(offset));
  Next();
}
