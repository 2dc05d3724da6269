// Helpers shared by the fuzz targets: how a difference is reported.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Text with every byte outside printable ASCII as \xNN, so that the report
// shows the input exactly.
inline std::string Escaped(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return '"' + out + '"';
}

// A difference from the reference: printed, then the run stops, so that
// libFuzzer keeps the input as a crash artifact.
[[noreturn]] inline void FuzzFail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz check failed\n%s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}
