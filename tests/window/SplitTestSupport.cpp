/*
 * Gives window tests a way to drive the split options dialog and to compare what comes of it.
 * Controls are found by id, acted on through window messages and read back into plain records,
 * whose equality and stream operators let a failed comparison print both sides. Source bytes come
 * from a seeded generator, so the expected parts can be cut from the same string. Two helpers
 * change state outside themselves for as long as they live: the process's current directory, and a
 * window hook on the thread.
 */
#include "SplitTestSupport.h"
// After windows.h, which the header above brings in.
#include <bcrypt.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CWnd.h"
#include "WideText.h"
#include "resource.h"

namespace {

// A hook procedure receives no pointer of its caller's, so the static Hook finds its object here.
// Only the latest object constructed records.
CreatedWindows* g_recorder = nullptr;

}  // namespace

// A field added to SplitView has to be added here too, or two views differing only in it compare
// equal.
bool SplitView::operator==(const SplitView& other) const {
  return checked == other.checked && maxSize == other.maxSize &&
         maxSizeEnabled == other.maxSizeEnabled && fileCount == other.fileCount &&
         fileCountEnabled == other.fileCountEnabled && mask == other.mask &&
         extension == other.extension && incrementer == other.incrementer;
}

std::ostream& operator<<(std::ostream& out, const SplitView& view) {
  return out << "{checked " << view.checked << ", max size \"" << view.maxSize << "\""
             << (view.maxSizeEnabled ? "" : " (disabled)") << ", count \"" << view.fileCount << "\""
             << (view.fileCountEnabled ? "" : " (disabled)") << ", mask \"" << view.mask
             << "\", extension \"" << view.extension << "\", incrementer \"" << view.incrementer
             << "\"}";
}

SplitView ViewOf(HWND dialog) {
  auto item = [dialog](int id) { return ::GetDlgItem(dialog, id); };
  auto checked = [&](int id) { return ::SendMessageA(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  const bool bySize = checked(IDC_EQUALSIZE);
  const bool byCount = checked(IDC_SPECIFICCOUNT);
  const bool byLines = checked(IDC_LINECOUNT_MODE);
  // 3 for more than one checked, which is no index.
  return {bySize + byCount + byLines > 1 ? 3
          : bySize                       ? 0
          : byCount                      ? 1
          : byLines                      ? 2
                                         : -1,
          TextOf(item(IDC_MAXSIZE)),
          ::IsWindowEnabled(item(IDC_MAXSIZE)) != FALSE,
          TextOf(item(IDC_FILECOUNT)),
          ::IsWindowEnabled(item(IDC_FILECOUNT)) != FALSE,
          TextOf(item(IDC_MASK)),
          TextOf(item(IDC_EXTENSION)),
          TextOf(item(IDC_INCREMENTER))};
}

bool SeenOptions::operator==(const SeenOptions& other) const {
  return mode == other.mode && maxFileSize == other.maxFileSize && mask == other.mask &&
         incrementer == other.incrementer && fileCount == other.fileCount &&
         extension == other.extension;
}

std::ostream& operator<<(std::ostream& out, const SeenOptions& options) {
  return out << "{mode " << options.mode << ", max size " << options.maxFileSize << ", mask \""
             << options.mask << "\", incrementer " << options.incrementer << ", count "
             << options.fileCount << ", extension \"" << options.extension << "\"}";
}

// The values are matched by position, so their order has to follow the declaration of SeenOptions.
SeenOptions Seen(const SplitOptions& options) {
  return {options.mode,        options.maxFileSize, options.mask,
          options.incrementer, options.fileCount,   options.extension};
}

// A missing control ends only this call, as ASSERT_NE returns from the function it stands in; a
// caller's loop goes on to its next action.
void Do(HWND dialog, const Action& action) {
  HWND control = ::GetDlgItem(dialog, action.id);
  ASSERT_NE(control, nullptr) << "no control " << action.id;
  // An empty string still counts as typing and clears the box; only null clicks.
  if (action.typed != nullptr) {
    CWnd::SetTextOf(control, action.typed);  // UTF-8, any script
  } else {
    ::SendMessageA(control, BM_CLICK, 0, 0);
  }
}

void ExpectMessage(const CaughtBox& box, const std::string& text, HWND owner) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, "split_tests");  // the executable's name
  // LoadIcon hands out one shared handle for a system icon, so comparing handles is enough.
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
  EXPECT_EQ(box.owner, owner);
}

std::vector<std::string> TextsOf(const std::vector<CaughtBox>& boxes) {
  std::vector<std::string> texts;
  for (const CaughtBox& box : boxes) texts.push_back(box.text);
  return texts;
}

FullDiskFolder::FullDiskFolder(const std::string& fileSystem)
    : m_path(fileSystem + "\\window-split-" + std::to_string(::GetCurrentProcessId())) {
  std::filesystem::create_directory(m_path);
  ::SetCurrentDirectoryA(m_path.c_str());
}

// The current directory moves away first, because Windows does not remove a folder that a process
// is using as its current one.
FullDiskFolder::~FullDiskFolder() {
  ::SetCurrentDirectoryA(std::filesystem::temp_directory_path().string().c_str());
  // With an error code remove_all reports a failed deletion instead of throwing, which would end
  // the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string Letters(size_t count, uint32_t seed) {
  std::string bytes(count, 'a');
  uint32_t state = seed;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    // The upper half of the state is used because the low bits of such a generator repeat after
    // short cycles. Seed 1 gives state 1103527590, whose upper half is 16838; modulo 26 that is
    // 16, the letter 'q'.
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  return bytes;
}

std::string Sha256Hex(const std::string& bytes) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[32] = {};
  // The chain stops at the first call that fails, leaving later handles null for the checks below.
  // The length is passed as a ULONG, so the input has to be shorter than 4 GiB.
  const bool done =
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
      BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                    static_cast<ULONG>(bytes.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
  if (hash != nullptr) BCryptDestroyHash(hash);
  if (provider != nullptr) BCryptCloseAlgorithmProvider(provider, 0);
  EXPECT_TRUE(done) << "bcrypt gave no SHA-256";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    // High half first: byte 0xA7 becomes "a7".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

CreatedWindows::CreatedWindows() {
  g_recorder = this;
  // Tied to the current thread, the hook needs no module handle and sees no other thread's
  // windows.
  m_hook = ::SetWindowsHookExA(WH_CBT, &CreatedWindows::Hook, nullptr, ::GetCurrentThreadId());
}

CreatedWindows::~CreatedWindows() {
  ::UnhookWindowsHookEx(m_hook);
  if (g_recorder == this) g_recorder = nullptr;
}

LRESULT CALLBACK CreatedWindows::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && g_recorder != nullptr) {
    const CREATESTRUCTA& create = *reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    // A window name may be a resource number in place of a pointer, and reading that as text would
    // crash.
    const bool named = create.lpszName != nullptr && !IS_INTRESOURCE(create.lpszName);
    // For a child window hMenu carries the control id; for others it is a menu handle, so 0 is
    // recorded.
    const int id =
        (create.style & WS_CHILD) ? static_cast<int>(reinterpret_cast<INT_PTR>(create.hMenu)) : 0;
    g_recorder->m_created.push_back(
        {create.hwndParent, id, named ? create.lpszName : "", static_cast<DWORD>(create.style)});
  }
  // The next hook's result is passed on, since a nonzero one here would stop the window from being
  // created.
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
