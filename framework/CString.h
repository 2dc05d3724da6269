// CString: the program's text, in UTF-8. The window layer converts it to and
// from the UTF-16 of the wide Windows API (WideText.h).
#pragma once

#include <string>

// The standard string already gives the value semantics the program relies
// on (cheap to pass, released by its destructor), so the framework's string
// is that string under the framework's name.
using CString = std::string;
