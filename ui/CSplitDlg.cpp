#include "CSplitDlg.h"

#include <string>
#include <vector>

#include "CDataExchange.h"
#include "CFile.h"
#include "CFileSplitter.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "NumberText.h"
#include "PartRuns.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "UserMessageBox.h"
#include "WideText.h"
#include "resource.h"

namespace {

// In 1024s, as Windows reports sizes; in the order of SizeUnit.
constexpr uint64_t kUnitBytes[] = {1, uint64_t{1} << 10, uint64_t{1} << 20, uint64_t{1} << 30};
constexpr int kUnitCount = static_cast<int>(sizeof kUnitBytes / sizeof kUnitBytes[0]);

uint64_t UnitBytes(int unit) { return unit >= 0 && unit < kUnitCount ? kUnitBytes[unit] : 1; }

struct Preset {
  UINT name;
  uint32_t number;
  int unit;
};

// The discs in whole KB, which their capacities in bytes are (4.7 GB is
// 4,700,372,992 bytes); the mail size leaves a third for the encoding.
constexpr Preset kPresets[] = {
    {IDS_PRESET_MAIL, 18, CSplitDlg::megabytes},
    {IDS_PRESET_CD_650, 650, CSplitDlg::megabytes},
    {IDS_PRESET_CD_700, 700, CSplitDlg::megabytes},
    {IDS_PRESET_FAT32, 4294967295u, CSplitDlg::bytes},
    {IDS_PRESET_DVD, 4590208, CSplitDlg::kilobytes},
    {IDS_PRESET_DVD_DUAL, 8343424, CSplitDlg::kilobytes},
    {IDS_PRESET_BLU_RAY, 24438784, CSplitDlg::kilobytes},
};

void AddEntry(HWND list, const CString& text) {
  ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// A static set only when its text changes: a set repaints it.
void ShowText(HWND control, const CString& text) {
  if (control != nullptr && CWnd::TextOf(control) != text) CWnd::SetTextOf(control, text.c_str());
}

}  // namespace

CSplitDlg::CSplitDlg(CWnd* parent, uint64_t sourceSize)
    : CDialog(IDD_SPLIT, parent), m_sourceSize(sourceSize) {}

const MessageMap* CSplitDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::CommandRange<&CSplitDlg::OnModeChosen>(IDC_EQUALSIZE, IDC_SPECIFICCOUNT, BN_CLICKED),
      Map::Command<&CSplitDlg::OnSizeEdited>(IDC_MAXSIZE, EN_CHANGE),
      Map::Command<&CSplitDlg::OnSizeEdited>(IDC_SIZE_UNIT, CBN_SELCHANGE),
      Map::Command<&CSplitDlg::OnPresetChosen>(IDC_PRESETS, CBN_SELCHANGE),
      Map::CommandRange<&CSplitDlg::UpdateLines>(IDC_FILECOUNT, IDC_EXTENSION, EN_CHANGE),
      Map::Command<&CSplitDlg::UpdateLines>(IDC_LINE_ENDS, BN_CLICKED),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

void CSplitDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_FILECOUNT, m_fileCountEdit);
  DDX_Control(pDX, IDC_MAXSIZE, m_maxSizeEdit);
  DDX_Control(pDX, IDC_SIZE_UNIT, m_unitList);
  DDX_Control(pDX, IDC_PRESETS, m_presetList);
  DDX_Radio(pDX, IDC_EQUALSIZE, m_options.mode);
  DDX_Text(pDX, IDC_MAXSIZE, m_sizeNumber);
  // Every 32-bit value passes. The check stays as the size's step in its
  // place among the others, where a real limit would go.
  DDV_MinMaxUInt(pDX, m_sizeNumber, 0, 4294967295u);
  DDX_CBIndex(pDX, IDC_SIZE_UNIT, m_sizeUnit);
  if (pDX->m_bSaveAndValidate && !pDX->Failed()) {
    m_options.maxFileSize = m_sizeNumber * UnitBytes(m_sizeUnit);
  }
  DDX_Text(pDX, IDC_MASK, m_options.mask);
  DDV_MaxChars(pDX, m_options.mask, SplitOptions::maxMaskLength);
  DDX_Text(pDX, IDC_INCREMENTER, m_options.incrementer);
  DDV_MinMaxInt(pDX, m_options.incrementer, SplitOptions::minIncrementer,
                SplitOptions::maxIncrementer);
  DDX_Text(pDX, IDC_FILECOUNT, m_options.fileCount);
  DDX_Text(pDX, IDC_EXTENSION, m_options.extension);
  DDX_Check(pDX, IDC_CHECKSUMS, m_options.writeChecksums);
  DDX_Check(pDX, IDC_LINE_ENDS, m_options.atLineEnds);
}

BOOL CSplitDlg::OnInitDialog() {
  // Filled before the first push, which chooses the unit.
  for (UINT unit : {IDS_UNIT_BYTES, IDS_UNIT_KB, IDS_UNIT_MB, IDS_UNIT_GB}) {
    AddEntry(GetDlgItem(IDC_SIZE_UNIT), LoadResourceString(unit));
  }
  for (const Preset& preset : kPresets) {
    AddEntry(GetDlgItem(IDC_PRESETS), LoadResourceString(preset.name));
  }
  CDialog::OnInitDialog();
  OnModeChosen();
  return TRUE;
}

void CSplitDlg::OnModeChosen() {
  // A box that fails has shown its message; the mode, read before every
  // check, is taken regardless, and the push below puts back what the
  // record holds from the failing box on.
  UpdateData(TRUE);
  if (m_options.mode == EqualSize || m_options.mode == FileCount) {
    const bool bySize = m_options.mode == EqualSize;
    m_fileCountEdit.EnableWindow(bySize ? FALSE : TRUE);
    m_maxSizeEdit.EnableWindow(bySize ? TRUE : FALSE);
    m_unitList.EnableWindow(bySize ? TRUE : FALSE);
    m_presetList.EnableWindow(bySize ? TRUE : FALSE);
    m_sizeNumber = 0;
    m_options.maxFileSize = 0;
    m_options.fileCount = 0;
    m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
  }
  UpdateData(FALSE);
  UpdateLines();
}

void CSplitDlg::OnSizeEdited() {
  if (!m_settingSize) m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
  UpdateLines();
}

void CSplitDlg::OnPresetChosen() {
  const LRESULT chosen = m_presetList.SendMessage(CB_GETCURSEL);
  if (chosen < 0 || chosen >= static_cast<LRESULT>(sizeof kPresets / sizeof kPresets[0])) return;
  const Preset& preset = kPresets[chosen];
  m_settingSize = true;
  CWnd::SetTextOf(m_maxSizeEdit.m_hWnd, std::to_string(preset.number).c_str());
  m_unitList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(preset.unit));
  m_settingSize = false;
  UpdateLines();
}

void CSplitDlg::UpdateLines() {
  CString failure;
  const SplitOptions options = ReadQuietly(failure);
  ShowText(GetDlgItem(IDC_PLAN), failure.empty() ? PlanLine(options) : failure);
  ShowText(GetDlgItem(IDC_PARTS_FOLDER),
           FolderOf(CFile::FullPathFor(options.OutputName(1).c_str())));
}

SplitOptions CSplitDlg::ReadQuietly(CString& failure) const {
  auto text = [this](int id) { return TextOf(GetDlgItem(id)); };
  auto checked = [this](int id) {
    return ::SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  auto fail = [&failure](const CString& text) {
    if (failure.empty()) failure = text;
  };
  // A number box by the dialogs' rule, keeping the low 32 bits as the exchange does.
  auto number = [&](int id, const CString& failureText, uint32_t& value) {
    uint64_t read = 0;
    if (!ReadDialogNumber(text(id).c_str(), read)) {
      fail(failureText);
      return false;
    }
    value = static_cast<uint32_t>(read);
    return true;
  };

  SplitOptions options;
  options.mode = checked(IDC_EQUALSIZE) ? EqualSize : checked(IDC_SPECIFICCOUNT) ? FileCount : -1;
  uint32_t size = 0;
  if (number(IDC_MAXSIZE, ExchangeText::NotPositive(), size)) {
    const LRESULT unit = ::SendMessageW(GetDlgItem(IDC_SIZE_UNIT), CB_GETCURSEL, 0, 0);
    options.maxFileSize = size * UnitBytes(static_cast<int>(unit));
  }
  options.mask = text(IDC_MASK);
  if (WideLength(options.mask) > static_cast<size_t>(SplitOptions::maxMaskLength)) {
    fail(ExchangeText::TooLong(SplitOptions::maxMaskLength));
  }
  uint32_t incrementer = 0;
  if (number(IDC_INCREMENTER, ExchangeText::NotInteger(), incrementer)) {
    options.incrementer = static_cast<int32_t>(incrementer);
    if (options.incrementer < SplitOptions::minIncrementer ||
        options.incrementer > SplitOptions::maxIncrementer) {
      fail(ExchangeText::OutOfRange(SplitOptions::minIncrementer, SplitOptions::maxIncrementer));
    }
  }
  number(IDC_FILECOUNT, ExchangeText::NotPositive(), options.fileCount);
  options.extension = text(IDC_EXTENSION);
  options.writeChecksums = checked(IDC_CHECKSUMS);
  options.atLineEnds = checked(IDC_LINE_ENDS);
  return options;
}

CString CSplitDlg::PlanLine(const SplitOptions& options) const {
  const SplitPlan plan = CFileSplitter::Plan(options, m_sourceSize);
  if (plan.refusal) return LoadResourceString(UserMessageTextId(*plan.refusal));
  if (plan.count == 0) return CString();
  // The cuts at line ends depend on the text, which is not read while the
  // user types: the count by size is the least there can be.
  if (options.atLineEnds && plan.count > 1) {
    if (options.mode == EqualSize && plan.target == 1) {
      return FillIn(LoadResourceString(IDS_PLAN_LINES_BY_SIZE_ONE_BYTE), {Grouped(plan.count)});
    }
    if (options.mode == EqualSize) {
      return FillIn(LoadResourceString(IDS_PLAN_LINES_BY_SIZE),
                    {Grouped(plan.count), Grouped(plan.target)});
    }
    return FillIn(LoadResourceString(IDS_PLAN_LINES_BY_COUNT), {Grouped(plan.count)});
  }
  const std::vector<PartRun> runs = PartRuns(plan.count, plan.target, m_sourceSize);
  CString sizes;
  for (size_t i = 0; i < runs.size(); ++i) {
    const CString run = runs[i].size == 1 ? FillIn(LoadResourceString(IDS_PLAN_SIZE_ONE_BYTE),
                                                   {Grouped(runs[i].count)})
                                          : FillIn(LoadResourceString(IDS_PLAN_SIZE),
                                                   {Grouped(runs[i].count), Grouped(runs[i].size)});
    if (i == 0) {
      sizes = run;
    } else if (i + 1 == runs.size()) {
      sizes = FillIn(LoadResourceString(IDS_PLAN_LAST_TWO), {sizes, run});
    } else {
      sizes += LoadResourceString(IDS_PLAN_BETWEEN) + run;
    }
  }
  return plan.count == 1 ? FillIn(LoadResourceString(IDS_PLAN_ONE_PART), {sizes})
                         : FillIn(LoadResourceString(IDS_PLAN_PARTS), {Grouped(plan.count), sizes});
}

void CSplitDlg::OnOK() {
  // The first pull only shows a failing box's message; the standard OK pulls
  // again and stays open on the same failure.
  UpdateData(TRUE);
  CDialog::OnOK();
}

void CSplitDlg::OnCancel() {
  // Pulled although Cancel uses none of the values, so that a box that does
  // not read is still reported, once, before the dialog closes.
  UpdateData(TRUE);
  CDialog::OnCancel();
}
