// BlockText: how a block of the file becomes the text the viewer shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CString.h"

// What a file's first bytes say about all of it.
enum class FileMark { none, utf8, utf16le, utf16be };

// The mark that the file's first count bytes (at least the first three, or all
// the file has) start with.
FileMark MarkOf(const char* head, size_t count);

// How a block's bytes were read.
enum class BlockEncoding { utf8, utf16le, utf16be, ansi };

// The name the viewer shows for it: "UTF-8", "UTF-16 LE", "UTF-16 BE" or "ANSI".
const char* EncodingName(BlockEncoding encoding);

// Makes text, as UTF-8, the display text of the block data[0..count) that
// starts at file offset start in a file with the given mark:
// - UTF-16 by its mark: the 16-bit units at even file offsets up to the first
//   zero unit, the mark not shown, a unit or surrogate pair cut by either end
//   of the block one U+FFFD;
// - UTF-8 by its mark: up to the first zero byte, the mark not shown, each
//   byte that is not UTF-8 (a sequence cut by either end as one) U+FFFD;
// - otherwise up to the first zero byte: as UTF-8 when the bytes are UTF-8,
//   apart from a sequence cut by either end of the block (one U+FFFD each),
//   else as the system's legacy code page reads them.
// A block cuts a sequence at its end only when its bytes run on to its end (a
// zero byte cuts nothing) and the file goes on after it (endsFile false), and
// at its start only when text comes before it in the file (not at the file's
// first byte, nor right after the mark).
// Returns how the bytes were read. text keeps its room from call to call.
BlockEncoding MakeBlockText(CString& text, const char* data, size_t count, FileMark mark,
                            uint64_t start, bool endsFile = false);

// Makes text the hex dump of every byte of the block data[0..count) that
// starts at file offset start, in lines of 16 bytes joined by "\r\n": the
// line's offset (8 hex digits, 16 when longOffsets), two spaces, the bytes as
// upper-case hex in two groups of eight, two spaces, and the bytes as
// characters (0x20-0x7E as themselves, any other as '.'). A short last line
// is padded so that its characters line up with the lines above.
void MakeHexDump(CString& text, const char* data, size_t count, uint64_t start, bool longOffsets);

// Where the hex digits of the byte at index i of a dump's block begin in the
// dump's text, for selecting bytes shown.
size_t HexDumpColumnOf(size_t i, bool longOffsets);
