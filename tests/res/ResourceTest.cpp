// The version block, the application icon and the About box's template, read back
// from this executable, which links the program's resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "resource.h"

namespace {

std::vector<char> OwnVersionInfo() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) info.clear();
  return info;
}

TEST(VersionBlock, FixedPart) {
  std::vector<char> info = OwnVersionInfo();
  ASSERT_FALSE(info.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(VersionBlock, StringsAndTranslation) {
  std::vector<char> info = OwnVersionInfo();
  ASSERT_FALSE(info.empty());
  const std::pair<const char*, const char*> strings[] = {
      {"FileDescription", "Plankview Application"},
      {"FileVersion", "2, 0, 0, 0"},
      {"InternalName", "Plankview"},
      {"OriginalFilename", "Plankview.EXE"},
      {"ProductName", "Plankview Application"},
      {"ProductVersion", "2, 0, 0, 0"},
  };
  for (const auto& [name, expected] : strings) {
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    char* value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &len))
        << name;
    // The length may or may not count the terminating zero.
    EXPECT_EQ(std::string(value, strnlen(value, len)), expected) << name;
  }

  WORD* translation = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &len));
  ASSERT_EQ(len, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x409);
  EXPECT_EQ(translation[1], 1200);
}

// The directory of an icon resource and one entry of it, as stored in RT_GROUP_ICON.
#pragma pack(push, 2)
struct IconDirEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct IconDir {
  WORD reserved, type, count;
  IconDirEntry entries[1];
};
#pragma pack(pop)

const void* Resource(LPCSTR name, LPCSTR type, DWORD* size) {
  HRSRC found = FindResourceA(nullptr, name, type);
  if (!found) return nullptr;
  *size = SizeofResource(nullptr, found);
  return LockResource(LoadResource(nullptr, found));
}

TEST(IconResource, HoldsA32And16ImageOf16Colours) {
  DWORD size = 0;
  auto dir = static_cast<const IconDir*>(
      Resource(MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14), &size));  // RT_GROUP_ICON
  ASSERT_NE(dir, nullptr);
  ASSERT_GE(size, 6u);
  EXPECT_EQ(dir->type, 1);
  ASSERT_EQ(dir->count, 2);
  ASSERT_EQ(size, 6 + 2 * sizeof(IconDirEntry));

  std::set<int> sizes;
  for (int i = 0; i < dir->count; ++i) {
    const IconDirEntry& entry = dir->entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bitCount, 4);
    EXPECT_EQ(entry.planes, 1);
    EXPECT_EQ(entry.colours, 16);
    sizes.insert(entry.width);

    DWORD imageSize = 0;
    auto header = static_cast<const BITMAPINFOHEADER*>(
        Resource(MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(3), &imageSize));  // RT_ICON
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(imageSize, entry.bytes);
    EXPECT_EQ(header->biWidth, entry.width);
    EXPECT_EQ(header->biHeight, 2 * entry.height);  // colour and mask
    EXPECT_EQ(header->biBitCount, 4);
    // Header, 16 palette entries, 4-bit colour rows and 1-bit mask rows of whole DWORDs.
    DWORD rowBytes = (entry.width * 4 + 31) / 32 * 4 + (entry.width + 31) / 32 * 4;
    EXPECT_EQ(imageSize, sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + rowBytes * entry.height);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

// Spots of the pixel map (res/Plankview.ico.txt). The folded top right corner against
// the solid bottom right shows the order of the rows; a red dash next to a white gap in
// the same byte shows the order of the two pixels in a byte.
constexpr DWORD kTransparent = 0xFFFFFFFF;
struct Spot {
  int size, x, y;
  DWORD rgb;
};
const Spot kSpots[] = {
    {32, 0, 0, kTransparent},   // corner
    {32, 5, 1, 0x000000},       // outline
    {32, 10, 10, 0xFFFFFF},     // page
    {32, 9, 4, 0x000080},       // text
    {32, 6, 15, 0xFF0000},      // cut line
    {32, 7, 15, 0xFFFFFF},      // gap in it
    {32, 3, 15, kTransparent},  // gap outside the page
    {32, 21, 5, 0xC0C0C0},      // fold
    {32, 25, 2, kTransparent},  // beyond the fold
    {32, 25, 29, 0xFFFFFF},     // bottom right of the page
    {16, 0, 0, kTransparent},   // corner
    {16, 2, 0, 0x000000},       // outline
    {16, 4, 2, 0x000080},       // text
    {16, 4, 8, 0xFF0000},       // cut line
    {16, 5, 8, 0xFFFFFF},       // gap in it
    {16, 14, 8, kTransparent},  // gap outside the page
    {16, 12, 1, kTransparent},  // beyond the fold
    {16, 12, 14, 0xFFFFFF},     // bottom right of the page
};

// The pixels of a bitmap as 0xRRGGBB, top row first.
std::vector<DWORD> Pixels(HBITMAP bitmap, int size) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = size;
  bmi.bmiHeader.biHeight = -size;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(size * size);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, size, pixels.data(), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != size) pixels.clear();
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

TEST(IconResource, LoadsAtBothSizesWithThePixelsOfItsMap) {
  for (int size : {32, 16}) {
    SCOPED_TRACE(size);
    HICON icon =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    std::vector<DWORD> colour = Pixels(info.hbmColor, size);
    std::vector<DWORD> mask = Pixels(info.hbmMask, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(colour.size(), static_cast<size_t>(size * size));
    ASSERT_EQ(mask.size(), static_cast<size_t>(size * size));

    for (const Spot& spot : kSpots) {
      if (spot.size != size) continue;
      SCOPED_TRACE(testing::Message() << "x " << spot.x << " y " << spot.y);
      size_t at = spot.y * size + spot.x;
      if (spot.rgb == kTransparent) {
        EXPECT_EQ(mask[at], 0xFFFFFFu);
        EXPECT_EQ(colour[at], 0u);
      } else {
        EXPECT_EQ(mask[at], 0u);
        // GetDIBits gives 0xRRGGBB for 32 bits a pixel (blue in the low byte).
        EXPECT_EQ(colour[at], spot.rgb);
      }
    }
  }
}

// One control of an extended dialog template, as the resource compiler wrote it.
struct TemplateItem {
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string className;  // a predefined class as "#n" (0x82: static)
  std::string title;      // a resource as "#n"
};

// Reads the controls of an extended dialog template; empty when it is not one.
std::vector<TemplateItem> TemplateItems(const void* resource, DWORD size) {
  const auto* at = static_cast<const WORD*>(resource);
  const auto* end = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(resource) + size);
  const auto dword = [&] {
    const DWORD low = *at++;
    return low | static_cast<DWORD>(*at++) << 16;
  };
  // A string of WCHARs, or 0xFFFF and an ordinal, given as "#n".
  const auto nameOrOrdinal = [&]() -> std::string {
    if (*at == 0xFFFF) {
      at += 2;
      return "#" + std::to_string(at[-1]);
    }
    std::string text;
    while (at < end && *at != 0) text += static_cast<char>(*at++);
    ++at;
    return text;
  };
  const auto alignToDword = [&] {
    while ((reinterpret_cast<const BYTE*>(at) - static_cast<const BYTE*>(resource)) % 4) ++at;
  };

  std::vector<TemplateItem> items;
  if (size < 26 || at[0] != 1 || at[1] != 0xFFFF) return items;
  at += 2;
  dword();  // help id
  dword();  // extended style
  const DWORD style = dword();
  const WORD count = *at++;
  at += 4;          // place and size
  nameOrOrdinal();  // menu
  nameOrOrdinal();  // class
  nameOrOrdinal();  // caption
  if (style & DS_SETFONT) {
    at += 3;  // points, weight, italic and character set
    nameOrOrdinal();
  }
  for (WORD i = 0; i < count && at < end; ++i) {
    alignToDword();
    TemplateItem item;
    dword();  // help id
    dword();  // extended style
    item.style = dword();
    item.x = static_cast<short>(*at++);
    item.y = static_cast<short>(*at++);
    item.cx = static_cast<short>(*at++);
    item.cy = static_cast<short>(*at++);
    item.id = dword();
    item.className = nameOrOrdinal();
    item.title = nameOrOrdinal();
    const WORD extra = *at++;
    at += (extra + 1) / 2;
    items.push_back(item);
  }
  return items;
}

// An icon control sizes itself to its image when it is made, so only the built
// template shows whether its size survived the resource compiler.
TEST(AboutBoxTemplate, TheIconControlKeepsItsSize) {
  DWORD size = 0;
  const void* resource =
      Resource(MAKEINTRESOURCEA(IDD_ABOUTBOX), MAKEINTRESOURCEA(5), &size);  // RT_DIALOG
  ASSERT_NE(resource, nullptr);
  const std::vector<TemplateItem> items = TemplateItems(resource, size);
  ASSERT_EQ(items.size(), 9u);
  const TemplateItem& icon = items[0];
  // The static class by ordinal or by name (windres writes the name of a CONTROL's class).
  EXPECT_TRUE(icon.className == "#130" || ::lstrcmpiA(icon.className.c_str(), "Static") == 0)
      << icon.className;
  EXPECT_EQ(icon.title, "#128");
  EXPECT_EQ(static_cast<WORD>(icon.id), 0xFFFF);
  EXPECT_EQ(icon.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_ICON))
      << std::hex << icon.style;
  EXPECT_EQ(icon.x, 11);
  EXPECT_EQ(icon.y, 17);
  EXPECT_EQ(icon.cx, 21);
  EXPECT_EQ(icon.cy, 20);
  // The walk stayed in step: the next control is the program's name.
  EXPECT_EQ(items[1].title, "Plankview V2.0");
  EXPECT_EQ(items[1].className, "#130");
}

}  // namespace
