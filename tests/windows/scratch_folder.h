// A fresh folder under the temporary folder for one test, removed with
// everything in it at the end.
#pragma once

#include <windows.h>

#include <string>

#include "core/file_deletion.h"
#include "lib/win/shell_folders.h"

class TScratchFolder {
public:
    TScratchFolder() {
        static unsigned counter = 0;
        path_ = kwz::GetTempFolder() + L"yavo-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TScratchFolder() { DeleteFolderTree(path_); }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    // The folder, with a trailing backslash.
    const std::wstring& Path() const { return path_; }

    // Creates a file (and its folders) below the folder; returns its full path.
    std::wstring File(const std::wstring& relative, const std::string& content = "x") const {
        const std::wstring full = path_ + relative;
        for (size_t pos = full.find(L'\\', path_.size()); pos != std::wstring::npos; pos = full.find(L'\\', pos + 1))
            CreateDirectoryW(full.substr(0, pos).c_str(), nullptr);
        HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
            CloseHandle(file);
        }
        return full;
    }

private:
    std::wstring path_;
};
