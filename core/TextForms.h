// TextForms: the typed text's characters, the other cases of each and the
// bytes each takes in UTF-8 and UTF-16, from which the search builds the forms
// it looks for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CString.h"

// A character and its other cases: at most five forms.
constexpr int kMaxForms = 5;
// UTF-8 and UTF-16 take at most four bytes a character, the code pages two.
constexpr size_t kMaxFormBytes = 4;

// One character of the typed text: a code point, or a byte that is not UTF-8.
struct TypedChar {
  char32_t code;
  bool raw;
};

// The characters of text as typed in UTF-8; a byte that is not part of a
// UTF-8 character is one character on its own.
std::vector<TypedChar> DecodeTyped(const CString& text);

std::string Utf8Of(char32_t c);
// A character past U+FFFF as its surrogate pair.
std::string Utf16Of(char32_t c, bool bigEndian);

// The character and, unless the case must match, its lower and upper case
// and the other case of each of those, once each.
std::vector<char32_t> FormsOf(char32_t c, bool matchCase);
