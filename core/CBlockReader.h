// CBlockReader: the one file being viewed, the jump amount, and the navigation
// through the file a block at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BlockText.h"
#include "CFile.h"
#include "CString.h"
#include "LineCuts.h"
#include "ReaderOwner.h"

class JobProgress;
class TextSearch;

// How the display box shows a block: as text, or as a dump of its bytes in hex.
enum class BlockForm { text, hex };

class CBlockReader {
 public:
  // The largest block a command reads and the size of the commands' buffers;
  // also the grid a split's display follows (see PieceRun).
  static constexpr uint32_t pieceLimit = 10000;
  static constexpr uint32_t minJump = 1;
  static constexpr uint32_t maxJump = 9999;
  static constexpr uint32_t defaultJump = 2047;

  explicit CBlockReader(ReaderOwner& owner);

  // Reads up to length bytes at the current offset into buffer, which holds
  // at least length bytes. Backward first moves the offset back two
  // blocks (to 0 when that would pass the start). When any bytes came, pulls,
  // shows them and the new offset, and pushes. Returns the count.
  uint32_t ReadBlock(char* buffer, uint32_t length, bool backward);

  // Opens path for reading (closing any file open before) and shows its first
  // block. The file is shared with every other program (shareDenyNone): a
  // writer may go on appending to it, cut it, rename it or delete it
  // meanwhile, and a file another program holds open for writing opens; only
  // an exclusive open is refused while it is held, which keeps every output
  // of ours (a split's part, a checksum list, a join's output) from being
  // it. A Find and a split read it through here and share it the same way.
  // Fails quietly, leaving the shown fields as they were and the cause in
  // *error when given.
  bool Open(const CString& path, CFileException* error = nullptr);
  void Close();
  // After an open that failed: shows no file (no block, no encoding, size and
  // position 0), so that nothing of the file shown before stays on screen.
  void ShowNothing();

  void Next();
  void Back();
  void Beginning();
  void End();
  void GoTo();     // to the offset in the jump-to text
  void SetJump();  // takes the jump text as the new jump amount
  void Rewind();   // offset 0, nothing read

  // For a file that others go on writing. The first block, or the last: the
  // last J bytes, or the whole file while it is no longer than J (where End
  // changes nothing); both by the length as it is now, and shown even when
  // the file is empty, so that nothing of a longer file stays on display.
  void ShowFirstBlock();
  void ShowLastBlock();
  // Reads the length again and shows the block on display again from its start.
  void Reload();
  // Takes size, the length a check found, as the file's size and its field's,
  // with no pull and no push: the owner puts it in its box.
  void TakeSize(uint64_t size);
  // Opens the file under its name again (another file has the name now) and
  // shows its first block. When the name does not open, the file shown stays
  // open and the cause goes to *error when given.
  bool Reopen(CFileException* error = nullptr);

  bool IsOpen() const { return m_isOpen; }
  // Counts the opens that succeeded, so that a watcher can tell a file opened
  // since it last looked.
  uint64_t OpenCount() const { return m_openCount; }
  // The size last measured: at the open, by a command that looked at the end
  // (End, Go, a Next past the old end) or by TakeSize. Unlike the m_fileSize
  // field, which a pull refills from its control, a pull does not change it.
  uint64_t FileSize() const { return m_measuredSize; }
  // The open file's length as it is now, asked through its handle (0 with
  // none open); nothing shown changes. A file error is thrown.
  uint64_t CurrentSize() const { return m_isOpen ? m_file.GetLength() : 0; }
  uint32_t JumpAmount() const { return m_jump; }
  // What the open file's first bytes say about its encoding.
  FileMark Mark() const { return m_mark; }

  // Shows the block on display, and every block after it, in the given form.
  void ShowAs(BlockForm form);
  BlockForm Form() const { return m_form; }
  // The bytes of the block on display, and how they were read for its text.
  const std::string& ShownBytes() const { return m_shownBytes; }
  BlockEncoding ShownEncoding() const { return m_shownEncoding; }

  // For searching: where the block on display starts, and a count that moves
  // on each time a block is shown, so that a caller can tell whether the block
  // it showed is still the one on display.
  uint64_t ShownBlockStart() const { return m_shownStart; }
  uint64_t ShownBlockEnd() const { return m_shownStart + m_shownBytes.size(); }
  uint64_t ShownBlockSerial() const { return m_shownSerial; }
  // The offset of the first match at or after from, or backward of the last
  // one that starts before from, or TextSearch::notFound; the match's length
  // in bytes goes to *length when given. progress, when given, hears of the
  // bytes the search goes through (down from from to the end, up from the
  // start to from) and may stop it, which finds nothing. The file offset is
  // as it was afterwards, also after a stop or a file error.
  uint64_t Search(const TextSearch& search, uint64_t from, bool backward = false,
                  uint32_t* length = nullptr, JobProgress* progress = nullptr);
  // Shows the block that starts at offset, as GoTo to offset + J would.
  void ShowBlockAt(uint64_t offset);

  // A split's pieces, read on from the current offset in parts. Each read is
  // shown as ReadBlock shows a block, but as the piece of its part's grid of
  // pieceLimit bytes that holds the last byte read: the block from the grid
  // line at or before that byte up to the end of the read, as reading the part
  // pieceLimit bytes at a time would have left it. While the owner holds its
  // pushes the display text is made once, for the last read: by Settle, or
  // when the run ends, a thrown file error included. Reads go into two
  // buffers in turn, so the block shown is still whole when the read after it
  // fails.
  // Reads the open file anywhere for a split's plan, showing nothing: the
  // file's offset is back where it was after each read, so that a split's
  // pieces can go on between them.
  class SourceProbe final : public LineSource {
   public:
    explicit SourceProbe(CBlockReader& reader) : m_reader(reader) {}
    uint32_t ReadAt(uint64_t offset, char* buffer, uint32_t count) override;

   private:
    CBlockReader& m_reader;
  };

  // Which file is open (the zero identity when none is).
  CFile::Identity SourceIdentity() const { return m_file.FileIdentity(); }
  const CString& SourcePath() const { return m_file.GetFilePath(); }

  class PieceRun {
   public:
    // Bytes per read and write of a split. Measured under Wine on a warm page
    // cache (bench/run-split's loop): pieces of 128 to 256 KiB copy a file 2.6
    // times as fast as pieces of 10000 bytes; 1 MiB pieces are slower again.
    static constexpr uint32_t pieceSize = 256 * 1024;

    // Its buffers are taken here, once for the whole run. A part starts at
    // the current offset.
    explicit PieceRun(CBlockReader& reader);
    ~PieceRun();
    PieceRun(const PieceRun&) = delete;
    PieceRun& operator=(const PieceRun&) = delete;

    // The reads after it are of a part that starts at the current offset.
    void StartPart();
    // Reads up to length bytes (at most pieceSize); returns the count, 0 at
    // the end of the file or with none open.
    uint32_t Read(uint32_t length);
    // The bytes the last read that returned any holds.
    const char* Data() const { return m_buffers[m_last]; }
    // Makes the display text that is still owed; call it before the owner
    // shows anything.
    void Settle();

   private:
    CBlockReader& m_reader;
    std::vector<char> m_storage;
    char* m_buffers[2] = {};
    // A grid piece that began in the read before, put together: only after a
    // read of fewer than pieceLimit bytes.
    char* m_joined = nullptr;
    int m_last = 0;
    uint64_t m_partStart = 0;
    // The block shown for the last read, in one of the above, and the file
    // offset it ends at.
    const char* m_shown = nullptr;
    uint32_t m_shownCount = 0;
    uint64_t m_shownEnd = 0;
    bool m_owed = false;  // its text, while the owner holds its pushes
  };

  // The window's data-exchange fields.
  CString m_path;
  CString m_displayText;
  CString m_jumpText;
  CString m_jumpToText;
  uint64_t m_position = 0;
  uint64_t m_fileSize = 0;
  // How the block on display was read ("UTF-8", "ANSI", ...); empty until one is shown.
  CString m_encoding;

 private:
  // Without withText the display text is left as it is (see PieceRun).
  void ShowBlock(const char* buffer, uint32_t count, bool withText = true);
  // Keeps the block on display, which starts at m_shownStart, and makes its
  // display text and encoding name.
  void MakeDisplay(const char* data, uint32_t count);
  // A length measured now: the size field takes it with the next block shown.
  void NoteSize(uint64_t size);
  // Reads up to J bytes at offset and shows them, also when none came.
  void ShowBlockFrom(uint64_t offset);

  ReaderOwner& m_owner;
  CFile m_file;
  bool m_isOpen = false;
  uint64_t m_openCount = 0;
  uint64_t m_measuredSize = 0;
  bool m_sizeOwed = false;  // m_measuredSize changed since the size field was set
  uint32_t m_jump = defaultJump;
  // Where the block on display starts, and how many blocks were shown so far.
  uint64_t m_shownStart = 0;
  uint64_t m_shownSerial = 0;
  FileMark m_mark = FileMark::none;
  BlockForm m_form = BlockForm::text;
  BlockEncoding m_shownEncoding = BlockEncoding::utf8;
  std::string m_shownBytes;  // of the block on display, for showing it in another form
  CString m_scratch;         // the text a hex view decodes only for its encoding's name
};
