// The link tests' rigs.
// BrowserClass: ".htm" registered, for the life of the object, to a class whose
// open command the test gives; what was there before comes back afterwards.
// Recorder: the stand-in browser and the file it records its command line in.
// Beeps: while it lives, this program's calls of MessageBeep are recorded
// instead of sounded.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ImportPatch.h"
#include "TestFiles.h"

// The class name every BrowserClass registers.
constexpr const char* kTestClass = "PlankviewTest.Link";
// An address the shell has no handler for, so that the launcher falls back to
// the registry (Wine answers SE_ERR_NOASSOC, 31, at once and starts nothing).
constexpr const char* kNoShellUrl = "plankview-test:page";

class BrowserClass {
 public:
  // htmValue: the class name ".htm" names; command: that class's open command,
  // or null for a class without one.
  BrowserClass(const std::string& htmValue, const char* command);
  explicit BrowserClass(const char* command) : BrowserClass(kTestClass, command) {}
  ~BrowserClass();
  BrowserClass(const BrowserClass&) = delete;
  BrowserClass& operator=(const BrowserClass&) = delete;

 private:
  std::string m_class;
  bool m_hadHtm = false;
  std::string m_oldHtm;
};

class Recorder {
 public:
  Recorder();
  // The quoted recorder and its output file, as a command begins.
  std::string Start() const;
  // The command line the recorder was started with; "" when it did not run
  // within the time limit.
  std::string Recorded(DWORD limitMs = 10000) const;
  bool Ran() const { return FileExists(m_out); }
  // Forgets the last run, for the next one.
  void Clear() const { ::DeleteFileA(m_out.c_str()); }

 private:
  TempDir m_dir;
  std::string m_exe;
  std::string m_out;
};

class Beeps {
 public:
  Beeps();
  ~Beeps();
  Beeps(const Beeps&) = delete;
  Beeps& operator=(const Beeps&) = delete;

  // The types asked for, in order; empty also when the import was not found.
  const std::vector<UINT>& Types() const { return m_types; }
  bool Hooked() const { return m_patch.Patched(); }

 private:
  static BOOL WINAPI Record(UINT type);

  std::vector<UINT> m_types;
  ImportPatch m_patch;  // last: it comes undone first
};
