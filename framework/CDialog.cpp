#include "CDialog.h"

#include <cstring>

#include "CWinApp.h"

namespace {

// The dialog being created, handed to its window's first message.
thread_local CDialog* t_creating = nullptr;

bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

const MessageMap* CDialog::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Raw<&CDialog::HandleInitDialog>(WM_INITDIALOG),
      Map::Command<&CDialog::HandleOK>(IDOK),
      Map::Command<&CDialog::HandleCancel>(IDCANCEL),
  };
  static const MessageMap map(CWnd::ThisMessageMap(), entries);
  return &map;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Everything but the very first message reaches the object through the
  // standard window procedure, ahead of the dialog manager; this procedure
  // only ties the window to the object being created.
  if (t_creating != nullptr && FromHandlePermanent(hWnd) == nullptr) {
    CDialog* dialog = t_creating;
    t_creating = nullptr;
    dialog->SubclassWindow(hWnd);
    // A template without a font gets no WM_SETFONT, so WM_INITDIALOG itself
    // is the first message; it is past the new procedure already.
    if (message == WM_INITDIALOG) return StandardWindowProc(hWnd, message, wParam, lParam);
  }
  return FALSE;
}

HWND CDialog::ModalOwner() const {
  HWND owner = nullptr;
  if (m_pParentWnd != nullptr) {
    owner = m_pParentWnd->m_hWnd;
  } else if (CWinApp* app = AfxGetApp();
             app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
    owner = app->m_pMainWnd->m_hWnd;
  }
  // A dialog is owned by a top-level window, never by a control.
  while (owner != nullptr && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) {
    owner = ::GetParent(owner);
  }
  return owner;
}

namespace {

// Reads an extended dialog template (the resource compiler's DIALOGEX) up to
// its items, applying fn(style, id) to each item's style; false when the
// bytes are no such template.
template <class Fn>
bool ForEachItem(BYTE* bytes, size_t size, Fn fn) {
  size_t at = 0;
  auto word = [&](WORD* value) {
    if (at + 2 > size) return false;
    std::memcpy(value, bytes + at, 2);
    at += 2;
    return true;
  };
  // A number (0xFFFF then one word), nothing (0) or a string ended by 0.
  auto nameOrNumber = [&] {
    WORD first = 0;
    if (!word(&first)) return false;
    if (first == 0xFFFF) return word(&first);
    while (first != 0) {
      if (!word(&first)) return false;
    }
    return true;
  };
  auto string = [&] {
    WORD unit = 1;
    while (unit != 0) {
      if (!word(&unit)) return false;
    }
    return true;
  };
  WORD version = 0, signature = 0, count = 0;
  if (!word(&version) || !word(&signature) || version != 1 || signature != 0xFFFF) return false;
  DWORD style = 0;
  if (size < 26) return false;
  std::memcpy(&style, bytes + 12, 4);
  std::memcpy(&count, bytes + 16, 2);
  at = 26;  // past the help id, the styles, the count and the place
  if (!nameOrNumber() || !nameOrNumber() || !string()) return false;  // menu, class, caption
  if ((style & (DS_SETFONT | DS_SHELLFONT)) != 0) {
    at += 6;  // point size, weight, italic, character set
    if (!string()) return false;
  }
  for (WORD item = 0; item < count; ++item) {
    at = (at + 3) & ~size_t{3};
    // Help id, extended style, style, place and size, id.
    if (at + 24 > size) return false;
    DWORD itemStyle = 0, id = 0;
    std::memcpy(&itemStyle, bytes + at + 8, 4);
    std::memcpy(&id, bytes + at + 20, 4);
    fn(&itemStyle, static_cast<int>(id));
    std::memcpy(bytes + at + 8, &itemStyle, 4);
    at += 24;
    WORD extra = 0;
    if (!nameOrNumber() || !nameOrNumber() || !word(&extra)) return false;  // class, title
    at += extra;
  }
  return at <= size;
}

}  // namespace

void CDialog::AdjustTemplateStyle(int controlId, DWORD add, DWORD remove) {
  m_adjustments.push_back({controlId, add, remove});
}

const DLGTEMPLATE* CDialog::LoadTemplate() {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
  HGLOBAL loaded = found != nullptr ? ::LoadResource(instance, found) : nullptr;
  const void* resource = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (resource == nullptr || m_adjustments.empty())
    return static_cast<const DLGTEMPLATE*>(resource);
  const DWORD size = ::SizeofResource(instance, found);
  m_adjustedTemplate.assign((size + 3) / 4, 0);
  BYTE* bytes = reinterpret_cast<BYTE*>(m_adjustedTemplate.data());
  std::memcpy(bytes, resource, size);
  const bool read = ForEachItem(bytes, size, [this](DWORD* style, int id) {
    for (const StyleAdjustment& adjustment : m_adjustments) {
      if (adjustment.controlId == id) *style = (*style | adjustment.add) & ~adjustment.remove;
    }
  });
  // A template of another form is used as it stands.
  return static_cast<const DLGTEMPLATE*>(read ? static_cast<const void*>(bytes) : resource);
}

HWND CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND owner) {
  t_creating = this;
  HWND created = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate, owner,
                                              &CDialog::DialogProc, 0);
  t_creating = nullptr;
  return created;
}

bool CDialog::Create(CWnd* parent) {
  const DLGTEMPLATE* dialogTemplate = LoadTemplate();
  if (dialogTemplate == nullptr) return false;
  m_pParentWnd = parent;
  HWND created = CreateFromTemplate(dialogTemplate, ModalOwner());
  if (created != nullptr && m_hWnd != created) ::DestroyWindow(created);
  m_modeless = created != nullptr && m_hWnd == created;
  return m_modeless;
}

INT_PTR CDialog::DoModal() {
  const DLGTEMPLATE* dialogTemplate = LoadTemplate();
  if (dialogTemplate == nullptr) return -1;

  HWND owner = ModalOwner();
  const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);

  m_modalResult = -1;
  m_inModalLoop = true;  // EndDialog during OnInitDialog ends it before the loop
  HWND created = CreateFromTemplate(dialogTemplate, owner);
  if (created != nullptr && m_hWnd == created) RunModalLoop();
  m_inModalLoop = false;

  // Give the owner back its input before this window goes, so that it, not
  // some other program, becomes active.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
  if (m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    ::DestroyWindow(m_hWnd);
  } else if (created != nullptr) {
    ::DestroyWindow(created);
  }
  return m_modalResult;
}

void CDialog::RunModalLoop() {
  // Templates carry no WS_VISIBLE: the dialog shows once set up.
  if (m_inModalLoop && !::IsWindowVisible(m_hWnd)) {
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    ::UpdateWindow(m_hWnd);
  }
  MSG msg;
  while (m_inModalLoop) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT ends this loop and is left for the next one out.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PreTranslateInLoop(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

bool CDialog::PreTranslateInLoop(MSG& msg) {
  if (m_hWnd == nullptr || msg.hwnd == nullptr) return false;
  // The input of a modeless dialog (see Create) comes through whichever
  // modal loop runs, so that its keys work beside the dialog of that loop.
  HWND top = m_hWnd;
  if (msg.hwnd != m_hWnd && !::IsChild(m_hWnd, msg.hwnd)) {
    top = ::GetAncestor(msg.hwnd, GA_ROOT);
    const auto* modeless = dynamic_cast<CDialog*>(FromHandlePermanent(top));
    if (modeless == nullptr || !modeless->m_modeless) return false;
  }
  for (HWND h = msg.hwnd; h != nullptr; h = ::GetParent(h)) {
    if (CWnd* wnd = FromHandlePermanent(h); wnd != nullptr && wnd->PreTranslateMessage(&msg)) {
      return true;
    }
    if (h == top) break;
  }
  return false;
}

bool CDialog::LoadAccelerators(UINT id) {
  m_accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  return m_accelerators != nullptr;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Sent as WM_COMMAND through the window procedure, where a file error that
  // the command meets is reported.
  if (m_accelerators != nullptr && ::TranslateAcceleratorW(m_hWnd, m_accelerators, msg)) {
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !KeyDown(VK_SHIFT) &&
      !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
    SendMessage(WM_COMMAND, ID_HELP, 0);
    return TRUE;
  }
  return ::IsDialogMessageW(m_hWnd, msg);
}

bool CDialog::OnUnhandledCommand(UINT id, UINT code) {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code);
}

void CDialog::EndDialog(INT_PTR result) {
  m_modalResult = result;
  if (m_inModalLoop) {
    m_inModalLoop = false;
    // Wake the loop so that it sees the end.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
  }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  CenterWindow();
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
