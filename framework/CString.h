// CString: the program's 8-bit text in the system ANSI code page.
#pragma once

#include <string>

// The standard string already gives the value semantics the program relies
// on (cheap to pass, released by its destructor), so the framework's string
// is that string under the framework's name.
using CString = std::string;
