// The reading rule for the number boxes of dialogs.
#pragma once

#include <cstdint>

// Reads at most the first 63 characters of text: leading white space, one
// optional sign, then at least one decimal digit; the rest is ignored. The
// value is kept modulo 2^64 and negated by a minus sign, so its low 32 bits
// are the reading of a 32-bit box. False when no digit comes.
bool ReadNumberText(const char* text, uint64_t& value);
