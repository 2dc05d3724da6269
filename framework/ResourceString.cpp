#include "ResourceString.h"

#include "CWinApp.h"

bool LoadResourceString(UINT id, CString& out) {
  HINSTANCE instance =
      AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : ::GetModuleHandleA(nullptr);
  // A table entry holds at most 65535 characters; grow until the text fits.
  CString text(256, '\0');
  for (;;) {
    const int got = ::LoadStringA(instance, id, &text[0], static_cast<int>(text.size()));
    if (got <= 0) return false;
    if (static_cast<size_t>(got) < text.size() - 1 || text.size() > 65536) {
      text.resize(static_cast<size_t>(got));
      break;
    }
    text.resize(text.size() * 2);
  }
  out = text;
  return true;
}
