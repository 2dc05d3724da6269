// CaseMapping: the other case of a character, as the platform maps it, so that
// a search that ignores case does so in every script the platform knows.
#pragma once

// The simple one-to-one mapping of a Unicode code point to lower or upper
// case: a character with no such form of its own, or whose form is more than
// one character (German sharp s to "SS"), comes back as it is.
char32_t LowerCase(char32_t c);
char32_t UpperCase(char32_t c);
