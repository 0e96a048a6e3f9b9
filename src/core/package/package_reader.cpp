#include "core/package/package_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/package/lzma.h"
#include "lib/crc32.h"
#include "lib/reserved_memory.h"

namespace {

uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t ReadInt32(kwz::TStream& stream) {
    uint8_t bytes[4];
    stream.ReadBuffer(bytes, sizeof bytes);
    return static_cast<int32_t>(LoadLE32(bytes));
}

// Refuses a claimed payload size before any memory is set aside for it.
void CheckClaimedSize(uint64_t claimed, uint64_t codedBytes, uint64_t maxPayload) {
    if (claimed > maxPayload) throw ESetupPackageTooLargeError(claimed, maxPayload);
    if (claimed > (codedBytes + kLzmaExpansionSlack) * kLzmaMaxExpansion) throw ESetupPackageReadError();
}

}  // namespace

ESetupPackageTooLargeError::ESetupPackageTooLargeError(uint64_t claimed, uint64_t limit)
    : ESetupPackageReadError(L"Package was refused: it claims " + std::to_wstring(claimed) +
                             L" bytes of content, more than the " + std::to_wstring(limit) +
                             L" bytes that a package of its kind may hold") {}

TSetupPackageReader::TSetupPackageReader(kwz::TStream& stream, uint32_t seed, uint64_t maxPayload) {
    Open(stream, seed, maxPayload);
}

TSetupPackageReader::TSetupPackageReader(const std::wstring& fileName, uint32_t seed, uint64_t maxPayload) {
    kwz::TFileStream file(fileName, kwz::FileMode::OpenRead);
    Open(file, seed, maxPayload);
}

#ifdef _WIN32
TSetupPackageReader::TSetupPackageReader(HMODULE instance, const std::wstring& resourceName, uint32_t seed) {
    HRSRC info = FindResourceW(instance, resourceName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL handle = info ? LoadResource(instance, info) : nullptr;
    const void* bytes = handle ? LockResource(handle) : nullptr;
    if (!bytes) throw kwz::EFOpenError(L"Cannot find resource \"" + resourceName + L"\"");
    kwz::TReadOnlyMemoryStream stream(bytes, SizeofResource(instance, info));
    Open(stream, seed, kUnboundedPayload);
}
#endif

void TSetupPackageReader::Open(kwz::TStream& stream, uint32_t seed, uint64_t maxPayload) {
    uint8_t header[kSetupPackageHeaderSize];
    stream.ReadBuffer(header, sizeof header);
    if (!std::equal(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), header)) throw ESetupPackageReadError();
    uint32_t checksum = LoadLE32(header + 4);
    uint32_t size = LoadLE32(header + 8);
    const int64_t remaining = stream.Size() - stream.Position();
    CheckClaimedSize(size, remaining > 0 ? static_cast<uint64_t>(remaining) : 0, maxPayload);

    // The payload is decoded straight into memory reserved for the size the
    // header names; pages are committed only as output arrives, so a header
    // that names more than the stream holds costs address space, not memory.
    auto payload = std::make_unique<kwz::TReservedMemoryStream>(size);
    kwz::TRC4State cipher = SetupPackageCipher(seed);
    kwz::TKWZHashCRC32 crc;
    LZMADecompressToMemory(
        stream, *payload, size,
        [&cipher](uint8_t* data, size_t count) { kwz::TRC4::Crypt(cipher, data, data, count); },
        [&crc](const uint8_t* data, size_t count) { crc.Update(data, count); });
    payload_ = payload->Memory();
    data_ = std::move(payload);

    data_->SetPosition(0);
    if (data_->Size() != static_cast<int64_t>(size)) throw ESetupPackageReadError();
    if (crc.Value() != checksum) throw ESetupPackageReadError();
    ReadFileTable();
}

void TSetupPackageReader::ReadFileTable() {
    kwz::TStream& data = *data_;
    data.Seek(-4, kwz::SeekOrigin::End);
    int64_t tableLength = ReadInt32(data);
    data.Seek(-(tableLength + 4), kwz::SeekOrigin::End);
    fileTable_.LoadFromStream(data);
}

bool TSetupPackageReader::Contains(std::wstring_view fileName) const {
    const TSetupPackageFileTableItem* item;
    return fileTable_.Find(fileName, item);
}

bool TSetupPackageReader::Extract(std::wstring_view fileName, std::unique_ptr<kwz::TMemoryStream>& stream) const {
    const uint8_t* first = nullptr;
    size_t size = 0;
    if (!Locate(fileName, first, size)) return false;
    // A copy, so that the stream may outlive the reader and be written to.
    stream = std::make_unique<kwz::TMemoryStream>(std::vector<uint8_t>(first, first + size));
    return true;
}

bool TSetupPackageReader::Locate(std::wstring_view fileName, const uint8_t*& data, size_t& size) const {
    const TSetupPackageFileTableItem* item;
    if (!fileTable_.Find(fileName, item)) return false;
    // An entry outside the payload is the stream read error; checked first so
    // that a damaged size cannot make the copy allocate beyond the payload.
    const int64_t payloadSize = data_->Size();
    if (item->Offset < 0 || item->Size < 0 || item->Offset > payloadSize || item->Size > payloadSize - item->Offset)
        throw kwz::EReadError();
    // Straight from the payload's memory at the entry's offset: no shared
    // position is involved, so concurrent readers cannot disturb each other.
    data = payload_ + item->Offset;
    size = static_cast<size_t>(item->Size);
    return true;
}
