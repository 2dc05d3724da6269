// ShowUserMessage: one of core's messages in a box of the program's, its text
// from the string table (OK button, exclamation icon).
#pragma once

#include "UserMessage.h"

void ShowUserMessage(UserMessage message);
