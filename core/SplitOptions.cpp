#include "SplitOptions.h"

#include <string>

#include "PathParts.h"

namespace {

// Windows drops the dots and spaces that end a name.
CString WithoutTrailingDots(CString name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name;
}

// The whole number the numeral spells as OutputName writes it: zero-padded
// to exactly width digits, or longer without a leading zero; false for
// anything else, or one past 64 bits.
bool ParseNumber(const CString& numeral, int32_t width, uint64_t* value) {
  const size_t padded = width > 0 ? static_cast<size_t>(width) : 1;
  if (numeral.size() < padded || (numeral.size() > padded && numeral[0] == '0')) return false;
  uint64_t number = 0;
  for (const char c : numeral) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (number > (UINT64_MAX - digit) / 10) return false;
    number = number * 10 + digit;
  }
  *value = number;
  return true;
}

}  // namespace

CString SplitOptions::OutputName(uint64_t k) const {
  // k * incrementer in 64 bits: the same digits as a 32-bit "%d" wherever that
  // would not overflow, and no wrap (which would repeat a name) beyond it.
  const uint64_t magnitude =
      k * static_cast<uint64_t>(incrementer < 0 ? -static_cast<int64_t>(incrementer) : incrementer);
  CString name = mask;
  if (incrementer < 0 && magnitude != 0) name += '-';
  const std::string number = std::to_string(magnitude);
  if (digits > 0 && number.size() < static_cast<size_t>(digits)) {
    name.append(static_cast<size_t>(digits) - number.size(), '0');
  }
  name += number;
  name += extension;
  return folder.empty() ? name : InFolder(folder, name);
}

void SplitOptions::NameAfterSource(const CString& sourceName) {
  mask = sourceName + ".";
  extension.clear();
  incrementer = 1;
  digits = 3;
}

uint64_t SplitOptions::NumberNamed(const CString& name) const {
  // An extension with a folder in it names every part alike.
  if (LastSeparator(extension) != CString::npos) {
    const CString last = WithoutTrailingDots(NameOf(extension));
    return SameName(last, name) ? 1 : 0;
  }
  // Else the name is the mask's last part, the number and the extension.
  const CString head = NameOf(mask);
  const CString tail = WithoutTrailingDots(extension);
  if (name.size() <= head.size() + tail.size() || !SameName(name.substr(0, head.size()), head) ||
      !SameName(name.substr(name.size() - tail.size()), tail)) {
    return 0;
  }
  CString numeral = name.substr(head.size(), name.size() - head.size() - tail.size());
  const uint64_t step =
      static_cast<uint64_t>(incrementer < 0 ? -static_cast<int64_t>(incrementer) : incrementer);
  if (incrementer < 0) {
    if (numeral[0] != '-') return 0;
    numeral.erase(0, 1);
  }
  uint64_t number = 0;
  if (!ParseNumber(numeral, digits, &number)) return 0;
  // An incrementer of 0 gives every part the number 0.
  if (step == 0) return number == 0 ? 1 : 0;
  if (number == 0 || number % step != 0) return 0;
  return number / step;
}
