// A stand-in browser for the link tests: writes the command line it was started
// with to the file its first argument names, and ends. The file appears whole.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string done = argv[1];
  const std::string part = done + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  if (out == nullptr) return 1;
  const char* line = ::GetCommandLineA();
  std::fwrite(line, 1, std::strlen(line), out);
  std::fclose(out);
  return ::MoveFileExA(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
