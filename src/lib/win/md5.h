// MD5 digests through the system's CryptoAPI.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/streams.h"

namespace kwz {

using TMD5Digest = std::array<uint8_t, 16>;

// An MD5 computation. The constructor raises EOSError when the system's
// cryptographic provider or hash cannot be had.
class TMD5 {
public:
    TMD5();
    ~TMD5();
    TMD5(const TMD5&) = delete;
    TMD5& operator=(const TMD5&) = delete;

    void Update(const void* data, size_t size);
    // The digest of everything given so far; call once.
    TMD5Digest Final();

private:
    uintptr_t provider_ = 0;
    uintptr_t hash_ = 0;
};

// The digest of a stream from its current position to its end; raises
// EReadError when the stream stops delivering before its end.
TMD5Digest MD5OfStream(TStream& stream);
// The digest of a file, opened for reading while others may read, write and
// delete it. Raises EFOpenError when it cannot be opened, EReadError when it
// cannot be read.
TMD5Digest MD5OfFile(const std::wstring& path);
// Lower-case hexadecimal text of a digest.
std::wstring MD5ToHex(const TMD5Digest& digest);

}  // namespace kwz
