// The link launcher: opens a web address through the shell, else through the
// browser registered for ".htm" files, and reports a failure to the user.
#pragma once

#include <windows.h>

#include "CString.h"

// The shell's open result for url (above 32: success), or the result of
// starting the registered browser when the shell failed and one is registered.
int GotoURL(const char* url, int showCode);

// Reads the default value of root\path (UTF-8) into out, leaving it alone on a
// failure. 0, or the registry's error code; a value that is not text or does
// not fit in 260 UTF-16 units with its terminating zero fails with
// ERROR_MORE_DATA or the read's own error.
LONG GetRegKey(HKEY root, const char* path, CString& out);

// The box for a failed GotoURL result.
void ReportError(int code);
