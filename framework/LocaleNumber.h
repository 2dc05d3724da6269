// LocaleNumber: whole numbers as the user's locale writes them.
#pragma once

#include <cstdint>

#include "CString.h"

// A whole number grouped as the user's locale groups it ("25,000" in en-US);
// plain digits when the locale cannot say.
CString Grouped(uint64_t value);
