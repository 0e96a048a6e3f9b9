/*
 * Decides whether an in-process COM library may be loaded into this elevated process, and
 * unregisters one. LoadProblem refuses a path that is not strictly inside the installation folder,
 * that passes a link on the way down, or that non-administrators can change at any level from the
 * file up to that folder. Unregister loads the library inside a TLoadScope, then calls its export.
 * The two methods share no state; WritableByUsers is the only hook tests replace.
 */
#include "core/active_x.h"

#include <windows.h>

#include <vector>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_security.h"
#include "lib/win/handles.h"
#include "lib/win/reparse_points.h"

namespace {

// The first call returns the size needed, terminator included. The result is empty when either
// call fails, or when the folder grew between the calls (n >= buffer size).
std::wstring CurrentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::wstring();
    std::vector<wchar_t> buffer(n + 1);
    n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return n == 0 || n >= buffer.size() ? std::wstring() : std::wstring(buffer.data(), n);
}

// The library's folder as current folder and no critical-error boxes, for
// the lifetime of the object.
class TLoadScope {
public:
    // Members initialize in declaration order, so the old folder is read before the error mode
    // changes. An empty folder leaves the current folder as it is.
    explicit TLoadScope(const std::wstring& folder)
        : oldFolder_(CurrentFolder()), oldMode_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {
        if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    }
    ~TLoadScope() {
        if (!oldFolder_.empty()) SetCurrentDirectoryW(oldFolder_.c_str());
        SetErrorMode(oldMode_);
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

private:
    std::wstring oldFolder_;
    UINT oldMode_;
};

// The process restricts the DLL search to the system folder; the library's
// own dependencies are found beside it through its full path. Systems
// without the LOAD_LIBRARY_SEARCH flags reject them: use the altered search
// path there.
HMODULE LoadServer(const std::wstring& path) {
    // On rejection, the library's folder is still searched through its full path.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

std::function<bool(const std::wstring&)> TInstallerActiveX::WritableByUsers = kwz::IsFolderWritableByUsers;

std::wstring TInstallerActiveX::LoadProblem(const std::wstring& fileName, const std::wstring& folder) {
    const std::wstring path = kwz::ExpandFileName(fileName);
    // The path must be strictly longer than folder: for folder "C:\App\", the path "C:\App\"
    // itself is refused.
    if (folder.empty() || path.size() <= folder.size() || !kwz::StartsText(folder, path))
        return Quoted(path) + L" lies outside the installation folder";
    const std::wstring link = kwz::FindReparsePointBelow(folder, path);
    if (!link.empty()) return Quoted(link) + L" is a link";
    // The file, then each folder above it up to the installation folder.
    std::vector<std::wstring> levels = {path};
    // Trace for path "C:\App\bin\x.dll" and folder "C:\App\" (7 characters): "C:\App\bin" is
    // pushed, then "C:\App" (size 7), where the loop breaks. The levels are the file, "C:\App\bin"
    // and "C:\App".
    for (std::wstring level = kwz::ExtractFilePath(path); level.size() >= folder.size();
         level = kwz::ExtractFilePath(kwz::ExcludeTrailingBackslash(level))) {
        levels.push_back(kwz::ExcludeTrailingBackslash(level));
        if (level.size() == folder.size()) break;
    }
    // A missing hook counts every level as changeable, so nothing passes. The first changeable
    // level is the one named.
    for (const std::wstring& level : levels)
        if (!WritableByUsers || WritableByUsers(level))
            return L"users without administrator rights can change " + Quoted(level);
    return std::wstring();
}

void TInstallerActiveX::Unregister(const std::wstring& fileName) {
    const std::wstring path = kwz::ExpandFileName(fileName);
    kwz::TModuleHandle library;
    {
        // The scope ends at the brace, restoring the folder and error mode before the export runs.
        // The library stays loaded until library is destroyed.
        TLoadScope scope(kwz::ExtractFilePath(path));
        library.Reset(LoadServer(path));
    }
    if (!library) return;
    using TUnregister = HRESULT(WINAPI*)();
    // The cast goes through void* to turn FARPROC into the export's signature.
    auto unregister = reinterpret_cast<TUnregister>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllUnregisterServer")));
    if (unregister) unregister();
}
