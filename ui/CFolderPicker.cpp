/*
 * Lets the user pick a folder and gives back its file system path in UTF-8. Choose starts COM for
 * the call and tries the item dialog first; the older browser steps in only if that dialog could
 * not be created, not when the user cancels it. The COM pointers live inside ChooseByItemDialog,
 * so they are released before COM is closed again.
 */
#include "CFolderPicker.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "WideText.h"

namespace {

// The interfaces the pickers hand out, released when their holder goes.
template <class T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (m_p != nullptr) m_p->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Overwrites the pointer without releasing it, so it is meant for a holder that is still empty.
  T** Out() { return &m_p; }
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }

 private:
  T* m_p = nullptr;
};

// COM for the picker's thread, as long as the picker is up.
class ComScope {
 public:
  ComScope() : m_started(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    // Each successful CoInitializeEx, even one that finds COM already started, needs its own
    // CoUninitialize; a failed one must have none.
    if (m_started) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool m_started;
};

// The browser has no field for a starting folder, so it is selected by message once the window is
// ready. TRUE says that start is a path string and not an item list.
int CALLBACK StartIn(HWND window, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

}  // namespace

bool CFolderPicker::Choose(HWND owner, const CString& title, const CString& start,
                           CString* chosen) {
  ComScope com;
  bool made = false;
  const bool picked = ChooseByItemDialog(owner, title, start, chosen, &made);
  // made separates "no dialog" from "nothing chosen"; without it, Cancel would bring up a second
  // picker.
  return made ? picked : ChooseByBrowser(owner, title, start, chosen);
}

bool CFolderPicker::ChooseByItemDialog(HWND owner, const CString& title, const CString& start,
                                       CString* chosen, bool* made) {
  Held<IFileOpenDialog> dialog;
  *made =
      SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.Out())));
  if (!*made) return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options, not put in their place.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Wide(title).c_str());
  Held<IShellItem> folder;
  // A start folder that cannot be resolved is passed over, and the dialog opens where it would by
  // itself.
  if (!start.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(Wide(start).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out())))) {
    dialog->SetFolder(folder.Get());
  }
  // Cancel, or any failure of the dialog's own, chooses nothing.
  if (FAILED(dialog->Show(owner))) return false;
  Held<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Out()))) return false;
  wchar_t* path = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return false;
  *chosen = Utf8(path);
  ::CoTaskMemFree(path);
  return true;
}

bool CFolderPicker::ChooseByBrowser(HWND owner, const CString& title, const CString& start,
                                    CString* chosen) {
  const std::wstring wideTitle = Wide(title);
  const std::wstring wideStart = Wide(start);
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = wideTitle.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = StartIn;
  // Points into wideStart, which outlives the modal call below.
  browse.lParam = wideStart.empty() ? 0 : reinterpret_cast<LPARAM>(wideStart.c_str());
  PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&browse);
  if (list == nullptr) return false;
  wchar_t path[MAX_PATH] = {};
  const bool named = ::SHGetPathFromIDListW(list, path) != FALSE;
  ::CoTaskMemFree(list);
  if (named) *chosen = Utf8(path);
  return named;
}
