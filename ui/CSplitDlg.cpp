#include "CSplitDlg.h"

#include <string>
#include <vector>

#include "CDataExchange.h"
#include "CFile.h"
#include "CFileSplitter.h"
#include "CFolderPicker.h"
#include "FillIn.h"
#include "KeptSplitOptions.h"
#include "LineParts.h"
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

constexpr int kPresetCount = static_cast<int>(sizeof kPresets / sizeof kPresets[0]);

// The name boxes, in the order of CSplitDlg::m_typedNames.
constexpr int kNameBoxes[] = {IDC_MASK, IDC_EXTENSION, IDC_INCREMENTER, IDC_DIGITS};

// Often enough that the plan follows the count's end at once, and cheap.
constexpr UINT_PTR kCountTimer = 1;
constexpr UINT kCountMilliseconds = 200;

void AddEntry(HWND list, const CString& text) {
  ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// A static set only when its text changes: a set repaints it.
void ShowText(HWND control, const CString& text) {
  if (control != nullptr && CWnd::TextOf(control) != text) CWnd::SetTextOf(control, text.c_str());
}

}  // namespace

CSplitDlg::CSplitDlg(CWnd* parent, uint64_t sourceSize, const CString& sourceName,
                     CountedLines countedLines)
    : CDialog(IDD_SPLIT, parent),
      m_sourceSize(sourceSize),
      m_sourceName(sourceName),
      m_countedLines(std::move(countedLines)) {}

const MessageMap* CSplitDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::CommandRange<&CSplitDlg::OnModeChosen>(IDC_EQUALSIZE, IDC_SPECIFICCOUNT, BN_CLICKED),
      Map::Command<&CSplitDlg::OnModeChosen>(IDC_LINECOUNT_MODE, BN_CLICKED),
      Map::Command<&CSplitDlg::OnSizeEdited>(IDC_MAXSIZE, EN_CHANGE),
      Map::Command<&CSplitDlg::OnSizeEdited>(IDC_SIZE_UNIT, CBN_SELCHANGE),
      Map::Command<&CSplitDlg::OnPresetChosen>(IDC_PRESETS, CBN_SELCHANGE),
      Map::CommandRange<&CSplitDlg::UpdateLines>(IDC_FILECOUNT, IDC_EXTENSION, EN_CHANGE),
      Map::CommandRange<&CSplitDlg::UpdateLines>(IDC_LINES_PER_FILE, IDC_DIGITS, EN_CHANGE),
      Map::Command<&CSplitDlg::OnLineEndsClicked>(IDC_LINE_ENDS, BN_CLICKED),
      Map::Command<&CSplitDlg::UpdateLines>(IDC_REPEAT_HEADER, BN_CLICKED),
      Map::Command<&CSplitDlg::OnNamesClicked>(IDC_NAME_AFTER_SOURCE, BN_CLICKED),
      Map::Command<&CSplitDlg::OnChooseFolder>(IDC_CHOOSE_FOLDER, BN_CLICKED),
      Map::Command<&CSplitDlg::OnDefaults>(IDC_DEFAULTS, BN_CLICKED),
      Map::Raw<&CSplitDlg::OnTimer>(WM_TIMER),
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
  // Before the mask: the source's name is as long as it is.
  DDX_Check(pDX, IDC_NAME_AFTER_SOURCE, m_options.nameAfterSource);
  DDX_Text(pDX, IDC_MASK, m_options.mask);
  if (!pDX->m_bSaveAndValidate || !m_options.nameAfterSource) {
    DDV_MaxChars(pDX, m_options.mask, SplitOptions::maxMaskLength);
  }
  DDX_Text(pDX, IDC_INCREMENTER, m_options.incrementer);
  DDV_MinMaxInt(pDX, m_options.incrementer, SplitOptions::minIncrementer,
                SplitOptions::maxIncrementer);
  DDX_Text(pDX, IDC_DIGITS, m_options.digits);
  DDV_MinMaxInt(pDX, m_options.digits, SplitOptions::minDigits, SplitOptions::maxDigits);
  DDX_Text(pDX, IDC_FILECOUNT, m_options.fileCount);
  DDX_Text(pDX, IDC_LINES_PER_FILE, m_options.linesPerFile);
  DDX_Text(pDX, IDC_EXTENSION, m_options.extension);
  DDX_Check(pDX, IDC_CHECKSUMS, m_options.writeChecksums);
  DDX_Check(pDX, IDC_LINE_ENDS, m_options.atLineEnds);
  DDX_Check(pDX, IDC_REPEAT_HEADER, m_options.repeatHeader);
}

BOOL CSplitDlg::OnInitDialog() {
  // Filled before the first push, which chooses the unit.
  for (UINT unit : {IDS_UNIT_BYTES, IDS_UNIT_KB, IDS_UNIT_MB, IDS_UNIT_GB}) {
    AddEntry(GetDlgItem(IDC_SIZE_UNIT), LoadResourceString(unit));
  }
  for (const Preset& preset : kPresets) {
    AddEntry(GetDlgItem(IDC_PRESETS), LoadResourceString(preset.name));
  }
  const KeptSplitOptions kept = KeptSplitOptions::Read(kUnitCount, kPresetCount);
  m_options = kept.options;
  m_sizeNumber = kept.sizeNumber;
  m_sizeUnit = kept.sizeUnit;
  m_options.maxFileSize = m_sizeNumber * UnitBytes(m_sizeUnit);
  if (m_options.nameAfterSource) {
    m_typedNames[0] = m_options.mask;
    m_typedNames[1] = m_options.extension;
    m_typedNames[2] = std::to_string(m_options.incrementer);
    m_typedNames[3] = std::to_string(m_options.digits);
    m_options.NameAfterSource(m_sourceName);
  }
  CDialog::OnInitDialog();
  // After the push, whose size would otherwise unchoose it.
  m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(kept.preset));
  EnableBoxes();
  UpdateLines();
  return TRUE;
}

void CSplitDlg::OnModeChosen() {
  // A box that fails has shown its message; the mode, read before every
  // check, is taken regardless, and the push below puts back what the
  // record holds from the failing box on.
  UpdateData(TRUE);
  if (m_options.mode >= EqualSize && m_options.mode <= LinesPerFile) {
    m_sizeNumber = 0;
    m_options.maxFileSize = 0;
    m_options.fileCount = 0;
    m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
  }
  UpdateData(FALSE);
  EnableBoxes();
  UpdateLines();
}

bool CSplitDlg::Checked(int id) const {
  return ::SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CSplitDlg::CheckedMode() const {
  return Checked(IDC_EQUALSIZE)        ? EqualSize
         : Checked(IDC_SPECIFICCOUNT)  ? FileCount
         : Checked(IDC_LINECOUNT_MODE) ? LinesPerFile
                                       : -1;
}

void CSplitDlg::EnableBoxes() {
  const int mode = CheckedMode();
  auto enable = [this](int id, bool enabled) {
    ::EnableWindow(GetDlgItem(id), enabled ? TRUE : FALSE);
  };
  enable(IDC_MAXSIZE, mode == EqualSize);
  enable(IDC_SIZE_UNIT, mode == EqualSize);
  enable(IDC_PRESETS, mode == EqualSize);
  enable(IDC_FILECOUNT, mode == FileCount);
  enable(IDC_LINES_PER_FILE, mode == LinesPerFile);
  // Parts of whole lines end at line ends anyway.
  enable(IDC_LINE_ENDS, mode != LinesPerFile);
  enable(IDC_REPEAT_HEADER, mode == LinesPerFile || Checked(IDC_LINE_ENDS));
  const bool named = Checked(IDC_NAME_AFTER_SOURCE);
  for (int id : kNameBoxes) enable(id, !named);
}

void CSplitDlg::OnLineEndsClicked() {
  EnableBoxes();
  UpdateLines();
}

void CSplitDlg::SetNameTexts(const CString (&texts)[4]) {
  for (size_t i = 0; i < 4; ++i) SetTextOf(GetDlgItem(kNameBoxes[i]), texts[i].c_str());
}

void CSplitDlg::OnNamesClicked() {
  const bool named = Checked(IDC_NAME_AFTER_SOURCE);
  if (named == m_options.nameAfterSource) return;
  m_options.nameAfterSource = named;
  if (named) {
    // The texts as they stand, failing ones included: the user gets them back.
    for (size_t i = 0; i < 4; ++i) m_typedNames[i] = TextOf(GetDlgItem(kNameBoxes[i]));
    SplitOptions source;
    source.NameAfterSource(m_sourceName);
    SetNameTexts({source.mask, source.extension, std::to_string(source.incrementer),
                  std::to_string(source.digits)});
  } else {
    SetNameTexts(m_typedNames);
  }
  EnableBoxes();
  UpdateLines();
}

void CSplitDlg::OnChooseFolder() {
  CString failure;
  const SplitOptions options = ReadQuietly(failure);
  const CString start = FolderOf(CFile::FullPathFor(options.OutputName(1).c_str()));
  CString chosen;
  if (!CFolderPicker::Choose(m_hWnd, LoadResourceString(IDS_CHOOSE_FOLDER_TITLE), start, &chosen)) {
    return;
  }
  m_options.folder = chosen;
  UpdateLines();
}

void CSplitDlg::OnDefaults() {
  m_options = SplitOptions();
  m_sizeNumber = 0;
  m_sizeUnit = bytes;
  for (CString& typed : m_typedNames) typed.clear();
  UpdateData(FALSE);
  m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
  EnableBoxes();
  UpdateLines();
}

LRESULT CSplitDlg::OnTimer(WPARAM id, LPARAM) {
  if (id == kCountTimer) UpdateLines();
  return 0;
}

void CSplitDlg::OnSizeEdited() {
  if (!m_settingSize) m_presetList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
  UpdateLines();
}

void CSplitDlg::OnPresetChosen() {
  const LRESULT chosen = m_presetList.SendMessage(CB_GETCURSEL);
  if (chosen < 0 || chosen >= kPresetCount) return;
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
  // The plan of a split by lines waits for the count, however the mode goes.
  uint64_t lines = 0;
  const bool counting = m_countedLines && !m_countedLines(&lines);
  if (counting != m_counting && m_hWnd != nullptr) {
    if (counting) {
      ::SetTimer(m_hWnd, kCountTimer, kCountMilliseconds, nullptr);
    } else {
      ::KillTimer(m_hWnd, kCountTimer);
    }
    m_counting = counting;
  }
}

SplitOptions CSplitDlg::ReadQuietly(CString& failure) const {
  auto text = [this](int id) { return TextOf(GetDlgItem(id)); };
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
  auto ranged = [&](int id, int32_t min, int32_t max, int32_t& value) {
    uint32_t read = 0;
    if (!number(id, ExchangeText::NotInteger(), read)) return;
    value = static_cast<int32_t>(read);
    if (value < min || value > max) fail(ExchangeText::OutOfRange(min, max));
  };

  SplitOptions options;
  options.mode = CheckedMode();
  uint32_t size = 0;
  if (number(IDC_MAXSIZE, ExchangeText::NotPositive(), size)) {
    const LRESULT unit = ::SendMessageW(GetDlgItem(IDC_SIZE_UNIT), CB_GETCURSEL, 0, 0);
    options.maxFileSize = size * UnitBytes(static_cast<int>(unit));
  }
  options.nameAfterSource = Checked(IDC_NAME_AFTER_SOURCE);
  options.mask = text(IDC_MASK);
  if (!options.nameAfterSource &&
      WideLength(options.mask) > static_cast<size_t>(SplitOptions::maxMaskLength)) {
    fail(ExchangeText::TooLong(SplitOptions::maxMaskLength));
  }
  ranged(IDC_INCREMENTER, SplitOptions::minIncrementer, SplitOptions::maxIncrementer,
         options.incrementer);
  ranged(IDC_DIGITS, SplitOptions::minDigits, SplitOptions::maxDigits, options.digits);
  number(IDC_FILECOUNT, ExchangeText::NotPositive(), options.fileCount);
  number(IDC_LINES_PER_FILE, ExchangeText::NotPositive(), options.linesPerFile);
  options.extension = text(IDC_EXTENSION);
  options.writeChecksums = Checked(IDC_CHECKSUMS);
  options.atLineEnds = Checked(IDC_LINE_ENDS);
  options.repeatHeader = Checked(IDC_REPEAT_HEADER);
  options.folder = m_options.folder;
  return options;
}

CString CSplitDlg::PlanLine(const SplitOptions& options) const {
  if (options.mode == LinesPerFile) return LinesPlanLine(options);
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

CString CSplitDlg::LinesPlanLine(const SplitOptions& options) const {
  // The split's own refusals first, as it makes them before it counts.
  const SplitPlan plan = CFileSplitter::Plan(options, m_sourceSize);
  if (plan.refusal) return LoadResourceString(UserMessageTextId(*plan.refusal));
  const uint64_t each = options.linesPerFile;
  uint64_t lines = 0;
  if (!m_countedLines || !m_countedLines(&lines)) {
    return FillIn(LoadResourceString(IDS_PLAN_LINES_COUNTING), {Grouped(each)});
  }
  if (lines == 0) return CString();
  auto run = [](uint64_t count, uint64_t size) {
    return size == 1 ? FillIn(LoadResourceString(IDS_PLAN_ONE_LINE), {Grouped(count)})
                     : FillIn(LoadResourceString(IDS_PLAN_LINES), {Grouped(count), Grouped(size)});
  };
  // The lines of the source in each part: the header repeated comes on top.
  const uint64_t count = LineParts::PartCount(lines, each);
  const uint64_t last = lines - (count - 1) * each;
  if (count == 1) return FillIn(LoadResourceString(IDS_PLAN_ONE_PART), {run(1, last)});
  const CString runs = last == each ? run(count, each)
                                    : FillIn(LoadResourceString(IDS_PLAN_LAST_TWO),
                                             {run(count - 1, each), run(1, last)});
  return FillIn(LoadResourceString(IDS_PLAN_PARTS), {Grouped(count), runs});
}

void CSplitDlg::Keep() const {
  KeptSplitOptions kept;
  kept.options = m_options;
  kept.sizeNumber = m_sizeNumber;
  kept.sizeUnit = m_sizeUnit;
  kept.preset = static_cast<int>(m_presetList.SendMessage(CB_GETCURSEL));
  if (m_options.nameAfterSource) {
    // The names typed before, as far as they read; the source's come back
    // from the next file split.
    const SplitOptions defaults;
    kept.options.mask = m_typedNames[0];
    kept.options.extension = m_typedNames[1];
    uint64_t read = 0;
    kept.options.incrementer = ReadDialogNumber(m_typedNames[2].c_str(), read)
                                   ? static_cast<int32_t>(read)
                                   : defaults.incrementer;
    kept.options.digits = ReadDialogNumber(m_typedNames[3].c_str(), read)
                              ? static_cast<int32_t>(read)
                              : defaults.digits;
  }
  kept.Write();
}

void CSplitDlg::OnOK() {
  // The first pull only shows a failing box's message; the second stays
  // open on the same failure.
  UpdateData(TRUE);
  if (!UpdateData(TRUE)) return;
  Keep();
  EndDialog(IDOK);
}

void CSplitDlg::OnCancel() {
  // Pulled although Cancel uses none of the values, so that a box that does
  // not read is still reported, once, before the dialog closes.
  UpdateData(TRUE);
  CDialog::OnCancel();
}
