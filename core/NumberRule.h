// The number rule for the viewer's jump boxes.
#pragma once

#include <cstdint>

// Leading white space, one optional sign, then decimal digits up to the first
// other character. The value wraps modulo 2^32 (2^64 for the wide form) with no
// overflow error, a leading '-' negates it with the same wrap, and text without
// digits reads as 0. This is atol's behaviour, pinned down so it does not
// depend on the C library.
uint32_t ReadNumber32(const char* text);
uint64_t ReadNumber64(const char* text);
