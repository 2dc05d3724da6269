// Finding the end of a block's text: its first zero byte.
#pragma once

#include <cstddef>
#include <string>

// The number of bytes before the first zero byte among data[0..count), or count
// when there is none. The C library's strnlen is a byte-at-a-time loop on some
// runtimes (Wine's among them), which a split pays for every piece.
size_t LengthToFirstZero(const char* data, size_t count);

// Makes text the bytes of data[0..count) before the first zero byte, scanning
// and copying in one pass: a split sets the display text from every piece, and
// a separate scan and copy (the copy through the C library's memcpy, slow on
// some runtimes) cost it twice the reading of each byte.
void AssignToFirstZero(std::string& text, const char* data, size_t count);
