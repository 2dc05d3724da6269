#include "NumberText.h"

#include <cstddef>

namespace {

constexpr std::size_t kReadLimit = 63;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool ReadNumberText(const char* text, uint64_t& value) {
  std::size_t i = 0;
  while (i < kReadLimit && text[i] != '\0' && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < kReadLimit && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= kReadLimit || text[i] < '0' || text[i] > '9') return false;
  uint64_t result = 0;
  for (; i < kReadLimit && text[i] >= '0' && text[i] <= '9'; ++i) {
    result = result * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  value = negative ? 0 - result : result;
  return true;
}
