// LoadResourceString: a text of the program's string table.
#pragma once

#include <windows.h>

#include "CString.h"

// False, and out left as it was, when the string is missing or empty.
bool LoadResourceString(UINT id, CString& out);
// The text itself; empty when the string is missing.
CString LoadResourceString(UINT id);
