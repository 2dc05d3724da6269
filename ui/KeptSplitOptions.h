// KeptSplitOptions: the split options as last used, kept in the program's
// settings from one split to the next (and one start to the next).
#pragma once

#include <cstdint>

#include "SplitOptions.h"

struct KeptSplitOptions {
  // Every field the dialog shows. The names are the ones typed, not those
  // after the source, which come from the file split each time.
  SplitOptions options;
  uint32_t sizeNumber = 0;  // the max size as typed, in sizeUnit
  int sizeUnit = 0;         // an index of the unit list
  int preset = -1;          // an index of the preset list, -1 for none

  // What the settings hold; a field that is missing, damaged or out of range
  // (a unit or preset past unitCount or presetCount) is its default, and a
  // folder that no longer exists is dropped.
  static KeptSplitOptions Read(int unitCount, int presetCount);
  void Write() const;
};
