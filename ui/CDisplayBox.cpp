#include "CDisplayBox.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

#include "CWnd.h"

namespace {

constexpr UINT_PTR kKeepSelectionId = 1;

// An edit control asks the dialog manager to select all its text whenever the
// manager gives it the focus (Tab, a mnemonic, WM_NEXTDLGCTL), which would also
// scroll the box to the block's end; the display box keeps its caret and view.
// comctl32's subclassing rather than a swapped GWLP_WNDPROC: it chains with any
// other subclass of the box and needs no old procedure kept anywhere.
LRESULT CALLBACK KeepSelection(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, &KeepSelection, id);
  const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
  return message == WM_GETDLGCODE ? result & ~DLGC_HASSETSEL : result;
}

// The dialog manager's choice of font for its controls.
HFONT DialogFont(HWND dialog) {
  return reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
}

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool HasFont(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, &NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

void CDisplayBox::Attach(HWND dialog, int id) {
  m_dialog = dialog;
  m_id = id;
  ::SetWindowSubclass(Handle(), &KeepSelection, kKeepSelectionId, 0);
  // Every view takes text of any length: a hex dump of a long block runs past
  // the box's default limit of 30000 characters.
  ::SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
  LOGFONTW description{};
  if (!CFont::GetLogFont(DialogFont(dialog), &description)) return;
  // The height stays the dialog font's; any face of fixed pitch will do where
  // this one is missing.
  description.lfWidth = 0;
  description.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  description.lfCharSet = DEFAULT_CHARSET;
  // Consolas, where there is one, tells 0 from O and l from 1.
  const wchar_t* face = HasFont(L"Consolas") ? L"Consolas" : L"Courier New";
  std::wcsncpy(description.lfFaceName, face, LF_FACESIZE - 1);
  m_fixedFont.CreateFontIndirect(description);
}

void CDisplayBox::ShowAsHex(bool hex) {
  m_hex = hex;
  SetFixedWidth(m_fixedWidth);
  ::SendMessageW(Handle(), EM_SETREADONLY, hex ? TRUE : FALSE, 0);
}

void CDisplayBox::SetFixedWidth(bool fixed) {
  m_fixedWidth = fixed;
  HFONT font = (m_hex || fixed) && m_fixedFont.m_hObject != nullptr ? m_fixedFont.m_hObject
                                                                    : DialogFont(m_dialog);
  if (reinterpret_cast<HFONT>(::SendMessageW(Handle(), WM_GETFONT, 0, 0)) == font) return;
  ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CDisplayBox::SetWrap(bool wrap) {
  HWND old = Handle();
  const LONG style = ::GetWindowLongW(old, GWL_STYLE);
  const LONG scrolls = ES_AUTOHSCROLL | WS_HSCROLL;
  const LONG newStyle = wrap ? style & ~scrolls : style | scrolls;
  if (old == nullptr || newStyle == style) return;

  const RECT place = CWnd::PlaceInParent(old);
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(old)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(old, &text[0], static_cast<int>(text.size()))));
  DWORD begin = 0, end = 0;
  ::SendMessageW(old, EM_GETSEL, reinterpret_cast<WPARAM>(&begin), reinterpret_cast<LPARAM>(&end));
  // The first visible line as the character it starts with: line numbers
  // change with the wrapping.
  const LRESULT topLine = ::SendMessageW(old, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LRESULT topChar = ::SendMessageW(old, EM_LINEINDEX, static_cast<WPARAM>(topLine), 0);
  const LRESULT limit = ::SendMessageW(old, EM_GETLIMITTEXT, 0, 0);
  const bool focused = ::GetFocus() == old;

  HWND box = ::CreateWindowExW(
      static_cast<DWORD>(::GetWindowLongW(old, GWL_EXSTYLE)), L"EDIT", text.c_str(),
      static_cast<DWORD>(newStyle), place.left, place.top, place.right - place.left,
      place.bottom - place.top, m_dialog, nullptr,
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(old, GWLP_HINSTANCE)), nullptr);
  if (box == nullptr) return;
  ::SetWindowSubclass(box, &KeepSelection, kKeepSelectionId, 0);
  for (const Subclass& subclass : m_subclasses) {
    ::SetWindowSubclass(box, subclass.proc, subclass.id, subclass.data);
  }
  // Tab order is the order of the dialog's children.
  ::SetWindowPos(box, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessageW(box, WM_SETFONT, ::SendMessageW(old, WM_GETFONT, 0, 0), FALSE);
  ::SendMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (focused) ::SetFocus(box);
  ::DestroyWindow(old);
  ::SetWindowLongPtrW(box, GWLP_ID, m_id);

  ::SendMessageW(box, EM_SETSEL, begin, end);
  const LRESULT line = ::SendMessageW(box, EM_LINEFROMCHAR, static_cast<WPARAM>(topChar), 0);
  const LRESULT shown = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
  ::SendMessageW(box, EM_LINESCROLL, 0, line - shown);
}

void CDisplayBox::Select(size_t begin, size_t end) {
  HWND box = Handle();
  ::SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
  ::SendMessageW(box, EM_SETSEL, begin, end);
  ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void CDisplayBox::ShowLastLine() {
  HWND box = Handle();
  const LRESULT lines = ::SendMessageW(box, EM_GETLINECOUNT, 0, 0);
  const LRESULT start = ::SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
  ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(start), start);
  ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void CDisplayBox::AddSubclass(SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  m_subclasses.push_back({proc, id, data});
  ::SetWindowSubclass(Handle(), proc, id, data);
}
