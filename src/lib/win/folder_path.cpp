#include "lib/win/folder_path.h"

#include <windows.h>

#include <vector>

#include "lib/folder_names.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/library_texts.h"

namespace kwz {

namespace {

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Length of the part that is not made of names: "C:" or the "\\" of a share.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return 2;
    if (path.starts_with(L"\\\\")) return 2;
    return 0;
}

std::vector<std::wstring> SplitNames(const std::wstring& path, size_t from) {
    std::vector<std::wstring> names;
    size_t start = from;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The first name of path that no folder can have; "." and ".." pass.
std::wstring NamesProblem(const std::wstring& path) {
    for (const auto& raw : SplitNames(path, RootLength(path))) {
        if (raw == L"." || raw == L"..") continue;
        const std::wstring name = TrimFolderName(raw);
        if (name.empty()) return LocalText(texts::kDotsOnly, {raw});
        std::wstring problem = FolderNameProblem(name);
        if (!problem.empty()) return problem;
    }
    return std::wstring();
}

bool FullPathName(const std::wstring& path, std::wstring& full) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::vector<wchar_t> buffer(n + 1);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return false;
    full.assign(buffer.data(), n);
    return true;
}

// The names of a full path trimmed as Windows stores them, joined again.
std::wstring TrimNames(const std::wstring& full) {
    const size_t root = RootLength(full);
    std::wstring result = full.substr(0, root);
    for (const auto& name : SplitNames(full, root)) {
        const std::wstring trimmed = TrimFolderName(name);
        if (trimmed.empty()) continue;
        if (!result.empty() && result.back() != L'\\') result += L'\\';
        result += trimmed;
    }
    return result;
}

// Short (8.3) names replaced by long ones in the longest part that exists.
std::wstring LongNamesOfExistingPart(const std::wstring& path) {
    std::wstring head = ExcludeTrailingBackslash(path);
    std::wstring tail;
    while (!head.empty()) {
        DWORD n = GetLongPathNameW(head.c_str(), nullptr, 0);
        if (n != 0) {
            std::vector<wchar_t> buffer(n + 1);
            n = GetLongPathNameW(head.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
            if (n != 0 && n < buffer.size()) return std::wstring(buffer.data(), n) + tail;
        }
        const size_t cut = head.find_last_of(L'\\');
        if (cut == std::wstring::npos || cut <= RootLength(head)) break;
        tail = head.substr(cut) + tail;
        head.resize(cut);
    }
    return path;
}

TFolderPath Problem(std::wstring text) { return TFolderPath{std::wstring(), std::move(text)}; }

}  // namespace

TFolderPath CanonicalFolderPath(const std::wstring& path) {
    std::wstring p = TrimControl(path);
    if (p.empty()) return Problem(LocalText(texts::kNoFolderGiven));
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    if (p.starts_with(L"\\\\?\\") || p.starts_with(L"\\\\.\\")) return Problem(LocalText(texts::kDevicePath));
    if (p.size() >= 2 && p[1] == L':') {
        if (!IsDriveLetter(p[0])) return Problem(LocalText(texts::kNotADrive, {p.substr(0, 2)}));
        // "C:name" means the folder from the root of C:, as everywhere else
        // in the program, never the drive's current folder of this process.
        if (p.size() == 2 || p[2] != L'\\') p.insert(2, 1, L'\\');
    }
    std::wstring problem = NamesProblem(p);
    if (!problem.empty()) return Problem(problem);

    std::wstring full;
    if (!FullPathName(p, full)) return Problem(LocalText(texts::kNoFullPath));
    full = LongNamesOfExistingPart(TrimNames(full));
    if (full.size() > kMaxFolderPathLength + (full.ends_with(L'\\') ? 1 : 0))
        return Problem(LocalText(texts::kPathTooLong, {IntToStr(kMaxFolderPathLength)}));
    return TFolderPath{IncludeTrailingBackslash(full), std::wstring()};
}

}  // namespace kwz
