// Decimal numbers read from typed text: atol's rule and the rule of a dialog's
// number box, both from one reader. Plain C++ with no window code, like CFile,
// so that code built without windows can use it too.
#pragma once

#include <cstddef>
#include <cstdint>

// The one reader behind both rules. Looks at most at the first charLimit
// characters of text: leading white space, one optional sign, then decimal
// digits up to the first other character; the rest is ignored. The value is
// kept modulo 2^64 with no overflow error and negated by a minus sign, so its
// low 32 bits are the 32-bit reading. Without a digit it fails when
// digitRequired (value untouched), and reads 0 otherwise.
bool ReadNumber(const char* text, std::size_t charLimit, bool digitRequired, uint64_t& value);

// The C library's atol rule: all of the text, and text without digits reads
// as 0. The 32-bit reading wraps modulo 2^32.
uint32_t ReadAtolNumber32(const char* text);
uint64_t ReadAtolNumber64(const char* text);

// The rule of a dialog's number box: at most the first 63 characters, and at
// least one digit, else false with value untouched.
bool ReadDialogNumber(const char* text, uint64_t& value);
