#include "lib/win/protected_folders.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "lib/strings.h"
#include "lib/win/com.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_path.h"
#include "lib/win/shell_folders.h"
#include "lib/library_texts.h"

namespace kwz {

namespace {

// The known folder manager's class, named here so that nothing beyond the
// system DLLs is needed: COM finds it when asked.
constexpr CLSID kClsidKnownFolderManager = {0x4df0c730, 0xdf9d, 0x4ae3, {0x91, 0x53, 0xaa, 0x6b, 0x82, 0xe9, 0x79, 0x5a}};

struct TSpecialFolder {
    int Csidl;
    const wchar_t* Name;
};

// Folders that exist on every Windows since XP, by their CSIDL numbers; the
// known folder manager adds the rest where it exists (Vista and later).
constexpr TSpecialFolder kSpecialFolders[] = {
    {CSIDL_WINDOWS, L"Windows"},
    {CSIDL_SYSTEM, L"System"},
    {CSIDL_SYSTEMX86, L"System (x86)"},
    {CSIDL_FONTS, L"Fonts"},
    {CSIDL_RESOURCES, L"Resources"},
    {CSIDL_PROGRAM_FILES, L"Program Files"},
    {CSIDL_PROGRAM_FILESX86, L"Program Files (x86)"},
    {CSIDL_PROGRAM_FILES_COMMON, L"Common Files"},
    {CSIDL_PROGRAM_FILES_COMMONX86, L"Common Files (x86)"},
    {CSIDL_PROFILE, L"user profile"},
    {CSIDL_DESKTOPDIRECTORY, L"Desktop"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, L"Public Desktop"},
    {CSIDL_PERSONAL, L"Documents"},
    {CSIDL_COMMON_DOCUMENTS, L"Public Documents"},
    {CSIDL_MYMUSIC, L"Music"},
    {CSIDL_COMMON_MUSIC, L"Public Music"},
    {CSIDL_MYPICTURES, L"Pictures"},
    {CSIDL_COMMON_PICTURES, L"Public Pictures"},
    {CSIDL_MYVIDEO, L"Videos"},
    {CSIDL_COMMON_VIDEO, L"Public Videos"},
    {CSIDL_FAVORITES, L"Favorites"},
    {CSIDL_APPDATA, L"AppData"},
    {CSIDL_LOCAL_APPDATA, L"Local AppData"},
    {CSIDL_COMMON_APPDATA, L"ProgramData"},
    {CSIDL_STARTMENU, L"Start Menu"},
    {CSIDL_PROGRAMS, L"Programs"},
    {CSIDL_STARTUP, L"Startup"},
    {CSIDL_COMMON_STARTMENU, L"Common Start Menu"},
    {CSIDL_COMMON_PROGRAMS, L"Common Programs"},
    {CSIDL_COMMON_STARTUP, L"Common Startup"},
    {CSIDL_TEMPLATES, L"Templates"},
    {CSIDL_COMMON_TEMPLATES, L"Common Templates"},
    {CSIDL_SENDTO, L"SendTo"},
    {CSIDL_RECENT, L"Recent"},
    {CSIDL_NETHOOD, L"Network Shortcuts"},
    {CSIDL_PRINTHOOD, L"Printer Shortcuts"},
    {CSIDL_COOKIES, L"Cookies"},
    {CSIDL_HISTORY, L"History"},
    {CSIDL_INTERNET_CACHE, L"Temporary Internet Files"},
    {CSIDL_ADMINTOOLS, L"Administrative Tools"},
    {CSIDL_COMMON_ADMINTOOLS, L"Common Administrative Tools"},
    {CSIDL_CDBURN_AREA, L"CD Burning"},
};

struct TProtectedFolder {
    std::wstring Path;  // canonical, without trailing backslash
    std::wstring Name;
};

// Canonical form without the trailing backslash, for comparing; empty when
// the text names no folder.
std::wstring ComparableFolder(const std::wstring& path) {
    TFolderPath canonical = CanonicalFolderPath(path);
    return ExcludeTrailingBackslash(canonical.Path);
}

void Add(std::vector<TProtectedFolder>& folders, const std::wstring& path, std::wstring name) {
    std::wstring comparable = ComparableFolder(path);
    if (!comparable.empty()) folders.push_back({std::move(comparable), std::move(name)});
}

void AddCsidlFolders(std::vector<TProtectedFolder>& folders) {
    for (const auto& folder : kSpecialFolders) {
        const std::wstring path = GetSpecialFolder(folder.Csidl);
        if (!path.empty()) Add(folders, path, folder.Name);
    }
}

std::wstring KnownFolderName(IKnownFolder* folder) {
    KNOWNFOLDER_DEFINITION definition{};
    if (FAILED(folder->GetFolderDefinition(&definition))) return L"?";
    std::wstring name = definition.pszName ? definition.pszName : L"?";
    FreeKnownFolderDefinitionFields(&definition);
    return name;
}

// Every known folder that has a path, whether it exists yet or not.
void AddKnownFolders(std::vector<TProtectedFolder>& folders) {
    TComScope com;
    TComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(kClsidKnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IKnownFolderManager),
                                reinterpret_cast<void**>(manager.Out()))))
        return;
    TCoTaskMem<KNOWNFOLDERID> ids;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(ids.Out(), &count))) return;
    for (UINT i = 0; i < count; ++i) {
        TComPtr<IKnownFolder> folder;
        if (FAILED(manager->GetFolder(ids.Get()[i], folder.Out()))) continue;
        TCoTaskMem<wchar_t> path;
        if (FAILED(folder->GetPath(KF_FLAG_DONT_VERIFY, path.Out())) || !path.Get() || !path.Get()[0]) continue;
        Add(folders, path.Get(), KnownFolderName(folder.Get()));
    }
}

// Asked of the shell once: the folders do not move while setup runs.
const std::vector<TProtectedFolder>& SpecialFolders() {
    static const std::vector<TProtectedFolder> folders = [] {
        std::vector<TProtectedFolder> list;
        AddCsidlFolders(list);
        AddKnownFolders(list);
        return list;
    }();
    return folders;
}

bool IsDriveRoot(const std::wstring& folder) { return folder.size() == 2 && folder[1] == L':'; }

// "\\server" or "\\server\share", nothing below.
bool IsShareRoot(const std::wstring& folder) {
    if (!folder.starts_with(L"\\\\")) return false;
    const size_t server = folder.find(L'\\', 2);
    return server == std::wstring::npos || folder.find(L'\\', server + 1) == std::wstring::npos;
}

}  // namespace

std::wstring ProtectedFolderReason(const std::wstring& folder) {
    const std::wstring target = ComparableFolder(folder);
    if (target.empty()) return std::wstring();
    if (IsDriveRoot(target)) return LocalText(texts::kDriveRoot);
    if (IsShareRoot(target)) return LocalText(texts::kShareRoot);
    for (const auto& special : SpecialFolders())
        if (SameText(special.Path, target)) return LocalText(texts::kSpecialFolder, {special.Name});
    for (const auto& special : SpecialFolders())
        if (StartsText(target + L"\\", special.Path)) return LocalText(texts::kHoldsSpecialFolder, {special.Name});
    return std::wstring();
}

bool IsProtectedFolder(const std::wstring& folder) { return !ProtectedFolderReason(folder).empty(); }

}  // namespace kwz
