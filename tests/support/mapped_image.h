// A program file mapped as an image, as a running program or a loaded
// library is: it cannot be deleted, only moved aside (and deleted at the next
// restart).
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

class TMappedImage {
public:
    explicit TMappedImage(const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        mapping_ = CreateFileMappingW(file, nullptr, PAGE_EXECUTE_READ | SEC_IMAGE, 0, 0, nullptr);
        CloseHandle(file);
        if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    }
    ~TMappedImage() {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
    }
    TMappedImage(const TMappedImage&) = delete;
    TMappedImage& operator=(const TMappedImage&) = delete;
    bool IsMapped() const { return view_ != nullptr; }

private:
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

}  // namespace testing_support
