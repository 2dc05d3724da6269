/*
 * Ties read faults to file names, so the same bytes can be read failing or whole by a rename.
 */
#include "ReadFaultFiles.h"

#include <exception>
#include <filesystem>

#include "TestFiles.h"

namespace fs = std::filesystem;

std::string FaultyName(const std::string& name, uint64_t badFrom) {
  return name + ".bad" + std::to_string(badFrom);
}

bool ReadFaultsInjected() {
  TempDir dir;
  // Failing from byte 0 leaves nothing readable, so getting the "x" back means no fault was
  // injected.
  const std::string probe = dir.File(FaultyName("probe", 0));
  WriteBytes(probe, "x");
  // A failing read ends the stream quietly or throws, by standard library.
  try {
    return ReadBytes(probe).empty();
  } catch (const std::exception&) {
    return true;
  }
}

std::string BytesPastTheFault(const std::string& path) {
  // "a.bad5" becomes "a.bad5.aside", which no longer ends in the mark.
  const std::string aside = path + ".aside";
  fs::rename(path, aside);
  const std::string bytes = ReadBytes(aside);
  fs::rename(aside, path);
  return bytes;
}
