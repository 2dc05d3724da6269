#include "ResourceString.h"

#include "CWinApp.h"
#include "WideText.h"

bool LoadResourceString(UINT id, CString& out) {
  HINSTANCE instance = AfxGetResourceHandle();
  // With no buffer the call hands back the table's own text, which is not
  // zero-terminated, and its length.
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return false;
  out = Utf8(text, static_cast<size_t>(length));
  return true;
}

CString LoadResourceString(UINT id) {
  CString text;
  LoadResourceString(id, text);
  return text;
}
