// Files on a disk with a bad spot, as the read-fault library (ReadFault.c)
// makes them: reads of a file named "<name>.bad<N>" fail from byte N on.
#pragma once

#include <cstdint>
#include <string>

// name with the mark that makes its reads fail from byte badFrom on.
std::string FaultyName(const std::string& name, uint64_t badFrom);

// Whether reads fail as marked in this process, that is, whether the library
// is loaded ahead of the C library.
bool ReadFaultsInjected();

// The whole content of a marked file, read while it is moved away from its
// name (the fault goes with the name), then put back.
std::string BytesPastTheFault(const std::string& path);
