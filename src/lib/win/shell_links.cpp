/*
 * Writes and reads ".lnk" files through the shell's link object. NewShellLink makes the object and
 * its file interface; CreateShellLink then sets the path and saves, and ReadShellLinkTarget loads
 * the file and reads the stored path back. Each public call holds its own COM scope while it runs,
 * and any failed step ends the call with false.
 */
#include "lib/win/shell_links.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <iterator>

#include "lib/win/com.h"
#include "lib/win/run_log.h"

namespace kwz {

namespace {

// A new, empty shell link object and its file interface.
bool NewShellLink(TComPtr<IShellLinkW>& link, TComPtr<IPersistFile>& file) {
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Out()))))
        return false;
    return SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out())));
}

}  // namespace

bool CreateShellLink(const std::wstring& linkFile, const std::wstring& target) {
    const TComScope com;
    TComPtr<IShellLinkW> link;
    TComPtr<IPersistFile> file;
    if (!NewShellLink(link, file)) return false;
    if (FAILED(link->SetPath(target.c_str()))) return false;
    if (FAILED(file->Save(linkFile.c_str(), TRUE))) return false;
    LogLine(L"Written: " + linkFile);
    return true;
}

bool ReadShellLinkTarget(const std::wstring& linkFile, std::wstring& target) {
    // The target is cleared first, so every false return leaves it empty.
    target.clear();
    const TComScope com;
    TComPtr<IShellLinkW> link;
    TComPtr<IPersistFile> file;
    if (!NewShellLink(link, file)) return false;
    if (FAILED(file->Load(linkFile.c_str(), STGM_READ))) return false;
    // The stored path as it is, without resolving a moved target.
    wchar_t path[MAX_PATH * 4] = {};
    if (FAILED(link->GetPath(path, static_cast<int>(std::size(path)), nullptr, SLGP_RAWPATH))) return false;
    target = path;
    return true;
}

}  // namespace kwz
