// The uninstall registration under the machine's uninstall key.
#include "core/application_repository.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/registry.h"
#include "scratch_folder.h"

namespace {

// Every open and create below uses the 64-bit registry view, so all of them reach the same
// uninstall key.
constexpr REGSAM View = KEY_WOW64_64KEY;
// The name contains spaces, so the tests check that the key name keeps them.
const std::wstring Name = L"YAVO Repository Test";

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// Read-only unless the caller asks for more. The returned key tests false when the registration
// does not exist.
kwz::TRegistryKey OpenRegistration(REGSAM access = KEY_READ) {
    return kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(Name),
                                   access | View);
}

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The first query, with a null buffer, learns the type and the size in bytes, and the second fills
// a buffer of that size. A missing value gives REG_NONE and no data.
RawValue ReadRaw(const kwz::TRegistryKey& key, const std::wstring& name) {
    RawValue value;
    DWORD size = 0;
    if (RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    value.data.resize(size);
    RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
    return value;
}

// The local date as four digits of year and two each of month and day, with no separators, which
// is the form expected for InstallDate.
std::wstring Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16];
    std::swprintf(text, 16, L"%04u%02u%02u", unsigned{now.wYear}, unsigned{now.wMonth}, unsigned{now.wDay});
    return text;
}

class ApplicationRepositoryTest : public ::testing::Test {
protected:
    // Removes the registration after each test, so no test sees a key left by another.
    void TearDown() override { TInstallerApplicationRepository::Unregister(Name); }

    // The 70000 passed here must come back unchanged as EstimatedSize.
    bool RegisterIn(const std::wstring& folder) {
        return TInstallerApplicationRepository::Register(Name, folder + L"Uninstall.exe", L"5.10", L"Maker",
                                                         L"https://example.org/", 70000);
    }

    TScratchFolder folder_;
};

// Blank names must be refused by both Register and Unregister, without touching the uninstall key
// that KeyPath of an empty name opens.
TEST_F(ApplicationRepositoryTest, NameOfSpacesOnlyWritesNothing) {
    kwz::TRegistryKey uninstall = kwz::TRegistryKey::Open(
        HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L""), KEY_READ | View);
    ASSERT_TRUE(uninstall);
    // Snapshot taken before, to show that no subkey was added.
    const auto before = uninstall.SubKeyNames();

    for (const wchar_t* blank : {L"", L" ", L"    "}) {
        EXPECT_FALSE(TInstallerApplicationRepository::Register(blank, folder_.Path() + L"Uninstall.exe", L"1",
                                                               L"P", L"H"));
        EXPECT_FALSE(TInstallerApplicationRepository::Unregister(blank));
    }
    // Neither a value on the uninstall key itself nor a new key below it.
    EXPECT_FALSE(uninstall.ValueExists(L"DisplayName"));
    EXPECT_FALSE(uninstall.ValueExists(L"UninstallString"));
    EXPECT_EQ(uninstall.SubKeyNames(), before);
}

TEST_F(ApplicationRepositoryTest, RegisterWritesItsValuesUnderTheNameWithItsSpaces) {
    const std::wstring exe = folder_.Path() + L"Uninstall.exe";
    ASSERT_TRUE(RegisterIn(folder_.Path()));

    kwz::TRegistryKey key = OpenRegistration();
    ASSERT_TRUE(key) << "the key bears the name with its spaces";
    // Each must be stored as REG_DWORD, not only be readable as a number.
    const std::pair<const wchar_t*, uint32_t> numbers[] = {{L"NoModify", 1}, {L"NoRepair", 1}, {L"EstimatedSize", 70000}};
    for (const auto& [name, expected] : numbers) {
        const RawValue value = ReadRaw(key, name);
        EXPECT_EQ(value.type, DWORD{REG_DWORD}) << Text(name);
        uint32_t number = 0;
        EXPECT_TRUE(key.ReadInteger(name, number));
        EXPECT_EQ(number, expected) << Text(name);
    }
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"DisplayIcon", exe},
        {L"DisplayName", Name},
        {L"DisplayVersion", L"5.10"},
        {L"InstallDate", Today()},
        {L"InstallPath", folder_.Path()},
        {L"Publisher", L"Maker"},
        {L"UninstallString", exe},
        {L"URLInfoAbout", L"https://example.org/"},
        // Quoted: the folder's name holds spaces more often than not.
        {L"QuietUninstallString", L"\"" + exe + L"\" /AUTO /SILENT"},
        {L"InstallLocation", folder_.Path()},
    };
    for (const auto& [name, expected] : strings) {
        const RawValue value = ReadRaw(key, name);
        EXPECT_EQ(value.type, DWORD{REG_SZ}) << Text(name);
        // Stored with the terminating null character.
        ASSERT_EQ(value.data.size(), (expected.size() + 1) * sizeof(wchar_t)) << Text(name);
        EXPECT_EQ(value.data[value.data.size() - 1], 0);
        EXPECT_EQ(value.data[value.data.size() - 2], 0);
        std::wstring text;
        EXPECT_TRUE(key.ReadString(name, text));
        EXPECT_EQ(Text(text), Text(expected)) << Text(name);
    }

    std::wstring path;
    // GetInstallPath reads back the InstallPath just written.
    EXPECT_TRUE(TInstallerApplicationRepository::GetInstallPath(Name, path));
    EXPECT_EQ(Text(path), Text(folder_.Path()));
}

// A second Register writes its own values again, so DisplayVersion goes back to 5.10, and leaves
// any other value, such as Extra, in place.
TEST_F(ApplicationRepositoryTest, RegisterAgainOpensTheKeyAndKeepsWhatElseIsThere) {
    ASSERT_TRUE(RegisterIn(folder_.Path()));
    // Each OpenRegistration returns a temporary key, which is closed at the end of its statement.
    OpenRegistration(KEY_SET_VALUE).WriteString(L"Extra", L"kept");
    OpenRegistration(KEY_SET_VALUE).WriteString(L"DisplayVersion", L"old");

    ASSERT_TRUE(RegisterIn(folder_.Path()));
    std::wstring text;
    EXPECT_TRUE(OpenRegistration().ReadString(L"Extra", text));
    EXPECT_EQ(Text(text), "kept");
    EXPECT_TRUE(OpenRegistration().ReadString(L"DisplayVersion", text));
    EXPECT_EQ(Text(text), "5.10");
}

// Install-path candidates are taken in order: InstallPath if that folder exists, then the folder
// of UninstallString, then that of DisplayIcon. Each result ends in a backslash.
TEST_F(ApplicationRepositoryTest, GetInstallPathFallsBackToTheUninstallerAndTheIcon) {
    TScratchFolder iconFolder;
    const std::wstring gone = folder_.Path() + L"gone";
    struct Case {
        std::wstring installPath, uninstallString, displayIcon;
        bool found;
        std::wstring path;
    };
    // In the third case the icon's folder is returned as written, "sub/../" included, with no
    // normalising.
    const Case cases[] = {
        // "InstallPath" without backslash gets one.
        {kwz::ExcludeTrailingBackslash(folder_.Path()), L"", L"", true, folder_.Path()},
        // A deleted "InstallPath": the folder of "UninstallString".
        {gone, folder_.Path() + L"Uninstall.exe", L"", true, folder_.Path()},
        // Then the folder of "DisplayIcon"; a slash separates as well.
        {gone, gone + L"\\Uninstall.exe", iconFolder.Path() + L"sub/../icon.ico", true,
         iconFolder.Path() + L"sub/../"},
        // Nothing exists: false, and the path is the last candidate.
        {gone, gone + L"\\Uninstall.exe", gone + L"\\icon.ico", false, gone + L"\\"},
    };
    // Makes "sub" exist, so the icon path of the third case names an existing folder.
    CreateDirectoryW((iconFolder.Path() + L"sub").c_str(), nullptr);
    for (const Case& c : cases) {
        // Clears the key first, so each case sees only the values it writes.
        TInstallerApplicationRepository::Unregister(Name);
        kwz::TRegistryKey key = kwz::TRegistryKey::Create(
            HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(Name), KEY_ALL_ACCESS | View);
        ASSERT_TRUE(key);
        key.WriteString(L"InstallPath", c.installPath);
        if (!c.uninstallString.empty()) key.WriteString(L"UninstallString", c.uninstallString);
        if (!c.displayIcon.empty()) key.WriteString(L"DisplayIcon", c.displayIcon);

        // Starting from "stale" shows that GetInstallPath overwrites the path in every case.
        std::wstring path = L"stale";
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(Name, path), c.found) << Text(c.installPath);
        EXPECT_EQ(Text(path), Text(c.path));
    }
}

// InstallPath stored as REG_EXPAND_SZ reads back with its % signs as written, and a REG_DWORD
// UninstallString is not readable as a string.
TEST_F(ApplicationRepositoryTest, GetInstallPathReadsExpandableStringsUnexpanded) {
    kwz::TRegistryKey key = kwz::TRegistryKey::Create(
        HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(Name), KEY_ALL_ACCESS | View);
    ASSERT_TRUE(key);
    const std::wstring expandable = L"%SystemRoot%\\";
    RegSetValueExW(key.Handle(), L"InstallPath", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(expandable.c_str()),
                   static_cast<DWORD>((expandable.size() + 1) * sizeof(wchar_t)));
    const DWORD notAString = 7;
    RegSetValueExW(key.Handle(), L"UninstallString", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&notAString),
                   sizeof(notAString));

    std::wstring text;
    EXPECT_TRUE(key.ReadString(L"InstallPath", text));
    EXPECT_EQ(Text(text), "%SystemRoot%\\");
    EXPECT_FALSE(key.ReadString(L"UninstallString", text));

    std::wstring path = L"stale";
    // The result here is false with the path emptied, not the unexpanded text.
    EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(Name, path));
    EXPECT_EQ(Text(path), "");
}

TEST_F(ApplicationRepositoryTest, GetInstallPathOfAnUnknownNameIsFalseAndEmpty) {
    std::wstring path = L"stale";
    // An unknown name gives false and clears the path.
    EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(Name, path));
    EXPECT_TRUE(path.empty());
}

// Unregister must remove the key even with nested subkeys below it, including one whose name has a
// space.
TEST_F(ApplicationRepositoryTest, UnregisterRemovesTheKeyWithAllItsSubkeys) {
    ASSERT_TRUE(RegisterIn(folder_.Path()));
    {
        kwz::TRegistryKey key = OpenRegistration(KEY_ALL_ACCESS);
        // "B\\C\\D" also creates B and C along the way, so the tree has several levels.
        for (const wchar_t* sub : {L"A", L"B\\C\\D", L"B\\E", L"Z z"})
            ASSERT_TRUE(key.CreateKey(sub, KEY_ALL_ACCESS).WriteString(L"v", L"1"));
    }
    EXPECT_TRUE(TInstallerApplicationRepository::Unregister(Name));
    // The key is gone after Unregister, so OpenRegistration finds nothing.
    EXPECT_FALSE(OpenRegistration());
    std::wstring path;
    EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(Name, path));
    // A key that does not exist gives false.
    EXPECT_FALSE(TInstallerApplicationRepository::Unregister(Name));
}

}  // namespace
