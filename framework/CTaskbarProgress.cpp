/*
 * Drives the shell's taskbar list through COM for one window. The constructor keeps the list only
 * when every step succeeds; otherwise m_list stays null and the other methods do nothing.
 */
#include "CTaskbarProgress.h"

#include <shobjidl.h>

CTaskbarProgress::CTaskbarProgress(HWND window) : m_window(window) {
  // A thread that has COM in another model already can still use the list.
  const HRESULT started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, for COM already started on this thread, counts as success too and needs its own
  // CoUninitialize; a refused start must have none.
  m_comStarted = SUCCEEDED(started);
  ITaskbarList3* list = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(&list))) &&
      list != nullptr) {
    if (SUCCEEDED(list->HrInit())) {
      m_list = list;
    } else {
      list->Release();
    }
  }
}

CTaskbarProgress::~CTaskbarProgress() {
  if (m_list != nullptr) {
    Hide();
    // The interface must be released before COM is closed below.
    m_list->Release();
  }
  if (m_comStarted) ::CoUninitialize();
}

void CTaskbarProgress::Show(uint64_t done, uint64_t total) {
  if (m_list == nullptr) return;
  m_list->SetProgressState(m_window, TBPF_NORMAL);
  m_list->SetProgressValue(m_window, done, total);
}

void CTaskbarProgress::ShowError() {
  if (m_list != nullptr) m_list->SetProgressState(m_window, TBPF_ERROR);
}

void CTaskbarProgress::Hide() {
  if (m_list != nullptr) m_list->SetProgressState(m_window, TBPF_NOPROGRESS);
}
