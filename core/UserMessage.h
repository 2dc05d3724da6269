// UserMessage: the messages core has its owner show. Core holds none of their
// texts: the window takes each from the program's string table, so that a
// translation is a resource file.
#pragma once

enum class UserMessage {
  jumpRange,          // a jump amount or jump point the reader refuses
  needOneByte,        // equal-sized parts of no bytes
  needTwoBytes,       // a source of fewer than two bytes
  needTwoFiles,       // fewer than two parts asked for
  tooFewBytes,        // more parts than the source has bytes
  outputOpen,         // a part that cannot be opened for writing
  partNamedLikeList,  // (named) a part would have the checksum list's name
  needOneLine,        // parts of no lines
  headerTooLong,      // a first line too long to repeat in every part
  headerFillsPart,    // parts by size too small to hold the repeated first line and more
};
