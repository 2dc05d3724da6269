// Rigs for the core tests: a temporary folder, a recording owner, and the
// reader (and splitter) wired to it the way the viewer window wires them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "CBlockReader.h"
#include "CFileSplitter.h"
#include "RecordingOwner.h"
#include "TestFiles.h"

// Printable bytes with no zero among them, so that a whole block shows.
inline std::string Printable(size_t count, uint32_t seed = 1) {
  std::string bytes(count, '\0');
  uint32_t state = seed * 2654435761u + 12345u;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>('!' + (state >> 16) % 94);
  }
  return bytes;
}

// The folder comes first so that it outlives the reader's open file.
struct ReaderRig {
  TempDir dir;
  RecordingOwner window;
  CBlockReader reader{window};

  ReaderRig() { window.Attach(reader); }

  std::string MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    return path;
  }
  // As the window does it: the path is typed (or browsed) into its box first.
  bool Open(const std::string& path) {
    window.controls.path = path;
    return reader.Open(path);
  }
  void SetJump(const std::string& text) {
    window.controls.jump = text;
    reader.SetJump();
  }
  void GoTo(const std::string& text) {
    window.controls.jumpTo = text;
    reader.GoTo();
  }
};

struct SplitRig : ReaderRig {
  CFileSplitter splitter{window};
  std::string source;  // full path of the file being split
  std::string bytes;   // its content

  // Opens the source and forgets the calls the opening made.
  void OpenSource(const std::string& content, const std::string& name = "src.bin") {
    bytes = content;
    source = MakeFile(name, content);
    if (!Open(source)) throw std::runtime_error("cannot open the source " + source);
    window.ClearLog();
  }

  // Options writing File_<n>.txt into the rig's folder; number is the size,
  // the count or the lines, as the mode takes it.
  SplitOptions Options(int32_t mode, uint64_t number) const {
    SplitOptions options;
    options.mode = mode;
    if (mode == FileCount) {
      options.fileCount = static_cast<uint32_t>(number);
    } else if (mode == LinesPerFile) {
      options.linesPerFile = static_cast<uint32_t>(number);
    } else {
      options.maxFileSize = number;
    }
    options.mask = dir.File("File_");
    return options;
  }

  SplitResult Run(const SplitOptions& options) { return splitter.Run(reader, options); }
  SplitResult Run(const SplitOptions& options, JobRunner& runner) {
    return splitter.Run(reader, options, runner);
  }
};
