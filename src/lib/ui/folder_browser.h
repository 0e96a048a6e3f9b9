// The shell's folder browser as a modal dialog: opens at a folder, names its
// prompt and buttons in the caller's language, and returns the chosen folder
// (without a trailing backslash, as the shell gives it) or nothing when the
// user cancels.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kwz {

struct TKWZFolderBrowserParams {
    HWND Owner = nullptr;
    std::wstring InitialFolder;
    std::wstring Prompt;     // above the folder tree, and the window's caption
    std::wstring NewFolder;  // the button that makes a folder
    std::wstring Ok;
    std::wstring Cancel;
};

// Control ids of the shell's dialog that take the caller's captions.
constexpr int kFolderBrowserNewFolderId = 0x3746;

std::optional<std::wstring> BrowseForFolder(const TKWZFolderBrowserParams& params);

}  // namespace kwz
