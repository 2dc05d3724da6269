// SplitterOwner: what the split engine needs from the window that runs it.
#pragma once

#include <cstdint>

#include "CString.h"
#include "UserMessage.h"

class SplitterOwner {
 public:
  // Shows one of the engine's messages (OK button, exclamation icon).
  virtual void ShowMessage(UserMessage message) = 0;
  // Asks whether the split may replace the file name (no folder) in folder
  // (full, no final separator), and others more files of the split besides.
  virtual bool ConfirmReplace(const CString& name, uint64_t others, const CString& folder) = 0;
  // Asks whether a split that will write count files (more than a thousand)
  // into folder (full, no final separator) may go on.
  virtual bool ConfirmManyFiles(uint64_t count, const CString& folder) = 0;
  // Shows one of the engine's messages that names a file (no folder).
  virtual void ShowNamedMessage(UserMessage message, const CString& name) = 0;
  // Bracket the whole run, on every path out of it, a thrown file error
  // included: the owner shows the wait cursor in between. EndBusy runs before
  // a file error reaches whoever reports it.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;

 protected:
  ~SplitterOwner() = default;
};
