// Starts the real Plankview.exe again and again, each time until its window is
// shown and its thread idle, and closes it: in turn with the settings a user
// who has used the program has (every setting there is, the lists full) and
// with none. Prints each start's time; bench/run-window-start takes the medians.
//
//   start_bench.exe PROGRAM STARTS [ONLY]
//
// ONLY names the viewer's settings to write (place, Hex, Wrap, FollowTail,
// FixedWidthFont, any of them in one word); Find's, the open dialog's and the
// recent files are always written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kKey[] = L"Software\\Plankview\\Plankview";

void Set(const wchar_t* section, const wchar_t* entry, DWORD type, const void* data, DWORD bytes) {
  const std::wstring key = std::wstring(kKey) + L"\\" + section;
  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), entry, type, data, bytes);
}
void SetNumber(const wchar_t* section, const wchar_t* entry, DWORD value) {
  Set(section, entry, REG_DWORD, &value, sizeof value);
}
void SetText(const wchar_t* section, const wchar_t* entry, const std::wstring& text) {
  Set(section, entry, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

// What a user's settings hold after a while: the window moved, every
// view choice on, Find's choices on and its 10 texts, the open dialog's folder
// and file type, 8 recent files (which are not opened at start).
// size: the window's as it opens with no settings, so that both starts paint as much.
void WriteFullSettings(const std::wstring& folder, SIZE size, const std::wstring& only) {
  auto wanted = [&](const wchar_t* group) {
    return only.empty() || only.find(group) != std::wstring::npos;
  };
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = {40, 30, 40 + size.cx, 30 + size.cy};
  if (wanted(L"place")) Set(L"Viewer", L"Placement", REG_BINARY, &placement, sizeof placement);
  for (const wchar_t* entry : {L"Hex", L"Wrap", L"FollowTail", L"FixedWidthFont"}) {
    if (wanted(entry)) SetNumber(L"Viewer", entry, 1);
  }
  for (const wchar_t* entry : {L"MatchCase", L"RegularExpression", L"WrapAround", L"Up"}) {
    SetNumber(L"Find", entry, 1);
  }
  for (int i = 1; i <= 10; ++i) {
    SetText(L"Find", (L"Text" + std::to_wstring(i)).c_str(),
            L"ERROR.*timeout after " + std::to_wstring(i) + L" retries");
  }
  SetText(L"Open", L"Folder", folder);
  SetNumber(L"Open", L"Filter", 4);
  for (int i = 1; i <= 8; ++i) {
    SetText(L"Recent Files", (L"File" + std::to_wstring(i)).c_str(),
            folder + L"\\application log " + std::to_wstring(i) + L".log");
  }
}

struct Found {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindShown(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != found->process || !::IsWindowVisible(window) ||
      ::GetWindow(window, GW_OWNER) != nullptr) {
    return TRUE;
  }
  found->window = window;
  return FALSE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One start: from CreateProcess to the viewer shown with its thread idle; -1
// on failure. The window's size as shown goes to size.
double TimeStart(const std::wstring& program, SIZE* size) {
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start, shown;
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  Found found{process.dwProcessId, nullptr};
  const ULONGLONG end = ::GetTickCount64() + 20000;
  while (found.window == nullptr && ::GetTickCount64() < end) {
    ::WaitForInputIdle(process.hProcess, 100);
    ::EnumWindows(&FindShown, reinterpret_cast<LPARAM>(&found));
  }
  // Shown; then idle: the window's first paint and whatever the start posted done.
  ::WaitForInputIdle(process.hProcess, 10000);
  ::QueryPerformanceCounter(&shown);
  double seconds = found.window != nullptr ? Seconds(start, shown) : -1;
  RECT frame{};
  if (found.window != nullptr && ::GetWindowRect(found.window, &frame)) {
    *size = {frame.right - frame.left, frame.bottom - frame.top};
  }
  if (found.window != nullptr) ::PostMessageW(found.window, WM_COMMAND, IDCANCEL, 0);
  if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    seconds = -1;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: start_bench PROGRAM STARTS\n");
    return 2;
  }
  const std::wstring program = argv[1];
  const int starts = std::wcstol(argv[2], nullptr, 10);
  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  // A first start of each kind unmeasured: the program file and Wine's own in
  // the cache, and the window's size with no settings known.
  SIZE size{};
  for (int i = -1; i < starts; ++i) {
    for (bool full : {false, true}) {
      ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
      if (full) WriteFullSettings(folder, size, argc == 4 ? argv[3] : L"");
      SIZE shown{};
      const double seconds = TimeStart(program, &shown);
      if (!full && i < 0) size = shown;
      if (seconds < 0) {
        std::fprintf(stderr, "start %d (%s) failed\n", i, full ? "settings" : "none");
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        return 1;
      }
      if (i >= 0)
        std::printf("start=%d settings=%s ms=%.3f\n", i, full ? "full" : "none", seconds * 1000);
    }
  }
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  return 0;
}
