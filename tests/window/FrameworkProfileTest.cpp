// CWinApp's settings calls against the real registry, on a key of the tests'
// own: each type written and read back where the system keeps it, values of
// another type or size, and a key or section that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FrameworkTestApp.h"
#include "WideText.h"

namespace {

constexpr char kKey[] = "Software\\Plankview Tests\\framework_window_tests profile";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.SetRegistryKey("Plankview Tests");
    app.m_profileName = "framework_window_tests profile";
    Forget();
  }
  void TearDown() override {
    Forget();
    // The other framework tests run without settings, as a program that set no key.
    app.SetRegistryKey("");
    app.m_profileName = app.m_appName;
  }
  static void Forget() { ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kKey).c_str()); }

  // Writes a raw value as another program, or a damaged file, would leave it.
  static void WriteRaw(const char* section, const char* entry, DWORD type, const void* data,
                       DWORD bytes) {
    const std::wstring key = Wide(std::string(kKey) + "\\" + section);
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), Wide(entry).c_str(), type, data, bytes),
        ERROR_SUCCESS);
  }
  // The type and bytes the system holds for the value; type REG_NONE when there is none.
  static std::pair<DWORD, std::vector<BYTE>> ReadRaw(const char* section, const char* entry) {
    const std::wstring key = Wide(std::string(kKey) + "\\" + section);
    DWORD type = REG_NONE, size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), Wide(entry).c_str(), RRF_RT_ANY, &type,
                       nullptr, &size) != ERROR_SUCCESS) {
      return {REG_NONE, {}};
    }
    std::vector<BYTE> data(size);
    ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), Wide(entry).c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                   &type, data.data(), &size);
    data.resize(size);
    return {type, data};
  }

  FrameworkTestApp& app = FrameworkTestApp::Get();
};

TEST_F(ProfileTest, WithoutAKeyNothingIsReadOrWritten) {
  app.SetRegistryKey("");
  EXPECT_EQ(app.ProfileKeyPath(), "");
  EXPECT_FALSE(app.WriteProfileInt("Section", "Number", 5));
  EXPECT_FALSE(app.WriteProfileString("Section", "Text", "x"));
  EXPECT_FALSE(app.WriteProfileBinary("Section", "Bytes", "ab", 2));
  EXPECT_EQ(app.GetProfileInt("Section", "Number", 7), 7u);
  EXPECT_EQ(app.GetProfileString("Section", "Text", "default"), "default");
  std::vector<BYTE> bytes{1};
  EXPECT_FALSE(app.GetProfileBinary("Section", "Bytes", &bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ProfileTest, EachTypeIsKeptAsItsRegistryTypeUnderTheSectionsKey) {
  EXPECT_EQ(app.ProfileKeyPath(), kKey);
  const std::string text = "C:\\Журналы\\日本 & more.log";
  const BYTE bytes[] = {0, 1, 0xFF, 0, 7};
  ASSERT_TRUE(app.WriteProfileInt("Viewer", "Number", -5));
  ASSERT_TRUE(app.WriteProfileString("Viewer", "Text", text.c_str()));
  ASSERT_TRUE(app.WriteProfileString("Other", "Empty", ""));
  ASSERT_TRUE(app.WriteProfileBinary("Viewer", "Bytes", bytes, sizeof bytes));

  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Viewer", "Number", 0)), -5);
  EXPECT_EQ(app.GetProfileString("Viewer", "Text", ""), text);
  EXPECT_EQ(app.GetProfileString("Other", "Empty", "default"), "");
  std::vector<BYTE> read;
  ASSERT_TRUE(app.GetProfileBinary("Viewer", "Bytes", &read));
  EXPECT_EQ(read, std::vector<BYTE>(std::begin(bytes), std::end(bytes)));

  const DWORD minusFive = static_cast<DWORD>(-5);
  EXPECT_EQ(ReadRaw("Viewer", "Number").first, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ReadRaw("Viewer", "Number").second,
            std::vector<BYTE>(reinterpret_cast<const BYTE*>(&minusFive),
                              reinterpret_cast<const BYTE*>(&minusFive) + 4));
  const std::wstring wide = Wide(text);
  const auto* wideBytes = reinterpret_cast<const BYTE*>(wide.c_str());
  EXPECT_EQ(ReadRaw("Viewer", "Text"),
            std::make_pair(DWORD{REG_SZ},
                           std::vector<BYTE>(wideBytes, wideBytes + (wide.size() + 1) * 2)));
  EXPECT_EQ(ReadRaw("Viewer", "Bytes").first, static_cast<DWORD>(REG_BINARY));

  // A null text removes the entry; removing one that is not there is no failure.
  EXPECT_TRUE(app.WriteProfileString("Viewer", "Text", nullptr));
  EXPECT_EQ(ReadRaw("Viewer", "Text").first, static_cast<DWORD>(REG_NONE));
  EXPECT_TRUE(app.WriteProfileString("Viewer", "Text", nullptr));
  EXPECT_EQ(app.GetProfileString("Viewer", "Text", "gone"), "gone");
}

TEST_F(ProfileTest, AValueOfAnotherTypeOrSizeOrNoneAtAllReadsAsTheDefault) {
  const DWORD five = 5;
  const WORD shortNumber = 3;
  const wchar_t text[] = L"12";
  const wchar_t unterminated[] = {L'a', L'b'};
  ASSERT_NO_FATAL_FAILURE(WriteRaw("Damaged", "TextAsNumber", REG_SZ, text, sizeof text));
  ASSERT_NO_FATAL_FAILURE(WriteRaw("Damaged", "ShortNumber", REG_BINARY, &shortNumber, 2));
  ASSERT_NO_FATAL_FAILURE(WriteRaw("Damaged", "NumberAsText", REG_DWORD, &five, sizeof five));
  ASSERT_NO_FATAL_FAILURE(WriteRaw("Damaged", "Expandable", REG_EXPAND_SZ, text, sizeof text));
  ASSERT_NO_FATAL_FAILURE(WriteRaw("Damaged", "NumberAsBytes", REG_DWORD, &five, sizeof five));
  ASSERT_NO_FATAL_FAILURE(
      WriteRaw("Damaged", "Unterminated", REG_SZ, unterminated, sizeof unterminated));

  EXPECT_EQ(app.GetProfileInt("Damaged", "TextAsNumber", 9), 9u);
  EXPECT_EQ(app.GetProfileInt("Damaged", "ShortNumber", 9), 9u);
  EXPECT_EQ(app.GetProfileString("Damaged", "NumberAsText", "default"), "default");
  EXPECT_EQ(app.GetProfileString("Damaged", "Expandable", "default"), "default");
  std::vector<BYTE> bytes{1};
  EXPECT_FALSE(app.GetProfileBinary("Damaged", "NumberAsBytes", &bytes));
  EXPECT_TRUE(bytes.empty());
  // A text without its terminating zero is still the text.
  EXPECT_EQ(app.GetProfileString("Damaged", "Unterminated", ""), "ab");

  // A missing entry, section and key.
  EXPECT_EQ(app.GetProfileInt("Damaged", "Nothing", 4), 4u);
  EXPECT_EQ(app.GetProfileString("Nowhere", "Nothing", "x"), "x");
  Forget();
  EXPECT_EQ(app.GetProfileInt("Damaged", "TextAsNumber", 4), 4u);
  EXPECT_FALSE(app.GetProfileBinary("Damaged", "NumberAsBytes", &bytes));
}

}  // namespace
