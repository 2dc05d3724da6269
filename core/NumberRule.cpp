/*
 * Both readers run one scan templated on the unsigned result type, so the width of that type alone
 * decides where values wrap.
 */
#include "NumberRule.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Unsigned arithmetic gives the modulo-2^N wrap for free, negation included.
template <typename Unsigned>
Unsigned ReadNumber(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  Unsigned value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<Unsigned>(value * 10u + (*p - '0'));
  // In 32 bits "4294967297" leaves 1, and "-1" gives 0 - 1, which is 4294967295.
  return negative ? static_cast<Unsigned>(0u - value) : value;
}

}  // namespace

uint32_t ReadNumber32(const char* text) { return ReadNumber<uint32_t>(text); }

uint64_t ReadNumber64(const char* text) { return ReadNumber<uint64_t>(text); }
