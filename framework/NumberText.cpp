#include "NumberText.h"

namespace {

// What a dialog's number box reads of its text.
constexpr std::size_t kDialogCharLimit = 63;
constexpr std::size_t kNoCharLimit = SIZE_MAX;

// The C locale's white space: blank, tab, line feed, vertical tab, form feed, return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadNumber(const char* text, std::size_t charLimit, bool digitRequired, uint64_t& value) {
  std::size_t i = 0;
  // Every look at text[i] is after the limit check, so a capped reading never
  // looks past the cap, and an uncapped one stops at the terminating zero.
  while (i < charLimit && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < charLimit && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (digitRequired && (i >= charLimit || !IsDigit(text[i]))) return false;
  // Unsigned arithmetic gives the modulo-2^64 wrap, negation included.
  uint64_t result = 0;
  for (; i < charLimit && IsDigit(text[i]); ++i) {
    result = result * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  value = negative ? 0 - result : result;
  return true;
}

uint32_t ReadAtolNumber32(const char* text) {
  return static_cast<uint32_t>(ReadAtolNumber64(text));
}

uint64_t ReadAtolNumber64(const char* text) {
  uint64_t value = 0;
  ReadNumber(text, kNoCharLimit, false, value);
  return value;
}

bool ReadDialogNumber(const char* text, uint64_t& value) {
  return ReadNumber(text, kDialogCharLimit, true, value);
}
