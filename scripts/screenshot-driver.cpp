// Drives the real Plankview.exe from outside for scripts/screenshots: opens a
// file through "...", then the split options dialog and the About box. Before
// each picture it writes DIR/NAME.rect (the window's WxH+X+Y on the screen)
// and waits for DIR/NAME.done, which the script makes once it has the picture.
//
//   screenshot-driver PROGRAM SAMPLE DIR
#include <windows.h>

#include <cstdio>
#include <string>

#include "resource.h"

namespace {

constexpr int kFileNameBox = 0x47C;  // the open-file dialog's name box (cmb13)

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "screenshot-driver: %s\n", what);
  std::exit(1);
}

struct Search {
  DWORD process;
  HWND owner;
  const char* caption;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  char caption[256] = {};
  ::GetWindowTextA(window, caption, sizeof caption);
  if (process == search->process && ::IsWindowVisible(window) &&
      ::GetWindow(window, GW_OWNER) == search->owner && std::string(caption) == search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(DWORD process, HWND owner, const char* caption) {
  Search search{process, owner, caption, nullptr};
  for (int tries = 0; tries < 200 && search.found == nullptr; ++tries) {
    ::EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) ::Sleep(50);
  }
  if (search.found == nullptr) Fail(caption);
  // Let it finish painting.
  ::Sleep(700);
  return search.found;
}

void WaitUntilGone(HWND window) {
  for (int tries = 0; tries < 200 && ::IsWindow(window) && ::IsWindowVisible(window); ++tries) {
    ::Sleep(50);
  }
}

// Hands the window's place to the script and waits for its picture.
void Picture(const std::string& dir, const char* name, HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const std::string base = dir + "\\" + name;
  if (FILE* out = std::fopen((base + ".rect").c_str(), "w")) {
    std::fprintf(out, "%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top,
                 rect.left, rect.top);
    std::fclose(out);
  }
  for (int tries = 0; tries < 600; ++tries) {
    if (::GetFileAttributesA((base + ".done").c_str()) != INVALID_FILE_ATTRIBUTES) return;
    ::Sleep(50);
  }
  Fail("no picture taken");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: screenshot-driver PROGRAM SAMPLE DIR");
  const std::string dir = argv[3];
  std::string command = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    Fail("cannot start the program");
  }
  ::WaitForInputIdle(process.hProcess, 10000);
  HWND viewer = WaitForWindow(process.dwProcessId, nullptr, "Plankview V2.0");

  // The sample file, chosen in the open-file dialog by its full path.
  ::PostMessageA(::GetDlgItem(viewer, IDC_BROWSE), BM_CLICK, 0, 0);
  HWND open = WaitForWindow(process.dwProcessId, viewer, "Open");
  HWND combo = ::FindWindowExA(::GetDlgItem(open, kFileNameBox), nullptr, "ComboBox", nullptr);
  HWND name = ::FindWindowExA(combo, nullptr, "Edit", nullptr);
  if (name == nullptr) name = ::GetDlgItem(open, kFileNameBox);
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
  ::PostMessageA(open, WM_COMMAND, IDOK, 0);
  WaitUntilGone(open);
  ::Sleep(700);
  Picture(dir, "viewer", viewer);

  ::PostMessageA(::GetDlgItem(viewer, IDC_SPLIT), BM_CLICK, 0, 0);
  // As it opens, with its defaults.
  HWND options = WaitForWindow(process.dwProcessId, viewer, "Split File Options");
  ::Sleep(300);
  Picture(dir, "split-options", options);
  ::PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
  WaitUntilGone(options);

  ::PostMessageA(viewer, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = WaitForWindow(process.dwProcessId, viewer, "About Plankview");
  Picture(dir, "about", about);
  ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  WaitUntilGone(about);

  ::PostMessageA(viewer, WM_COMMAND, IDCANCEL, 0);
  ::WaitForSingleObject(process.hProcess, 10000);
  return 0;
}
