// ReadBuffer: where in a buffer a large read should land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first place at or after storage.data() + before that starts on a
// multiple of 64 bytes; storage must hold readAlignment - 1 bytes to spare.
// Linux copies a read into memory that starts on such a multiple up to five
// times as fast as into memory a few bytes past one (measured with a warm
// page cache, Wine's reads included).
constexpr size_t readAlignment = 64;
inline char* AlignedForReads(std::vector<char>& storage, size_t before) {
  const auto address = reinterpret_cast<uintptr_t>(storage.data() + before);
  return storage.data() + before + (readAlignment - address % readAlignment) % readAlignment;
}
