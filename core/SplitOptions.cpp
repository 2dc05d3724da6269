#include "SplitOptions.h"

#include <string>

CString SplitOptions::OutputName(uint64_t k) const {
  // k * incrementer in 64 bits: the same digits as a 32-bit "%d" wherever that
  // would not overflow, and no wrap (which would repeat a name) beyond it.
  const uint64_t magnitude =
      k * static_cast<uint64_t>(incrementer < 0 ? -static_cast<int64_t>(incrementer) : incrementer);
  CString name = mask;
  if (incrementer < 0 && magnitude != 0) name += '-';
  name += std::to_string(magnitude);
  name += extension;
  return name;
}
