// FillIn: a message with %1, %2 ... standing for what is filled in.
#pragma once

#include <initializer_list>
#include <string>

#include "CString.h"

// The pattern with every %1 replaced by the first value, %2 by the second and
// so on, in one pass: a value that itself holds "%1" stays as it is. A marker
// with no value given is kept.
CString FillIn(const CString& pattern, std::initializer_list<std::string> values);
