// CMenu: a menu handle owned by its window, such as a window's system menu.
#pragma once

#include <windows.h>

class CMenu {
 public:
  explicit CMenu(HMENU menu = nullptr) : m_hMenu(menu) {}

  // The window's system menu (its own copy, made on first use).
  static CMenu GetSystemMenu(HWND window) { return CMenu(::GetSystemMenu(window, FALSE)); }

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
    return ::AppendMenuA(m_hMenu, flags, id, text);
  }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }

  HMENU m_hMenu;
};
