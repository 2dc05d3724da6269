// Finding the end of a block's text: its first zero byte.
#pragma once

#include <cstddef>

// The number of bytes before the first zero byte among data[0..count), or count
// when there is none. The C library's strnlen is a byte-at-a-time loop on some
// runtimes (Wine's among them), which a split pays for every piece.
size_t LengthToFirstZero(const char* data, size_t count);
