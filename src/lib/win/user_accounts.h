// The user accounts of the machine that have a profile: the current user
// first, then every profile that the system lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/win/registry.h"

namespace kwz {

struct TKWZUserAccountInfo {
    std::wstring Name;         // the account name
    std::wstring AppDataPath;  // the roaming application-data folder, trailing backslash
    std::wstring ProfilePath;  // the profile folder, trailing backslash
};

// Owning list; a record whose profile folder equals that of a listed one is
// discarded instead of added.
class TKWZUserAccountInfoList {
public:
    void Add(TKWZUserAccountInfo info);
    size_t Count() const { return items_.size(); }
    const TKWZUserAccountInfo& Items(size_t index) const { return items_.at(index); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TKWZUserAccountInfo> items_;
};

class TKWZUserAccounts {
public:
    // The current user, then the system's profile list (local machine) with
    // the users' shell folders (users hive).
    static std::unique_ptr<TKWZUserAccountInfoList> Populate();
    // The same with the profile list key and the users hive given: profileList
    // holds one subkey per account with "ProfileImagePath"; users holds a
    // subkey per account and ".DEFAULT", each with the shell folders below.
    static std::unique_ptr<TKWZUserAccountInfoList> Populate(const TRegistryKey& profileList,
                                                             const TRegistryKey& users);
};

}  // namespace kwz
