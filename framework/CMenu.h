// CMenu: a menu handle owned by its window, such as a window's system menu.
#pragma once

#include <windows.h>

#include "WideText.h"

class CMenu {
 public:
  explicit CMenu(HMENU menu = nullptr) : m_hMenu(menu) {}

  // The window's system menu (its own copy, made on first use).
  static CMenu GetSystemMenu(HWND window) { return CMenu(::GetSystemMenu(window, FALSE)); }

  // text is UTF-8; a separator takes none.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text != nullptr ? Wide(text).c_str() : nullptr);
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
    return ::InsertMenuW(m_hMenu, position, flags, id,
                         text != nullptr ? Wide(text).c_str() : nullptr);
  }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }

  HMENU m_hMenu;
};
