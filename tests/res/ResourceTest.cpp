// The version block, the application icon and the About box's template, read back
// from this executable, which links the program's resources; the manifest, read back
// from Plankview.exe itself.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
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

// The manifest: a small reader of the XML it is written in, enough to walk its elements
// and their attributes, and to refuse text that is not well-formed.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<Element> children;
};

class XmlReader {
 public:
  explicit XmlReader(std::string text) : m_text(std::move(text)) {}

  // The root element; false, with the reason in error, when the text is not well-formed.
  bool Read(Element& root, std::string& error) {
    SkipMisc();
    if (m_text.compare(m_at, 5, "<?xml") == 0) {
      const size_t end = m_text.find("?>", m_at);
      if (end == std::string::npos) return Fail("unterminated declaration", error);
      m_at = end + 2;
    }
    SkipMisc();
    if (!ReadElement(root, error)) return false;
    SkipMisc();
    if (m_at != m_text.size()) return Fail("text after the root element", error);
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string& error) {
    error = why + " at offset " + std::to_string(m_at);
    return false;
  }
  void SkipSpace() {
    while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
  }
  // White space and comments.
  void SkipMisc() {
    for (;;) {
      SkipSpace();
      if (m_text.compare(m_at, 4, "<!--") != 0) return;
      const size_t end = m_text.find("-->", m_at + 4);
      m_at = end == std::string::npos ? m_text.size() : end + 3;
    }
  }
  std::string Name() {
    const size_t start = m_at;
    while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) ||
                                    std::strchr(":_-.", m_text[m_at]) != nullptr)) {
      ++m_at;
    }
    return m_text.substr(start, m_at - start);
  }
  bool ReadElement(Element& element, std::string& error) {
    if (m_text.compare(m_at, 1, "<") != 0) return Fail("expected an element", error);
    ++m_at;
    element.name = Name();
    if (element.name.empty()) return Fail("element without a name", error);
    for (;;) {
      SkipSpace();
      if (m_text.compare(m_at, 2, "/>") == 0) {
        m_at += 2;
        return true;
      }
      if (m_text.compare(m_at, 1, ">") == 0) {
        ++m_at;
        break;
      }
      const std::string attribute = Name();
      SkipSpace();
      if (attribute.empty() || m_text.compare(m_at, 1, "=") != 0) {
        return Fail("bad attribute in <" + element.name + ">", error);
      }
      ++m_at;
      SkipSpace();
      const char quote = m_at < m_text.size() ? m_text[m_at] : 0;
      const size_t end =
          quote == '"' || quote == '\'' ? m_text.find(quote, m_at + 1) : std::string::npos;
      if (end == std::string::npos) return Fail("unquoted attribute " + attribute, error);
      if (!element.attributes.emplace(attribute, m_text.substr(m_at + 1, end - m_at - 1)).second) {
        return Fail("attribute " + attribute + " twice", error);
      }
      m_at = end + 1;
    }
    for (;;) {
      const size_t tag = m_text.find('<', m_at);
      if (tag == std::string::npos) return Fail("<" + element.name + "> not closed", error);
      element.text += m_text.substr(m_at, tag - m_at);
      m_at = tag;
      if (m_text.compare(m_at, 4, "<!--") == 0) {
        SkipMisc();
      } else if (m_text.compare(m_at, 2, "</") == 0) {
        m_at += 2;
        if (Name() != element.name)
          return Fail("</...> does not match <" + element.name + ">", error);
        SkipSpace();
        if (m_text.compare(m_at, 1, ">") != 0) return Fail("bad end tag", error);
        ++m_at;
        return true;
      } else {
        element.children.emplace_back();
        if (!ReadElement(element.children.back(), error)) return false;
      }
    }
  }

  std::string m_text;
  size_t m_at = 0;
};

// Every element under root (root included) whose name, without its prefix, is name.
void FindAll(const Element& root, const std::string& name, std::vector<const Element*>& found) {
  const size_t colon = root.name.find(':');
  if ((colon == std::string::npos ? root.name : root.name.substr(colon + 1)) == name) {
    found.push_back(&root);
  }
  for (const Element& child : root.children) FindAll(child, name, found);
}

std::vector<const Element*> FindAll(const Element& root, const std::string& name) {
  std::vector<const Element*> found;
  FindAll(root, name, found);
  return found;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string ProgramPath() { return PathAsOpened(PLANKVIEW_EXE); }

std::string ProgramManifest() {
  HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program == nullptr) return "";
  std::string text;
  if (HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const DWORD size = SizeofResource(program, found);
    if (const void* data = LockResource(LoadResource(program, found))) {
      text.assign(static_cast<const char*>(data), size);
    }
  }
  FreeLibrary(program);
  return text;
}

class ProgramManifestTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string text = ProgramManifest();
    ASSERT_FALSE(text.empty()) << "no manifest (resource type 24, id 1) in " << ProgramPath();
    std::string error;
    ASSERT_TRUE(XmlReader(text).Read(m_root, error)) << error << "\n" << text;
  }

  // The one element of that name; fails the test when there is none or more.
  const Element& One(const std::string& name) {
    const std::vector<const Element*> found = FindAll(m_root, name);
    EXPECT_EQ(found.size(), 1u) << "<" << name << "> elements";
    static const Element none;
    return found.size() == 1 ? *found.front() : none;
  }

  Element m_root;
};

TEST(XmlReaderTest, RefusesTextThatIsNotWellFormed) {
  const char* const bad[] = {
      "<a><b></a></b>",         // crossed
      "<a><b/>",                // not closed
      "<a x=1/>",               // unquoted
      "<a x=\"1\" x=\"2\"/>",   // attribute twice
      "<a/><b/>",               // two roots
      "<?xml version=\"1.0\"",  // declaration only
  };
  for (const char* text : bad) {
    Element root;
    std::string error;
    EXPECT_FALSE(XmlReader(text).Read(root, error)) << text;
  }
  Element root;
  std::string error;
  EXPECT_TRUE(
      XmlReader("<?xml version=\"1.0\"?><!-- c --><a x='1'><b/>t<!-- d --></a>").Read(root, error))
      << error;
  EXPECT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.attributes["x"], "1");
}

TEST_F(ProgramManifestTest, IsAnAssemblyOfItsOwn) {
  EXPECT_EQ(m_root.name, "assembly");
  EXPECT_EQ(m_root.attributes["xmlns"], "urn:schemas-microsoft-com:asm.v1");
  EXPECT_EQ(m_root.attributes["manifestVersion"], "1.0");
}

TEST_F(ProgramManifestTest, AsksForCommonControls6) {
  const std::vector<const Element*> dependencies = FindAll(m_root, "dependentAssembly");
  ASSERT_EQ(dependencies.size(), 1u);
  const std::vector<const Element*> identity = FindAll(*dependencies.front(), "assemblyIdentity");
  ASSERT_EQ(identity.size(), 1u);
  const std::map<std::string, std::string> expected = {
      {"type", "win32"},
      {"name", "Microsoft.Windows.Common-Controls"},
      {"version", "6.0.0.0"},
      {"processorArchitecture", "*"},
      {"publicKeyToken", "6595b64144ccf1df"},
      {"language", "*"},
  };
  EXPECT_EQ(identity.front()->attributes, expected);
}

TEST_F(ProgramManifestTest, RunsAsInvokerAndIsDpiAware) {
  const Element& level = One("requestedExecutionLevel");
  EXPECT_EQ(level.attributes.count("level") ? level.attributes.at("level") : "", "asInvoker");
  const Element& dpi = One("dpiAware");
  EXPECT_EQ(Trimmed(dpi.text), "true");
  EXPECT_EQ(dpi.attributes.count("xmlns") ? dpi.attributes.at("xmlns") : "",
            "http://schemas.microsoft.com/SMI/2005/WindowsSettings");
}

TEST_F(ProgramManifestTest, ListsWindows7To11AsSupported) {
  std::set<std::string> ids;
  for (const Element* os : FindAll(m_root, "supportedOS")) {
    if (os->attributes.count("Id")) ids.insert(os->attributes.at("Id"));
  }
  const std::set<std::string> expected = {
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  EXPECT_EQ(ids, expected);
}

// This executable carries the same manifest, so the loader gives it what the program
// gets: the controls of version 6 behind the system's class names (the older ones
// refuse these two messages), and a process that scales itself.
TEST(ManifestInEffect, Version6ControlsAndDpiAwareness) {
  HWND button = CreateWindowExA(0, "Button", "OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 50, 20, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(edit, nullptr);
  SIZE ideal{};
  EXPECT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  EXPECT_GT(ideal.cx, 0);
  EXPECT_TRUE(SendMessageA(edit, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(L"cue")));
  DestroyWindow(button);
  DestroyWindow(edit);
  // Windows counts a process without the manifest as unaware; Wine 8 counts every
  // process as aware, so there only the manifest's text above shows it.
  EXPECT_TRUE(IsProcessDPIAware());
}

}  // namespace
