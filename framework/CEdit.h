// CEdit: an edit control of a dialog, tied to its object by data exchange.
#pragma once

#include <windows.h>

#include "CWnd.h"

class CEdit : public CWnd {
 public:
  // At most count characters can be typed into the box.
  void LimitText(int count) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(count), 0); }
};
