/*
 * Computes MD5 digests with a CryptoAPI provider and hash, which TMD5 holds from construction to
 * destruction. Callers feed bytes with Update and read the digest once with Final. MD5OfStream and
 * MD5OfFile read in 256 KiB chunks, and a stream that stops short counts as a read error.
 */
#include "lib/win/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

#include "lib/exceptions.h"
#include "lib/win/os_error.h"

namespace kwz {

namespace {

// Caps each CryptHashData call so its DWORD length never overflows, and sizes the read buffer in
// MD5OfStream.
constexpr size_t ChunkSize = 256 * 1024;

HCRYPTPROV Provider(uintptr_t value) { return static_cast<HCRYPTPROV>(value); }
HCRYPTHASH Hash(uintptr_t value) { return static_cast<HCRYPTHASH>(value); }

}  // namespace

void ReleaseCryptProvider(uintptr_t provider) noexcept { CryptReleaseContext(Provider(provider), 0); }

void DestroyCryptHash(uintptr_t hash) noexcept { CryptDestroyHash(Hash(hash)); }

TMD5::TMD5() {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        RaiseLastOSError(L"MD5");
    // Owned before CryptCreateHash can fail, so a throw from that call still releases the
    // provider.
    provider_.Reset(provider);
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) RaiseLastOSError(L"MD5");
    hash_.Reset(hash);
}

void TMD5::Update(const void* data, size_t size) {
    auto bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        // A 600 KiB input is hashed as 256, 256 and 88 KiB.
        const DWORD part = static_cast<DWORD>(std::min(size, ChunkSize));
        if (!CryptHashData(Hash(hash_.Get()), bytes, part, 0)) RaiseLastOSError(L"MD5");
        bytes += part;
        size -= part;
    }
}

TMD5Digest TMD5::Final() {
    TMD5Digest digest{};
    DWORD size = static_cast<DWORD>(digest.size());
    // A returned size other than 16 is also treated as a failure.
    if (!CryptGetHashParam(Hash(hash_.Get()), HP_HASHVAL, digest.data(), &size, 0) || size != digest.size())
        RaiseLastOSError(L"MD5");
    return digest;
}

TMD5Digest MD5OfStream(TStream& stream) {
    // The size is taken first, so the check after the loop can tell an early stop from the real
    // end.
    const int64_t end = stream.Size();
    TMD5 md5;
    std::vector<uint8_t> buffer(ChunkSize);
    for (;;) {
        const size_t count = stream.Read(buffer.data(), buffer.size());
        if (count == 0) break;
        md5.Update(buffer.data(), count);
    }
    // Read gives 0 on a failure as at the end: a stream that stops early is a
    // read error, not the digest of shorter content.
    if (stream.Position() < end) throw EReadError();
    return md5.Final();
}

TMD5Digest MD5OfFile(const std::wstring& path) {
    TFileStream file(path, FileMode::OpenRead);
    return MD5OfStream(file);
}

std::wstring MD5ToHex(const TMD5Digest& digest) {
    static const wchar_t Hex[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        // High nibble first: the byte 0xA5 gives "a5".
        text += Hex[b >> 4];
        text += Hex[b & 15];
    }
    return text;
}

}  // namespace kwz
