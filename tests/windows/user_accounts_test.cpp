// The machine's user accounts: the current user, then the system's profile
// list with each account's shell folders.
#include "lib/win/user_accounts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "scratch_folder.h"

namespace {

using kwz::TRegistryKey;

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

constexpr wchar_t kRoot[] = L"Software\\YAVO-Test\\UserAccounts";
constexpr wchar_t kShellFolders[] = L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring CurrentProfile() { return kwz::GetSpecialFolder(0x0028); }

// A profile list and a users hive built under the current user's key, in the
// layout the system uses.
class UserAccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        profileList_ = TRegistryKey::Create(HKEY_CURRENT_USER, std::wstring(kRoot) + L"\\ProfileList", KEY_ALL_ACCESS);
        users_ = TRegistryKey::Create(HKEY_CURRENT_USER, std::wstring(kRoot) + L"\\Users", KEY_ALL_ACCESS);
        ASSERT_TRUE(profileList_ && users_);
    }
    void TearDown() override {
        profileList_.Close();
        users_.Close();
        Clear();
    }
    static void Clear() { TRegistryKey::Open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS).DeleteKeyTree(L"YAVO-Test"); }

    void ListProfile(const std::wstring& sid, const std::wstring& imagePath) {
        TRegistryKey key = profileList_.CreateKey(sid, KEY_ALL_ACCESS);
        if (!imagePath.empty()) key.WriteString(L"ProfileImagePath", imagePath);
    }
    void SetAppData(const std::wstring& hive, const std::wstring& value) {
        users_.CreateKey(hive + kShellFolders, KEY_ALL_ACCESS).WriteString(L"AppData", value);
    }
    std::vector<kwz::TKWZUserAccountInfo> Populate() {
        auto list = kwz::TKWZUserAccounts::Populate(profileList_, users_);
        return {list->begin(), list->end()};
    }

    TScratchFolder folder_;
    TRegistryKey profileList_;
    TRegistryKey users_;
};

TEST_F(UserAccountsTest, CurrentUserFirstThenTheUsableProfilesOfTheList) {
    CreateDirectoryW((folder_.Path() + L"alice").c_str(), nullptr);
    CreateDirectoryW((folder_.Path() + L"bob").c_str(), nullptr);
    CreateDirectoryW((folder_.Path() + L"carol").c_str(), nullptr);
    SetEnvironmentVariableW(L"YAVO_TEST_PROFILES", kwz::ExcludeTrailingBackslash(folder_.Path()).c_str());

    // alice: her own hive, the variable spelled in another case.
    ListProfile(L"S-1-5-21-1001", L"%YAVO_TEST_PROFILES%\\alice");
    SetAppData(L"S-1-5-21-1001", L"%userprofile%\\AppData\\Roaming");
    // bob: no hive loaded, the default user's folders apply.
    ListProfile(L"S-1-5-21-1002", L"%YAVO_TEST_PROFILES%\\bob");
    SetAppData(L".DEFAULT", L"%USERPROFILE%\\Application Data");
    // Skipped: a ".bak" copy, a missing folder, no image path, an empty AppData.
    ListProfile(L"S-1-5-21-1001.bak", L"%YAVO_TEST_PROFILES%\\alice");
    ListProfile(L"S-1-5-21-1003", L"%YAVO_TEST_PROFILES%\\nobody");
    ListProfile(L"S-1-5-21-1004", L"");
    ListProfile(L"S-1-5-21-1005", L"%YAVO_TEST_PROFILES%\\carol");
    SetAppData(L"S-1-5-21-1005", L"");
    // The current user again, spelled in upper case: counted once.
    ListProfile(L"S-1-5-21-1000", kwz::UpperCase(kwz::ExcludeTrailingBackslash(CurrentProfile())));
    SetAppData(L"S-1-5-21-1000", L"%USERPROFILE%\\AppData\\Roaming");

    const auto accounts = Populate();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(Text(accounts[0].ProfilePath), Text(CurrentProfile()));
    EXPECT_EQ(Text(accounts[0].AppDataPath), Text(kwz::GetSpecialFolder(0x001A)));
    const std::wstring root = folder_.Path();
    EXPECT_EQ(Text(accounts[1].Name), "alice");
    EXPECT_EQ(Text(accounts[1].ProfilePath), Text(root + L"alice\\"));
    EXPECT_EQ(Text(accounts[1].AppDataPath), Text(root + L"alice\\AppData\\Roaming\\"));
    EXPECT_EQ(Text(accounts[2].Name), "bob");
    EXPECT_EQ(Text(accounts[2].AppDataPath), Text(root + L"bob\\Application Data\\"));
}

TEST_F(UserAccountsTest, AccountWithoutShellFoldersIsLeftOut) {
    CreateDirectoryW((folder_.Path() + L"dave").c_str(), nullptr);
    ListProfile(L"S-1-5-21-1006", kwz::ExcludeTrailingBackslash(folder_.Path()) + L"\\dave");
    const auto accounts = Populate();  // neither its hive nor ".DEFAULT"
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(Text(accounts[0].ProfilePath), Text(CurrentProfile()));
}

// The system's own lists: the current user comes first, with its name, and
// no profile folder is listed twice.
TEST(UserAccountsSystemTest, ListsTheCurrentUserOnceAndFirst) {
    const auto list = kwz::TKWZUserAccounts::Populate();
    ASSERT_GE(list->Count(), 1u);
    wchar_t name[257] = {};
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(Text(list->Items(0).Name), Text(name));
    EXPECT_EQ(Text(list->Items(0).ProfilePath), Text(CurrentProfile()));
    std::set<std::wstring> profiles;
    for (const auto& account : *list) {
        EXPECT_TRUE(kwz::DirectoryExists(account.ProfilePath)) << Text(account.ProfilePath);
        EXPECT_TRUE(profiles.insert(kwz::UpperCase(account.ProfilePath)).second) << Text(account.ProfilePath);
        EXPECT_FALSE(account.AppDataPath.empty());
    }
}

}  // namespace
