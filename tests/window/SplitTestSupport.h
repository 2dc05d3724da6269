// Helpers of the split options dialog's tests.
// SplitView: what the dialog's buttons and boxes show.
// SeenOptions: a SplitOptions record in a form tests compare and print.
// Action: one thing a user does in the dialog: types into a box or clicks.
// CreatedWindows: every window the thread creates while it lives, as created.
// Sha256Hex: what the tests of checksums and joins compare with.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SplitOptions.h"
#include "WindowHarness.h"

struct SplitView {
  int checked;  // index of the checked mode button, -1 if none
  std::string maxSize;
  bool maxSizeEnabled;
  std::string fileCount;
  bool fileCountEnabled;
  std::string mask, extension, incrementer;
  bool operator==(const SplitView& other) const;
};
std::ostream& operator<<(std::ostream& out, const SplitView& view);
SplitView ViewOf(HWND dialog);

// What the dialog shows as it opens (inline: tables in other files copy it
// while starting up).
inline const SplitView kDefaultView{0, "0", true, "0", false, "File_", ".txt", "1"};

struct SeenOptions {
  int32_t mode;
  uint64_t maxFileSize;
  std::string mask;
  int32_t incrementer;
  uint32_t fileCount;
  std::string extension;
  bool operator==(const SeenOptions& other) const;
};
std::ostream& operator<<(std::ostream& out, const SeenOptions& options);
SeenOptions Seen(const SplitOptions& options);

struct Action {
  int id;
  const char* typed;  // null: a click
};
inline Action Typed(int id, const char* text) { return {id, text}; }
inline Action Clicked(int id) { return {id, nullptr}; }
// Carried out before it returns, boxes it opens included.
void Do(HWND dialog, const Action& action);

// A message box of the program's: OK, the exclamation icon, the application's
// name, owned by the given window.
void ExpectMessage(const CaughtBox& box, const std::string& text, HWND owner);
// The texts of the boxes caught, in order.
std::vector<std::string> TextsOf(const std::vector<CaughtBox>& boxes);

// A folder of its own on a small file system, the current directory while
// the object lives.
class FullDiskFolder {
 public:
  explicit FullDiskFolder(const std::string& fileSystem);
  ~FullDiskFolder();
  FullDiskFolder(const FullDiskFolder&) = delete;
  FullDiskFolder& operator=(const FullDiskFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Letters without a zero byte, so a block shows whole; no two pieces alike,
// and the same for the same seed.
std::string Letters(size_t count, uint32_t seed);

// The SHA-256 of the bytes in lower-case hex, worked out by Windows' bcrypt
// directly, apart from the program's own code.
std::string Sha256Hex(const std::string& bytes);

class CreatedWindows {
 public:
  struct Created {
    HWND parent;
    int id;
    std::string caption;
    DWORD style;
  };

  CreatedWindows();
  ~CreatedWindows();
  CreatedWindows(const CreatedWindows&) = delete;
  CreatedWindows& operator=(const CreatedWindows&) = delete;

  const std::vector<Created>& All() const { return m_created; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

  HHOOK m_hook;
  std::vector<Created> m_created;
};
