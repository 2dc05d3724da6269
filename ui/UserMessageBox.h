// Core's messages as the program shows them: their texts are the string
// table's, and they come in the program's box (OK button, exclamation icon).
#pragma once

#include <windows.h>

#include "CString.h"
#include "UserMessage.h"

// The string table entry of the message's text.
UINT UserMessageTextId(UserMessage message);
// Shows the message; name fills in the %1 of a message that names a file.
void ShowUserMessage(UserMessage message, const CString& name = CString());
