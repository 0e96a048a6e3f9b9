// MD5 digests through the system's CryptoAPI.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/streams.h"
#include "lib/unique_handle.h"

namespace kwz {

using TMD5Digest = std::array<uint8_t, 16>;

// Release the cryptographic provider (HCRYPTPROV) and hash (HCRYPTHASH) of
// an MD5 computation, kept as integers here so that users of this header do
// not need the CryptoAPI's.
void ReleaseCryptProvider(uintptr_t provider) noexcept;
void DestroyCryptHash(uintptr_t hash) noexcept;

// An MD5 computation. The constructor raises EOSError when the system's
// cryptographic provider or hash cannot be had.
class TMD5 {
public:
    TMD5();

    void Update(const void* data, size_t size);
    // The digest of everything given so far; call once.
    TMD5Digest Final();

private:
    // Declared after its provider, the hash is destroyed before it.
    TUniqueHandle<TValueHandlePolicy<uintptr_t, 0, &ReleaseCryptProvider>> provider_;
    TUniqueHandle<TValueHandlePolicy<uintptr_t, 0, &DestroyCryptHash>> hash_;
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
