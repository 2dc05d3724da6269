#include "CDataExchange.h"

#include <string>
#include <type_traits>

#include "CWnd.h"
#include "FillIn.h"
#include "MessageBox.h"
#include "NumberText.h"
#include "WideText.h"

namespace {

const char kPositiveIntegerMessage[] = "Please enter a positive integer.";
const char kIntegerMessage[] = "Please enter an integer.";
const char kMaxCharsMessage[] = "Please enter no more than %1 characters.";
const char kRangeMessage[] = "Please enter an integer between %1 and %2.";

void FailWith(CDataExchange* pDX, const CString& message) {
  AfxMessageBox(message.c_str());
  pDX->Fail();
}

// A load's text into its box. A one-line box that already shows exactly this
// text is left alone: the set would repaint it and move its caret for nothing.
// A multi-line box is always set, so that its new text shows from its top.
void PushText(HWND control, const char* text) {
  if (!(::GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) && CWnd::TextOf(control) == text) {
    return;
  }
  CWnd::SetTextOf(control, text);
}

// A number step: the box's reading on a save (after the step's message when
// it holds no number, leaving value as it was), its decimal text on a load.
// The 32-bit fields keep the low 32 bits of the reading, so a minus sign
// negates in 32-bit two's complement.
template <class Number>
void ExchangeNumber(CDataExchange* pDX, int id, Number& value, const char* failure) {
  if (pDX->Failed()) return;
  HWND control = pDX->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    PushText(control, std::to_string(value).c_str());
    return;
  }
  uint64_t read = 0;
  if (!ReadDialogNumber(CWnd::TextOf(control).c_str(), read)) {
    FailWith(pDX, failure);
    return;
  }
  value = static_cast<Number>(static_cast<std::make_unsigned_t<Number>>(read));
}

// The child with this id. Finding it by id is a round trip to the window
// server under Wine (about 0.1 ms each on a busy machine, a dozen per viewer
// command), so boxes once found are remembered and only checked again here,
// which is local. A small table, overwritten on collision: a miss only costs
// the lookup.
HWND DialogItem(CWnd* window, int id) {
  struct Found {
    HWND parent;
    int id;
    HWND child;
  };
  static thread_local Found table[64];
  const HWND parent = window->m_hWnd;
  Found& slot =
      table[(static_cast<unsigned>(id) ^ (reinterpret_cast<uintptr_t>(parent) >> 4)) % 64];
  if (slot.parent == parent && slot.id == id && ::IsWindow(slot.child) &&
      ::GetParent(slot.child) == parent && ::GetDlgCtrlID(slot.child) == id) {
    return slot.child;
  }
  const HWND child = window->GetDlgItem(id);
  if (child != nullptr) slot = {parent, id, child};
  return child;
}

bool Saving(const CDataExchange* pDX) { return pDX->m_bSaveAndValidate && !pDX->Failed(); }

// The one body of the range checks, for either kind of number.
template <class Number>
void CheckRange(CDataExchange* pDX, Number value, Number min, Number max) {
  if (Saving(pDX) && (value < min || value > max)) {
    FailWith(pDX, ExchangeText::OutOfRange(min, max));
  }
}

}  // namespace

CDataExchange::CDataExchange(CWnd* window, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window) {}

HWND CDataExchange::PrepareCtrl(int id) {
  m_lastControl = DialogItem(m_pDlgWnd, id);
  m_lastIsEdit = false;
  if (m_lastControl == nullptr) {
    // A misspelt id in DoDataExchange, never the user's doing: no box, but
    // the exchange fails, in release builds too, so that UpdateData says so
    // and OK does not close; the trace names the id.
    const std::string trace =
        "DoDataExchange: the window has no control " + std::to_string(id) + ".\n";
    ::OutputDebugStringW(Wide(trace).c_str());
    m_failed = true;
  }
  return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  PrepareCtrl(id);
  m_lastIsEdit = true;
  return m_lastControl;
}

void CDataExchange::Fail() {
  m_failed = true;
  if (m_lastControl == nullptr) return;
  ::SetFocus(m_lastControl);
  if (m_lastIsEdit) ::SendMessageW(m_lastControl, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->Failed()) return;
  HWND control = pDX->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = CWnd::TextOf(control);
  } else {
    PushText(control, value.c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int id, uint64_t& value) {
  ExchangeNumber(pDX, id, value, kPositiveIntegerMessage);
}

void DDX_Text(CDataExchange* pDX, int id, uint32_t& value) {
  ExchangeNumber(pDX, id, value, kPositiveIntegerMessage);
}

void DDX_Text(CDataExchange* pDX, int id, int32_t& value) {
  ExchangeNumber(pDX, id, value, kIntegerMessage);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  HWND first = pDX->PrepareCtrl(id);
  if (first == nullptr) return;
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND button = first; button != nullptr; button = ::GetWindow(button, GW_HWNDNEXT)) {
    if (button != first && (::GetWindowLongW(button, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Check(CDataExchange* pDX, int id, bool& value) {
  if (pDX->Failed()) return;
  HWND box = pDX->PrepareCtrl(id);
  if (box == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  } else {
    ::SendMessageW(box, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  if (pDX->Failed()) return;
  HWND list = pDX->PrepareCtrl(id);
  if (list == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (pDX->Failed() || control.m_hWnd != nullptr) return;
  if (HWND window = pDX->PrepareCtrl(id)) control.SubclassWindow(window);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count) {
  if (pDX->Failed()) return;
  // Counted as the box counts its limit: in UTF-16 units, not UTF-8 bytes.
  if (pDX->m_bSaveAndValidate && WideLength(value) > static_cast<std::size_t>(count)) {
    FailWith(pDX, ExchangeText::TooLong(count));
    return;
  }
  HWND control = pDX->LastControl();
  if (control == nullptr) return;
  // A combo box takes its limit by its own message; its edit ignores the edit's.
  wchar_t className[16] = {};
  ::GetClassNameW(control, className, 16);
  const bool combo = ::lstrcmpiW(className, L"ComboBox") == 0;
  ::SendMessageW(control, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}

void DDV_MinMaxUInt(CDataExchange* pDX, uint32_t value, uint32_t min, uint32_t max) {
  CheckRange(pDX, value, min, max);
}

void DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t min, int32_t max) {
  CheckRange(pDX, value, min, max);
}

CString ExchangeText::NotPositive() { return kPositiveIntegerMessage; }

CString ExchangeText::NotInteger() { return kIntegerMessage; }

CString ExchangeText::OutOfRange(int64_t min, int64_t max) {
  return FillIn(kRangeMessage, {std::to_string(min), std::to_string(max)});
}

CString ExchangeText::TooLong(int count) {
  return FillIn(kMaxCharsMessage, {std::to_string(count)});
}
