#include "lib/win/protected_folders.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shlwapi.h>

#include <chrono>
#include <future>
#include <mutex>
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
    std::wstring Name;  // empty for a known folder: asked for when it matters
    KNOWNFOLDERID Id{};
    int Csidl = -1;     // for a folder of the CSIDL table
};

// Whether path is already in the form ComparableFolder gives: a full path of
// a drive or a share whose names hold nothing that the canonical form would
// change ("." and "..", a forward slash, a short name's "~", trailing dots or
// spaces). The shell hands out folders in this form, so they need no call to
// the file system; anything else is made canonical.
bool IsPlainFullPath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                       ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    const bool share = path.starts_with(L"\\\\") && path.size() > 2 && path[2] != L'?' && path[2] != L'.';
    if (!drive && !share) return false;
    if (path.find_first_of(L"/~") != std::wstring::npos) return false;
    size_t start = drive ? 3 : 2;
    while (start < path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring_view name(path.data() + start, end - start);
        if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
        start = end + 1;
    }
    return true;
}

// Canonical form without the trailing backslash, for comparing; empty when
// the text names no folder.
std::wstring ComparableFolder(const std::wstring& path) {
    TFolderPath canonical = CanonicalFolderPath(path);
    return ExcludeTrailingBackslash(canonical.Path);
}

// A folder the shell named, in the same form.
std::wstring ComparableShellFolder(const std::wstring& path) {
    return IsPlainFullPath(path) ? ExcludeTrailingBackslash(path) : ComparableFolder(path);
}

void Add(std::vector<TProtectedFolder>& folders, const std::wstring& path, std::wstring name,
         const KNOWNFOLDERID& id = KNOWNFOLDERID{}, int csidl = -1) {
    std::wstring comparable = ComparableShellFolder(path);
    if (!comparable.empty()) folders.push_back({std::move(comparable), std::move(name), id, csidl});
}

void AddCsidlFolders(std::vector<TProtectedFolder>& folders) {
    for (const auto& folder : kSpecialFolders) {
        const std::wstring path = GetSpecialFolder(folder.Csidl);
        if (!path.empty()) Add(folders, path, folder.Name, KNOWNFOLDERID{}, folder.Csidl);
    }
}

bool CreateKnownFolderManager(TComPtr<IKnownFolderManager>& manager) {
    return SUCCEEDED(CoCreateInstance(kClsidKnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IKnownFolderManager), reinterpret_cast<void**>(manager.Out())));
}

// The names of a known folder: the one Windows shows, in the system's
// language ("Musik" on a German system; empty where the definition has
// none), and the canonical one ("Music"). False when the folder is unknown.
bool KnownFolderNames(IKnownFolderManager& manager, const KNOWNFOLDERID& id, std::wstring& localized,
                      std::wstring& canonical) {
    TComPtr<IKnownFolder> folder;
    KNOWNFOLDER_DEFINITION definition{};
    if (FAILED(manager.GetFolder(id, folder.Out())) || FAILED(folder->GetFolderDefinition(&definition))) return false;
    canonical = definition.pszName ? definition.pszName : L"";
    wchar_t text[MAX_PATH] = {};
    localized.clear();
    if (definition.pszLocalizedName && definition.pszLocalizedName[0] &&
        SUCCEEDED(SHLoadIndirectString(definition.pszLocalizedName, text, MAX_PATH, nullptr)))
        localized = text;
    FreeKnownFolderDefinitionFields(&definition);
    return true;
}

// The name of a known folder as Windows shows it, else its canonical name;
// "?" when it has neither.
std::wstring KnownFolderName(const KNOWNFOLDERID& id) {
    TComScope com;
    TComPtr<IKnownFolderManager> manager;
    std::wstring localized, canonical;
    if (!CreateKnownFolderManager(manager) || !KnownFolderNames(*manager.Get(), id, localized, canonical)) return L"?";
    if (!localized.empty()) return localized;
    return canonical.empty() ? L"?" : canonical;
}

// The name Windows shows for a folder of the CSIDL table, in the system's
// language; the table's name where the system gives none (the canonical
// names, such as "ProgramFilesX86", read worse than the table's).
std::wstring CsidlFolderName(int csidl, const std::wstring& tableName) {
    TComScope com;
    TComPtr<IKnownFolderManager> manager;
    KNOWNFOLDERID id{};
    std::wstring localized, canonical;
    if (!CreateKnownFolderManager(manager) || FAILED(manager->FolderIdFromCsidl(csidl, &id)) ||
        !KnownFolderNames(*manager.Get(), id, localized, canonical) || localized.empty())
        return tableName;
    return localized;
}

// Every known folder that has a path, whether it exists yet or not.
void AddKnownFolders(std::vector<TProtectedFolder>& folders) {
    TComScope com;
    TComPtr<IKnownFolderManager> manager;
    if (!CreateKnownFolderManager(manager)) return;
    TCoTaskMem<KNOWNFOLDERID> ids;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(ids.Out(), &count))) return;
    for (UINT i = 0; i < count; ++i) {
        TComPtr<IKnownFolder> folder;
        if (FAILED(manager->GetFolder(ids.Get()[i], folder.Out()))) continue;
        TCoTaskMem<wchar_t> path;
        if (FAILED(folder->GetPath(KF_FLAG_DONT_VERIFY, path.Out())) || !path.Get() || !path.Get()[0]) continue;
        Add(folders, path.Get(), std::wstring(), ids.Get()[i]);
    }
}

std::vector<TProtectedFolder> ListSpecialFolders() {
    std::vector<TProtectedFolder> list;
    AddCsidlFolders(list);
    AddKnownFolders(list);
    return list;
}

// The shell is asked once, on a thread of its own (asking takes from a tenth
// to over half a second), and every question waits for its answer: the
// folders do not move while setup runs. A thread that cannot be made leaves
// the asking to the first question.
class TSpecialFolderList {
public:
    void Start() {
        const std::lock_guard<std::mutex> lock(lock_);
        if (!list_.valid()) list_ = std::async(std::launch::async | std::launch::deferred, ListSpecialFolders).share();
    }

    void Finish() {
        std::shared_future<std::vector<TProtectedFolder>> list;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            list = list_;
        }
        // A listing left to the first question (no thread could be made)
        // is not made now only to be thrown away.
        if (list.valid() && list.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) list.wait();
    }

    const std::vector<TProtectedFolder>& Get() {
        Start();
        std::shared_future<std::vector<TProtectedFolder>> list;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            list = list_;
        }
        return list.get();
    }

private:
    std::mutex lock_;
    std::shared_future<std::vector<TProtectedFolder>> list_;
};

TSpecialFolderList& SpecialFolderList() {
    static TSpecialFolderList list;
    return list;
}

std::wstring NameOf(const TProtectedFolder& folder) {
    if (folder.Name.empty()) return KnownFolderName(folder.Id);
    return folder.Csidl >= 0 ? CsidlFolderName(folder.Csidl, folder.Name) : folder.Name;
}

bool IsDriveRoot(const std::wstring& folder) { return folder.size() == 2 && folder[1] == L':'; }

// "\\server" or "\\server\share", nothing below.
bool IsShareRoot(const std::wstring& folder) {
    if (!folder.starts_with(L"\\\\")) return false;
    const size_t server = folder.find(L'\\', 2);
    return server == std::wstring::npos || folder.find(L'\\', server + 1) == std::wstring::npos;
}

// The special folder that target (comparable) is, or else the first one it
// holds (holds set); null for none.
const TProtectedFolder* MatchingSpecialFolder(const std::wstring& target, bool& holds) {
    const auto& specials = SpecialFolderList().Get();
    holds = false;
    for (const auto& special : specials)
        if (SameText(special.Path, target)) return &special;
    holds = true;
    for (const auto& special : specials)
        if (StartsText(target + L"\\", special.Path)) return &special;
    return nullptr;
}

}  // namespace

std::wstring ProtectedFolderReason(const std::wstring& folder) {
    const std::wstring target = ComparableFolder(folder);
    if (target.empty()) return std::wstring();
    if (IsDriveRoot(target)) return LocalText(texts::kDriveRoot);
    if (IsShareRoot(target)) return LocalText(texts::kShareRoot);
    bool holds = false;
    const TProtectedFolder* special = MatchingSpecialFolder(target, holds);
    if (special == nullptr) return std::wstring();
    return LocalText(holds ? texts::kHoldsSpecialFolder : texts::kSpecialFolder, {NameOf(*special)});
}

bool IsProtectedFolder(const std::wstring& folder) {
    const std::wstring target = ComparableFolder(folder);
    if (target.empty()) return false;
    bool holds = false;
    return IsDriveRoot(target) || IsShareRoot(target) || MatchingSpecialFolder(target, holds) != nullptr;
}

void StartListingSpecialFolders() { SpecialFolderList().Start(); }

void FinishListingSpecialFolders() { SpecialFolderList().Finish(); }

}  // namespace kwz
