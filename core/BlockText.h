// BlockText: how a block of the file becomes the text the viewer shows.
#pragma once

#include <cstddef>

#include "CString.h"

// Makes text the display text of the block data[0..count): its bytes up to the
// first zero byte, read in the system's legacy code page, as UTF-8. Bytes up
// to 0x7F are their own UTF-8, and are scanned and copied in one pass: a split
// makes the text of every piece an owner shows, and a separate scan and copy
// (the copy through the C library's memcpy, slow on some runtimes) would cost
// it twice the reading of each byte.
void MakeBlockText(CString& text, const char* data, size_t count);
