#include "core/installer_resources.h"

#include "lib/win/shell_folders.h"

TInstallerResources::TInstallerResources()
    : programFiles_(kwz::GetSpecialFolder(kwz::CSIDL_ProgramFiles)),
      programFilesX86_(kwz::GetProgramFilesX86Folder()) {}

bool TInstallerResources::ProductPackageContains(const std::wstring&) { return false; }

std::vector<std::wstring> TInstallerResources::ActionNames() { return {}; }

std::wstring TInstallerResources::ExpandPath(const std::wstring& path) { return path; }

void TInstallerResources::InitializeLanguages() {}

std::wstring TInstallerResources::GetSetting(const std::wstring& name) {
    if (name == L"ProductName") return L"YAVO";
    return std::wstring();
}

std::wstring TInstallerResources::GetText(const std::wstring&, const std::wstring& key) { return key; }
