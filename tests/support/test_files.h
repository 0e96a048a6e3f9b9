// Small file-system helpers of the tests: whole-file reads, folder listings
// and a scoped current folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lib/exceptions.h"
#include "lib/streams.h"

namespace testing_support {

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadAll(const std::wstring& path) {
    try {
        kwz::TFileStream file(path, kwz::FileMode::OpenRead);
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        file.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    } catch (const kwz::Exception&) {
        return "<missing>";
    }
}

// The names in a folder (given with a trailing backslash), in the order the
// system lists them.
inline std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (data.cFileName != std::wstring(L".") && data.cFileName != std::wstring(L".."))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Sets the current folder (which started programs inherit) for its scope.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::wstring& folder) {
        wchar_t buffer[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, buffer);
        previous_ = buffer;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~TCurrentFolder() { SetCurrentDirectoryW(previous_.c_str()); }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    std::wstring previous_;
};

}  // namespace testing_support
