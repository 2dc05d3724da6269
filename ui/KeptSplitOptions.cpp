/*
 * Loads and stores the split options in a profile section of their own. Read starts from a
 * default-constructed object and replaces a field only with a value that passes that field's
 * check, so one bad entry does not spoil the rest. Write stores the fields without checking them,
 * under the same entry names, and leaves the judging to the next Read.
 */
#include "KeptSplitOptions.h"

#include <windows.h>

#include "CWinApp.h"
#include "KeptSettings.h"
#include "WideText.h"

namespace {

// The section and entry names tie Read to values stored by earlier runs: after a change to one of
// them, the old value is no longer found and the default is used.
constexpr char kSection[] = "Split";

// One value per field; the numbers as 32-bit DWORDs, the flags as 0 or 1.
constexpr char kMode[] = "Mode";
constexpr char kSizeNumber[] = "MaxSize";
constexpr char kSizeUnit[] = "SizeUnit";
constexpr char kPreset[] = "Preset";
constexpr char kMask[] = "Mask";
constexpr char kExtension[] = "Extension";
constexpr char kIncrementer[] = "Incrementer";
constexpr char kFileCount[] = "FileCount";
constexpr char kLinesPerFile[] = "LinesPerFile";
constexpr char kDigits[] = "Digits";
constexpr char kChecksums[] = "Checksums";
constexpr char kLineEnds[] = "LineEnds";
constexpr char kRepeatHeader[] = "RepeatHeader";
constexpr char kNameAfterSource[] = "NameAfterSource";
constexpr char kFolder[] = "Folder";

int32_t IntIn(const char* entry, int32_t min, int32_t max, int32_t fallback) {
  return KeptSettings::ReadNumber(kSection, entry, min, max, fallback);
}

// Does without ReadNumber because its signed bounds cannot span the full unsigned range.
// 3,000,000,000 is written as the int -1,294,967,296 and converts back to the same number here.
uint32_t Unsigned(const char* entry, uint32_t fallback) {
  return AfxGetApp()->GetProfileInt(kSection, entry, static_cast<int>(fallback));
}

bool Flag(const char* entry, bool fallback) {
  return KeptSettings::ReadFlag(kSection, entry, fallback);
}

bool IsFolder(const CString& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included, so a path that does
  // not exist would pass as a folder without the first test.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

KeptSplitOptions KeptSplitOptions::Read(int unitCount, int presetCount) {
  KeptSplitOptions kept;
  SplitOptions& options = kept.options;
  options.mode = IntIn(kMode, EqualSize, LinesPerFile, options.mode);
  kept.sizeNumber = Unsigned(kSizeNumber, kept.sizeNumber);
  // The caller's counts bound the stored indexes: with a unitCount of 3, the values 0 to 2 are
  // accepted and 3 falls back to the default.
  kept.sizeUnit = IntIn(kSizeUnit, 0, unitCount - 1, kept.sizeUnit);
  // Unlike the unit, -1 is a valid value here, and with a presetCount of 0 it is the only one
  // accepted.
  kept.preset = IntIn(kPreset, -1, presetCount - 1, kept.preset);
  CWinApp* app = AfxGetApp();
  const CString mask = app->GetProfileString(kSection, kMask, options.mask.c_str());
  // A mask that is too long is dropped whole, not cut, and the default mask stays.
  if (WideLength(mask) <= static_cast<size_t>(SplitOptions::maxMaskLength)) options.mask = mask;
  options.extension = app->GetProfileString(kSection, kExtension, options.extension.c_str());
  options.incrementer = IntIn(kIncrementer, SplitOptions::minIncrementer,
                              SplitOptions::maxIncrementer, options.incrementer);
  options.fileCount = Unsigned(kFileCount, options.fileCount);
  options.linesPerFile = Unsigned(kLinesPerFile, options.linesPerFile);
  options.digits = IntIn(kDigits, SplitOptions::minDigits, SplitOptions::maxDigits, options.digits);
  options.writeChecksums = Flag(kChecksums, options.writeChecksums);
  options.atLineEnds = Flag(kLineEnds, options.atLineEnds);
  options.repeatHeader = Flag(kRepeatHeader, options.repeatHeader);
  options.nameAfterSource = Flag(kNameAfterSource, options.nameAfterSource);
  const CString folder = app->GetProfileString(kSection, kFolder, "");
  // A folder deleted or renamed since the last run is ignored, which leaves the default folder in
  // place. The stored entry itself stays until the next Write.
  if (!folder.empty() && IsFolder(folder)) options.folder = folder;
  return kept;
}

void KeptSplitOptions::Write() const {
  KeptSettings::WriteNumber(kSection, kMode, options.mode);
  // The cast keeps the 32-bit pattern, which Unsigned turns back into the same value.
  KeptSettings::WriteNumber(kSection, kSizeNumber, static_cast<int>(sizeNumber));
  KeptSettings::WriteNumber(kSection, kSizeUnit, sizeUnit);
  KeptSettings::WriteNumber(kSection, kPreset, preset);
  KeptSettings::WriteText(kSection, kMask, options.mask);
  KeptSettings::WriteText(kSection, kExtension, options.extension);
  KeptSettings::WriteNumber(kSection, kIncrementer, options.incrementer);
  KeptSettings::WriteNumber(kSection, kFileCount, static_cast<int>(options.fileCount));
  KeptSettings::WriteNumber(kSection, kLinesPerFile, static_cast<int>(options.linesPerFile));
  KeptSettings::WriteNumber(kSection, kDigits, options.digits);
  KeptSettings::WriteFlag(kSection, kChecksums, options.writeChecksums);
  KeptSettings::WriteFlag(kSection, kLineEnds, options.atLineEnds);
  KeptSettings::WriteFlag(kSection, kRepeatHeader, options.repeatHeader);
  KeptSettings::WriteFlag(kSection, kNameAfterSource, options.nameAfterSource);
  KeptSettings::WriteText(kSection, kFolder, options.folder);
}
