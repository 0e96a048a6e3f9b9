#include "lib/ui/folder_browser.h"

#include <shlobj.h>

#include "lib/win/com.h"

namespace kwz {

namespace {

void SetItemText(HWND dialog, int id, const std::wstring& text) {
    if (text.empty()) return;
    if (HWND item = GetDlgItem(dialog, id)) SetWindowTextW(item, text.c_str());
}

// The caption is the prompt without the colon that introduces the tree.
std::wstring CaptionOf(const std::wstring& prompt) {
    std::wstring caption = prompt;
    while (!caption.empty() && (caption.back() == L':' || caption.back() == L' ')) caption.pop_back();
    return caption;
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message != BFFM_INITIALIZED) return 0;
    const auto& params = *reinterpret_cast<const TKWZFolderBrowserParams*>(data);
    if (!params.Prompt.empty()) SetWindowTextW(dialog, CaptionOf(params.Prompt).c_str());
    SetItemText(dialog, IDOK, params.Ok);
    SetItemText(dialog, IDCANCEL, params.Cancel);
    SetItemText(dialog, kFolderBrowserNewFolderId, params.NewFolder);
    // A folder that does not exist (yet) leaves the tree at its start.
    if (!params.InitialFolder.empty())
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(params.InitialFolder.c_str()));
    return 0;
}

// The nearest existing folder at or above the path, so that the tree opens
// where the user was heading.
std::wstring ExistingFolderOf(std::wstring path) {
    while (!path.empty()) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
        while (!path.empty() && path.back() == L'\\') path.pop_back();
        const size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos) return std::wstring();
        path.resize(slash + 1);
    }
    return path;
}

}  // namespace

std::optional<std::wstring> BrowseForFolder(const TKWZFolderBrowserParams& params) {
    // The new-style dialog needs COM in this thread's apartment.
    TComScope com;
    TKWZFolderBrowserParams effective = params;
    effective.InitialFolder = ExistingFolderOf(params.InitialFolder);
    BROWSEINFOW info{};
    info.hwndOwner = params.Owner;
    info.lpszTitle = params.Prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&effective);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::nullopt;
    TCoTaskMem<ITEMIDLIST_ABSOLUTE> owned;
    *owned.Out() = chosen;
    wchar_t path[MAX_PATH] = {};
    // A choice outside the file system (which the flags do not offer) counts
    // as a cancel.
    if (!SHGetPathFromIDListW(chosen, path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace kwz
