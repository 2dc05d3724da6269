/*
 * Shows a running job's progress in a modeless window that stops nothing itself: Cancel only calls
 * the callback given at construction, and the window stays until Close. The setters remember what
 * they last showed and leave a control alone when its content is the same. The wording of sizes
 * and times comes from static functions that need no window.
 */
#include "CProgressDlg.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <cmath>
#include <string>
#include <utility>

#include "FillIn.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

// The bar's steps: fine enough to move on a 64 GiB job every second.
constexpr int kBarSteps = 10000;

}  // namespace

CProgressDlg::CProgressDlg(std::function<void()> onCancel)
    : CDialog(IDD_PROGRESS), m_onCancel(std::move(onCancel)) {}

bool CProgressDlg::Open(CWnd* owner, const CString& caption) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&classes);
  if (!Create(owner)) return false;
  ::SendDlgItemMessageW(m_hWnd, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, kBarSteps);
  SetWindowText(caption.c_str());
  // Read back from the system, because Windows makes the top-level window the owner even when a
  // child window is passed.
  m_owner = ::GetWindow(m_hWnd, GW_OWNER);
  // As under a modal dialog: the owner takes no input while the job runs.
  if (m_owner != nullptr) ::EnableWindow(m_owner, FALSE);
  ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  ::UpdateWindow(m_hWnd);
  return true;
}

void CProgressDlg::Close() {
  if (m_hWnd == nullptr) return;
  // The owner first, so that it, not some other program, becomes active.
  if (m_owner != nullptr) {
    ::EnableWindow(m_owner, TRUE);
    // Activation moves only if this window holds it, so closing does not pull the user away from
    // another window.
    if (::GetActiveWindow() == m_hWnd) ::SetActiveWindow(m_owner);
  }
  ::DestroyWindow(m_hWnd);
}

void CProgressDlg::OnCancel() {
  if (m_onCancel) m_onCancel();
}

void CProgressDlg::SetStep(const CString& text) {
  if (text == m_step) return;
  m_step = text;
  CWnd::SetTextOf(GetDlgItem(IDC_PROGRESS_STEP), text.c_str());
}

void CProgressDlg::SetAmounts(uint64_t done, uint64_t total, double rate) {
  // A total of 0 shows a full bar and avoids dividing by zero. With 1 GiB done of 4 GiB, 0.25 *
  // 10000 gives 2500.
  const int bar =
      total == 0 ? kBarSteps : static_cast<int>(static_cast<double>(done) / total * kBarSteps);
  if (bar != m_bar) {
    m_bar = bar;
    ::SendDlgItemMessageW(m_hWnd, IDC_PROGRESS_BAR, PBM_SETPOS, bar, 0);
  }
  CString amounts = AmountsText(done, total, rate);
  if (amounts == m_amounts) return;
  m_amounts = std::move(amounts);
  CWnd::SetTextOf(GetDlgItem(IDC_PROGRESS_AMOUNTS), m_amounts.c_str());
}

CString CProgressDlg::AmountsText(uint64_t done, uint64_t total, double rate) {
  // A rate below 1 would give a speed of 0 and a huge time left; done at or past total would make
  // the unsigned subtraction below wrap.
  if (!(rate >= 1) || done >= total) {
    return FillIn(LoadResourceString(IDS_AMOUNTS_SO_FAR), {SizeText(done), SizeText(total)});
  }
  const double left = static_cast<double>(total - done) / rate;
  return FillIn(
      LoadResourceString(IDS_AMOUNTS),
      {SizeText(done), SizeText(total), SizeText(static_cast<uint64_t>(rate)), TimeText(left)});
}

CString CProgressDlg::SizeText(uint64_t bytes) {
  wchar_t text[64] = {};
  if (::StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, 64) == nullptr) {
    return std::to_string(bytes);
  }
  return Utf8(text);
}

CString CProgressDlg::TimeText(double seconds) {
  // Whole seconds up to a minute, then whole minutes up to two hours.
  const auto wholeSeconds = static_cast<uint64_t>(std::ceil(seconds));
  if (wholeSeconds <= 1) return LoadResourceString(IDS_ONE_SECOND);
  if (wholeSeconds < 60)
    return FillIn(LoadResourceString(IDS_SECONDS), {std::to_string(wholeSeconds)});
  // Rounds to the nearest minute: 89 seconds gives 1 and 90 gives 2. From 7170 seconds the result
  // is 120, which the last line turns into 2 hours.
  const uint64_t minutes = (wholeSeconds + 30) / 60;
  if (minutes <= 1) return LoadResourceString(IDS_ONE_MINUTE);
  if (minutes < 120) return FillIn(LoadResourceString(IDS_MINUTES), {std::to_string(minutes)});
  return FillIn(LoadResourceString(IDS_HOURS), {std::to_string((minutes + 30) / 60)});
}
