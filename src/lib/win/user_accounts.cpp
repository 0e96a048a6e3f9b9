/*
 * Builds the list of accounts that have a profile. The current user's name and shell folders come
 * first, straight from the system. Then each subkey of the local machine's profile list gives a
 * profile folder, and its application-data folder is read from that account's shell folders in the
 * users hive. The list's Add drops a record whose profile folder is already listed, so the current
 * user's entry wins when the profile list names it again. A subkey that fails any step is skipped
 * and the rest are still read.
 */
#include "lib/win/user_accounts.h"

#include <windows.h>

#include <algorithm>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"

namespace kwz {

namespace {

constexpr wchar_t kProfileListKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\\";
constexpr int kCsidlAppData = 0x001A;
constexpr int kCsidlProfile = 0x0028;

std::wstring CurrentUserName() {
    // The buffer holds 256 characters and the terminator; a longer name makes GetUserNameW fail,
    // and the empty name keeps the current user out of the list.
    wchar_t name[256 + 1] = {};
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!GetUserNameW(name, &size)) return std::wstring();
    return name;
}

std::wstring ExpandEnvironment(const std::wstring& text) {
    // The first call, with no buffer, returns the size needed including the terminator; the second
    // fills that many characters, and resize drops the terminator.
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return std::wstring();
    std::wstring expanded(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed);
    if (written == 0 || written > needed) return std::wstring();
    expanded.resize(written - 1);
    return expanded;
}

// Every occurrence of pattern in text, found ignoring case, replaced.
std::wstring ReplaceIgnoringCase(const std::wstring& text, const std::wstring& pattern,
                                 const std::wstring& replacement) {
    // The matches are found in upper-cased copies, but their offsets are used to copy from the
    // original text, so UpperCase must keep the length. Example: "%userprofile%\AppData" with the
    // 13-character pattern gives a match at 0; the replacement is appended, from becomes 13, and
    // "\AppData" follows.
    const std::wstring upperText = UpperCase(text);
    const std::wstring upperPattern = UpperCase(pattern);
    std::wstring result;
    size_t from = 0;
    for (size_t at = upperText.find(upperPattern); at != std::wstring::npos;
         at = upperText.find(upperPattern, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result.append(text, from, std::wstring::npos);
    return result;
}

bool HasBakExtension(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && SameText(name.substr(dot), L".bak");
}

// The roaming application-data folder of the account of the profile list's
// subkey sid: its own shell folders when its hive is loaded, else those of
// the default user.
std::wstring AccountAppData(const TRegistryKey& users, const std::wstring& sid, const std::wstring& profile) {
    TRegistryKey folders = users.OpenKey(sid + L"\\" + kShellFoldersKey, KEY_READ);
    if (!folders) folders = users.OpenKey(std::wstring(L".DEFAULT\\") + kShellFoldersKey, KEY_READ);
    std::wstring appData;
    if (!folders || !folders.ReadString(L"AppData", appData)) return std::wstring();
    // A %USERPROFILE% in the value is replaced by this account's profile instead of being expanded
    // for the running user. For example, "%USERPROFILE%\AppData\Roaming" with profile "D:\Users\b"
    // gives "D:\Users\b\AppData\Roaming". Other variables in the value stay as written.
    return ReplaceIgnoringCase(appData, L"%USERPROFILE%", ExcludeTrailingBackslash(profile));
}

// The account of one subkey of the profile list; false when a step fails.
bool ReadListedAccount(const TRegistryKey& profileList, const TRegistryKey& users, const std::wstring& sid,
                       TKWZUserAccountInfo& account) {
    if (HasBakExtension(sid)) return false;
    const TRegistryKey entry = profileList.OpenKey(sid, KEY_READ);
    std::wstring imagePath;
    if (!entry || !entry.ReadString(L"ProfileImagePath", imagePath)) return false;
    // Variables in ProfileImagePath are expanded with this process's environment, and the trailing
    // backslash is cut so that the folder check and ExtractFileName see the bare folder.
    const std::wstring profile = ExcludeTrailingBackslash(ExpandEnvironment(imagePath));
    if (profile.empty() || !DirectoryExists(profile)) return false;
    const std::wstring appData = AccountAppData(users, sid, profile);
    if (appData.empty()) return false;
    // The name is the last part of the profile folder, for example "b" for "D:\Users\b".
    account.Name = ExtractFileName(profile);
    account.ProfilePath = IncludeTrailingBackslash(profile);
    account.AppDataPath = IncludeTrailingBackslash(appData);
    return !account.Name.empty();
}

}  // namespace

// Profile folders are compared ignoring case: the system's profile list and
// the shell may spell one folder differently ("C:\Users" and "C:\users"),
// and one account must never be backed up or migrated twice.
void TKWZUserAccountInfoList::Add(TKWZUserAccountInfo info) {
    const bool listed = std::any_of(items_.begin(), items_.end(), [&](const TKWZUserAccountInfo& item) {
        return SameText(item.ProfilePath, info.ProfilePath);
    });
    if (!listed) items_.push_back(std::move(info));
}

std::unique_ptr<TKWZUserAccountInfoList> TKWZUserAccounts::Populate() {
    const TRegistryKey profileList = TRegistryKey::Open(HKEY_LOCAL_MACHINE, kProfileListKey, KEY_READ);
    const TRegistryKey users = TRegistryKey::Open(HKEY_USERS, L"", KEY_READ);
    return Populate(profileList, users);
}

std::unique_ptr<TKWZUserAccountInfoList> TKWZUserAccounts::Populate(const TRegistryKey& profileList,
                                                                    const TRegistryKey& users) {
    auto list = std::make_unique<TKWZUserAccountInfoList>();
    TKWZUserAccountInfo current;
    current.Name = CurrentUserName();
    current.ProfilePath = GetSpecialFolder(kCsidlProfile);
    current.AppDataPath = GetSpecialFolder(kCsidlAppData);
    if (!current.Name.empty() && !current.ProfilePath.empty() && !current.AppDataPath.empty())
        list->Add(std::move(current));
    // When the profile list could not be opened, only the current user is returned.
    if (!profileList) return list;
    for (const std::wstring& sid : profileList.SubKeyNames()) {
        TKWZUserAccountInfo account;
        if (ReadListedAccount(profileList, users, sid, account)) list->Add(std::move(account));
    }
    return list;
}

}  // namespace kwz
