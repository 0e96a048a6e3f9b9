// User profiles of an installation: where each user's settings live for the
// installed version and for the version being installed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/win/user_accounts.h"

struct TInstallerProfileInfo {
    std::wstring Name;     // the account name, or "SingleUser" for a portable installation
    std::wstring NewPath;  // profile folder of the version being installed, trailing backslash
    std::wstring OldPath;  // profile folder of the installed version, trailing backslash
};

class TInstallerProfileInfoList {
public:
    void Add(const std::wstring& name, const std::wstring& newPath, const std::wstring& oldPath);
    size_t Count() const { return items_.size(); }
    const TInstallerProfileInfo& Items(size_t index) const { return *items_.at(index); }

private:
    // Pointers stay valid while the list grows: update tasks keep references.
    std::vector<std::unique_ptr<TInstallerProfileInfo>> items_;
};

class TInstallerProfileHelper {
public:
    // No account: DestPath + "Profile\". An account: its application-data
    // folder + the product name (version id 4000 or later) or "YAVO3" + "\".
    static std::wstring GetProfilePath(const kwz::TKWZUserAccountInfo* account, int32_t versionId);
    static std::wstring GetNewProfilePath(const kwz::TKWZUserAccountInfo* account);
    static std::wstring GetOldProfilePath(const kwz::TKWZUserAccountInfo* account);
};
