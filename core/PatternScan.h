// PatternScan: the search's forms of the text looked for together over a
// buffer, sixty-four places a step where SSE2 is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SearchPattern;

// The first (kBackward: the last) match of any form that starts in [lo, hi)
// and lies wholly inside data[0..size), or TextSearch::npos; at one place the
// first form counts. Its length goes to *length when given. start is the file
// offset of data[0], for telling which offsets are even. There are one or two
// forms, or none (nothing is found then).
template <bool kBackward>
size_t FindPattern(const std::vector<std::unique_ptr<SearchPattern>>& patterns, const char* data,
                   size_t size, size_t lo, size_t hi, uint64_t start, size_t* length);

extern template size_t FindPattern<false>(const std::vector<std::unique_ptr<SearchPattern>>&,
                                          const char*, size_t, size_t, size_t, uint64_t, size_t*);
extern template size_t FindPattern<true>(const std::vector<std::unique_ptr<SearchPattern>>&,
                                         const char*, size_t, size_t, size_t, uint64_t, size_t*);
