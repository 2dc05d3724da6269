/*
 * Drives real modal dialogs from inside their own message loops. Timers without a window and a
 * thread hook call back into plain functions, which find their objects through the file-scope
 * pointers and queue below, so the code belongs to one thread. A script's Run blocks in DoModal
 * while timer ticks advance its steps; a catcher records and answers the boxes those steps open. A
 * catcher must exist before the box it is to catch becomes active. The remaining helpers post
 * input, build drop data and read windows for the steps.
 */
#include "WindowHarness.h"
// The tooltip's header wants windows.h first.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>  // DROPFILES

#include <cstring>
#include <exception>

#include "CDialog.h"
#include "CWinApp.h"
#include "WideText.h"

namespace {

ModalScript* g_running = nullptr;
BoxCatcher* g_catcher = nullptr;

// Actions waiting for the next round; a timer id of zero means that no round is scheduled.
std::vector<std::function<void()>> g_soon;
UINT_PTR g_soonTimer = 0;

void CALLBACK RunSoonActions(HWND, UINT, UINT_PTR, DWORD) {
  ::KillTimer(nullptr, g_soonTimer);
  // Cleared before the actions run, so that one calling RunSoon starts a new timer, which can fire
  // even inside a box the action opens.
  g_soonTimer = 0;
  // An action may ask for more; those wait for the next round.
  std::vector<std::function<void()>> actions;
  actions.swap(g_soon);
  for (auto& action : actions) action();
}

BOOL CALLBACK CloseOne(HWND window, LPARAM) {
  // Posted rather than sent, so each modal loop ends itself once control is back in it.
  if (::IsWindowVisible(window)) ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// Ends whatever the thread has open, innermost boxes included.
void CloseEverything() { ::EnumThreadWindows(::GetCurrentThreadId(), &CloseOne, 0); }

}  // namespace

ModalScript& ModalScript::Then(Step step) {
  m_steps.push_back(std::move(step));
  m_untils.emplace_back();
  return *this;
}

ModalScript& ModalScript::Until(std::function<bool()> condition) {
  // A condition takes a slot of its own with an empty step, keeping both vectors the same length.
  // Then(a).Until(c).Then(b) makes three steps, and b waits because c guards the second.
  m_steps.push_back([] {});
  m_untils.push_back(std::move(condition));
  return *this;
}

INT_PTR ModalScript::Run(CDialog& dialog, std::chrono::milliseconds limit) {
  TestApp();
  m_dialog = &dialog;
  m_next = 0;
  m_timedOut = false;
  m_deadline = std::chrono::steady_clock::now() + limit;
  // A step may run a second script on another dialog. Until that one returns, ticks go to it
  // alone, whichever timer fired.
  ModalScript* outer = g_running;
  g_running = this;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &ModalScript::OnTimer);
  const INT_PTR result = dialog.DoModal();
  ::KillTimer(nullptr, timer);
  g_running = outer;
  EXPECT_FALSE(m_timedOut) << "the script did not finish in time (" << m_next << " of "
                           << m_steps.size() << " steps ran)";
  EXPECT_EQ(m_next, m_steps.size()) << "the dialog closed before the script ended";
  return result;
}

void CALLBACK ModalScript::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_running != nullptr) g_running->Tick();
}

void ModalScript::Tick() {
  // Checked ahead of m_inStep, so a step stuck in a box's loop is still ended. Later ticks repeat
  // the closing and reach boxes that open afterwards.
  if (std::chrono::steady_clock::now() > m_deadline) {
    m_timedOut = true;
    CloseEverything();
    if (m_dialog->m_hWnd != nullptr) m_dialog->EndDialog(-2);
    return;
  }
  // A step that opened a box of its own is still running.
  if (m_inStep || m_next >= m_steps.size()) return;
  // An unmet condition leaves m_next alone and is asked again at the next tick.
  if (m_untils[m_next] && !m_untils[m_next]()) return;
  m_inStep = true;
  // An exception must not cross the window system's frames (the program would
  // crash): it fails the test and ends the script.
  try {
    // Advanced before the call, so a throw in the first step is reported as step 1 and counts as
    // run.
    m_steps[m_next++]();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "step " << m_next << " threw: " << error.what();
    CloseEverything();
  }
  m_inStep = false;
}

BoxCatcher::BoxCatcher() {
  m_hook = ::SetWindowsHookExA(WH_CBT, &BoxCatcher::Hook, nullptr, ::GetCurrentThreadId());
  g_catcher = this;
}

BoxCatcher::~BoxCatcher() {
  if (m_hook != nullptr) ::UnhookWindowsHookEx(m_hook);
  // A catcher made later may have taken over the pointer; it stays in place then.
  if (g_catcher == this) g_catcher = nullptr;
}

void BoxCatcher::AnswerNext(Answer answer) { m_answers.push_back(std::move(answer)); }

void BoxCatcher::Press(HWND box, int id) { ::PostMessageA(box, WM_COMMAND, id, 0); }

LRESULT CALLBACK BoxCatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
  BoxCatcher* self = g_catcher;
  if (code == HCBT_ACTIVATE && self != nullptr) {
    HWND box = reinterpret_cast<HWND>(wParam);
    // Our own dialogs are in the framework's map; boxes and common dialogs are not.
    if (ClassOf(box) == "#32770" && CWnd::FromHandlePermanent(box) == nullptr) {
      // A box can be activated again while it is open; comparing with the last record avoids
      // answering it twice.
      const bool seen = !self->m_boxes.empty() && self->m_boxes.back().hWnd == box;
      if (!seen) {
        // A message box gives its text control the id 0xFFFF.
        CaughtBox caught{box, TextOf(box), TextOf(::GetDlgItem(box, 0xFFFF)),
                         ::GetWindow(box, GW_OWNER), nullptr};
        for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
          if (HICON icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0))) {
            caught.icon = icon;
          }
        }
        self->m_boxes.push_back(caught);
        if (!self->m_answers.empty()) {
          // Taken off the list before the call, because an answer may queue another or open a box,
          // which enters this hook again. It receives the local record, which growth of m_boxes
          // cannot move.
          Answer answer = std::move(self->m_answers.front());
          self->m_answers.erase(self->m_answers.begin());
          answer(caught);
        } else {
          Press(box, IDOK);
        }
      }
    }
  }
  // A nonzero result would stop the activation, so the next hook's result is passed on.
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// UTF-8, whatever the script: read through the wide call, as the program's own.
std::string TextOf(HWND window) { return CWnd::TextOf(window); }

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// The 1 is the repeat count; the key-up's two top bits say that the key was down and is being
// released.
void PostKey(HWND target, UINT key) {
  ::PostMessageA(target, WM_KEYDOWN, key, 1);
  ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

void HoldKey(int key, int left, bool down) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit marks a key as down. The rest of the thread's key table is written back as read.
  keys[key] = keys[left] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

void PostAltKey(HWND target, char letter) {
  // The context bit says Alt is down; the system turns the key into WM_SYSCHAR.
  constexpr LPARAM kAltDown = 1 << 29;
  // Capital letters equal their virtual-key codes; a small 'a' (0x61) would be VK_NUMPAD1.
  const WPARAM key = static_cast<WPARAM>(letter);
  ::PostMessageA(target, WM_SYSKEYDOWN, VK_MENU, kAltDown | 1);
  ::PostMessageA(target, WM_SYSKEYDOWN, key, kAltDown | 1);
  ::PostMessageA(target, WM_SYSKEYUP, key, kAltDown | 0xC0000001);
  ::PostMessageA(target, WM_KEYUP, VK_MENU, 0xC0000001);
}

HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) names += Wide(path) + L'\0';
  names += L'\0';  // the list ends with an empty name
  // For C:\a and C:\b the names take 5 + 5 + 1 = 11 wide characters, 22 bytes after the header.
  // GHND zeroes the fields not set below. The caller owns the handle.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

void RunSoon(std::function<void()> action) {
  g_soon.push_back(std::move(action));
  // A timer message comes only once the thread's queue holds nothing else.
  if (g_soonTimer == 0) g_soonTimer = ::SetTimer(nullptr, 0, 10, &RunSoonActions);
}

namespace {

TTTOOLINFOA ToolOf(HWND window, UINT_PTR id, char* text) {
  TTTOOLINFOA tool{};
  // This size leaves out the structure's last field, which older versions of the common controls
  // reject.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = window;
  tool.uId = id;
  tool.lpszText = text;
  return tool;
}

}  // namespace

HWND FindThreadWindow(const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>& match;
    HWND found;
  } search{match, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!s->match(window)) return TRUE;
        s->found = window;
        // Stops the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ToolTipOf(HWND window, UINT_PTR id) {
  return FindThreadWindow([&](HWND tip) {
    if (ClassOf(tip) != TOOLTIPS_CLASSA) return false;
    // The tooltip copies the tool's text into this buffer during the query, though only the reply
    // matters here.
    char text[512] = {};
    TTTOOLINFOA tool = ToolOf(window, id, text);
    return ::SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
  });
}

std::string ToolTipTextOf(HWND window, UINT_PTR id) {
  HWND tip = ToolTipOf(window, id);
  if (tip == nullptr) return "(no tooltip)";
  char text[512] = {};
  TTTOOLINFOA tool = ToolOf(window, id, text);
  ::SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  return text;
}

std::string FolderAsShown(const std::string& folder) {
  std::wstring full(32768, L'\0');
  full.resize(::GetFullPathNameW(Wide(folder).c_str(), 32768, &full[0], nullptr));
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return Utf8(full);
}

HWND FileNameEdit(HWND dialog) {
  constexpr int kFileNameBox = 0x47C;  // cmb13, an editable combo box
  // The edit sits two levels down, in a combo box inside the control with this id; that control is
  // the fallback.
  HWND combo = ::FindWindowExA(::GetDlgItem(dialog, kFileNameBox), nullptr, "ComboBox", nullptr);
  HWND edit = ::FindWindowExA(combo, nullptr, "Edit", nullptr);
  return edit != nullptr ? edit : ::GetDlgItem(dialog, kFileNameBox);
}

void Choose(HWND dialog, const std::string& name) {
  CWnd::SetTextOf(FileNameEdit(dialog), name.c_str());
  // The name is set at once but the press is posted, so the dialog is still open when this
  // returns.
  BoxCatcher::Press(dialog, IDOK);
}
