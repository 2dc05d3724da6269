// CDisplayBox: the viewer's display box, as text or as a hex dump, its long
// lines wrapped at its width or not, and a match selected in it.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstddef>
#include <vector>

#include "CFont.h"

class CDisplayBox {
 public:
  // The box with this id in the dialog; once the dialog's controls exist.
  // From then on the dialog giving it the focus leaves its selection as it is.
  void Attach(HWND dialog, int id);

  // A hex dump is shown read-only in a fixed-width font at the dialog font's
  // size; text in the dialog font, as the box was made, or in the same
  // fixed-width font (see SetFixedWidth).
  void ShowAsHex(bool hex);
  // Text in the fixed-width font (Consolas where the system has it, else
  // Courier New) or in the dialog font; a hex dump is fixed-width either way.
  void SetFixedWidth(bool fixed);
  // An edit control takes wrapping only when it is made, so the box is made
  // again in the same place and tab order; its text, selection, first visible
  // line, font and focus stay, and the new box, too, keeps its selection as the
  // dialog gives it the focus.
  void SetWrap(bool wrap);
  // Gives the box the focus with [begin, end) selected, in UTF-16 units, in view.
  void Select(size_t begin, size_t end);
  // The caret at the start of the last line, the box scrolled down to it: a
  // block read upwards goes on from its bottom.
  void ShowLastLine();
  // A comctl32 subclass of the box, kept on every box SetWrap makes; once
  // attached.
  void AddSubclass(SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);

  HWND Handle() const { return ::GetDlgItem(m_dialog, m_id); }

 private:
  HWND m_dialog = nullptr;
  int m_id = 0;
  CFont m_fixedFont;
  struct Subclass {
    SUBCLASSPROC proc;
    UINT_PTR id;
    DWORD_PTR data;
  };
  std::vector<Subclass> m_subclasses;
  bool m_hex = false;
  bool m_fixedWidth = false;
};
