/*
 * Collects user profiles and works out where each keeps its settings; the new and old paths both
 * go through GetProfilePath, with the version being installed or the installed one.
 */
#include "product/profiles.h"

#include "core/installer.h"
#include "core/product_info.h"

void TInstallerProfileInfoList::Add(const std::wstring& name, const std::wstring& newPath, const std::wstring& oldPath) {
    auto info = std::make_unique<TInstallerProfileInfo>();
    info->Name = name;
    info->NewPath = newPath;
    info->OldPath = oldPath;
    items_.push_back(std::move(info));
}

std::wstring TInstallerProfileHelper::GetProfilePath(const kwz::TKWZUserAccountInfo* account, int32_t versionId) {
    // Without an account the profile lies inside the installation folder, whatever the version.
    if (!account) return CurrentInstaller->DestPath() + L"Profile\\";
    // Version 4 moved the settings from "YAVO3" to a folder named after the product.
    const std::wstring folder = versionId >= 4000 ? CurrentInstaller->ProductInfo().GetName() : L"YAVO3";
    return account->AppDataPath + folder + L"\\";
}

std::wstring TInstallerProfileHelper::GetNewProfilePath(const kwz::TKWZUserAccountInfo* account) {
    return GetProfilePath(account, CurrentInstaller->ProductInfo().GetVersionId());
}

std::wstring TInstallerProfileHelper::GetOldProfilePath(const kwz::TKWZUserAccountInfo* account) {
    // An installed 3500 gives AppData + "YAVO3\", while a new 5109 gives AppData + product name +
    // "\".
    return GetProfilePath(account, CurrentInstaller->ProductInfo().GetInstalledVersion());
}
