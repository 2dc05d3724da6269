// ReaderOwner: what the block reader needs from the window that shows it.
#pragma once

#include "UserMessage.h"

class ReaderOwner {
 public:
  // Called before the reader changes a field the window shows: copy the
  // controls into the reader's fields.
  virtual void PullFields() = 0;
  // Called after it changed them: copy the fields into the controls.
  virtual void PushFields() = 0;
  // Shows one of the reader's messages (OK button, exclamation icon).
  virtual void ShowMessage(UserMessage message) = 0;
  // True while the owner keeps its pushes for one push later, showing nothing
  // in between: a split's pieces then need no display text but the last one's.
  virtual bool PushesHeld() const { return false; }

 protected:
  ~ReaderOwner() = default;
};
