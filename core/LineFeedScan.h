// Line feeds in a buffer, sixteen bytes a step where SSE2 is there: the line
// count's scans.
#pragma once

#include <cstddef>
#include <cstdint>

// How a file's line feeds are written: the byte 0x0A, or the UTF-16 unit
// 0x000A at an even offset from the start of the file.
enum class LineUnits { bytes, utf16le, utf16be };

// The bytes a line feed takes in units (1 or 2).
inline size_t LineFeedWidth(LineUnits units) { return units == LineUnits::bytes ? 1 : 2; }

// The line feeds that lie wholly in data[0..count); data starts at an even
// offset of the file for UTF-16 (a last odd byte is no line feed).
uint64_t CountLineFeeds(const char* data, size_t count, LineUnits units);

// The place just after the nth (1-based, n >= 1) line feed in data[0..count),
// or SIZE_MAX when there are fewer than n.
size_t AfterLineFeed(const char* data, size_t count, uint64_t n, LineUnits units);
