#include "core/package/package_builder.h"

#include "core/package/lzma.h"
#include "core/package/package_index.h"
#include "lib/crc32.h"
#include "lib/rc4.h"
#include "lib/replacing_file_stream.h"
#include "lib/reserved_memory.h"
#include "lib/strings.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kCopyBufferSize = size_t(1) << 20;
// The header holds the payload size in 32 bits.
constexpr uint64_t kMaxPayload = 0xFFFFFFFFu;

[[noreturn]] void RaiseTooLarge() { throw kwz::EInvalidOperation(L"The package payload would exceed 4 GiB"); }

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void CheckOpen(bool committed) {
    if (committed) throw kwz::EInvalidOperation(L"The package has been committed already");
}

}  // namespace

// The payload is assembled in address space reserved for the largest payload
// the header can name: it grows without being moved or copied again.
TSetupPackageBuilder::TSetupPackageBuilder(uint32_t seed) : key_(SetupPackageKey(seed)) {
    data_ = std::make_unique<kwz::TReservedMemoryStream>(kMaxPayload);
}

kwz::TReservedMemoryStream& TSetupPackageBuilder::Payload() {
    return static_cast<kwz::TReservedMemoryStream&>(*data_);
}

void TSetupPackageBuilder::Add(kwz::TStream& stream, const std::wstring& fileName) {
    CheckOpen(committed_);
    if (kwz::WideToUtf16(fileName).size() > TSetupPackageFileTableItem::MaxNameLength)
        throw kwz::EInvalidOperation(L"File name too long for a package: " + fileName.substr(0, 64) + L"...");
    kwz::TReservedMemoryStream& data = Payload();
    int64_t size = stream.Size();
    int64_t offset = data.Position();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxPayload - static_cast<uint64_t>(offset)) RaiseTooLarge();
    TSetupPackageFileTableItem& item = fileTable_.Add();
    item.FileName = fileName;
    item.Size = size;
    item.Offset = offset;
    try {
        if (size > 0) data.CopyFrom(stream, size, kCopyBufferSize);
    } catch (...) {
        // A file that could not be read in full leaves no trace, so that the
        // files added before and after it still make a sound package.
        fileTable_.RemoveLast();
        data.SetSize(offset);
        throw;
    }
}

void TSetupPackageBuilder::Commit(kwz::TStream& stream, int level) {
    CheckOpen(committed_);
    committed_ = true;
    kwz::TReservedMemoryStream& data = Payload();
    if (writeIndex_) PrependIndex();

    kwz::TMemoryStream table;
    fileTable_.SaveToStream(table);
    uint64_t total = static_cast<uint64_t>(data.Size()) + table.Bytes().size() + 4;
    if (total > kMaxPayload) RaiseTooLarge();  // refused before anything is written
    data.Seek(0, kwz::SeekOrigin::End);
    data.WriteBuffer(table.Memory(), table.Bytes().size());
    uint8_t length[4];
    PutLE32(length, static_cast<uint32_t>(table.Bytes().size()));
    data.WriteBuffer(length, sizeof length);

    uint8_t header[kSetupPackageHeaderSize];
    std::copy(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), header);
    PutLE32(header + 4, kwz::TKWZHashCRC32::Calculate(data.Memory(), static_cast<size_t>(total)));
    PutLE32(header + 8, static_cast<uint32_t>(total));
    stream.WriteBuffer(header, sizeof header);

    kwz::TRC4State cipher;
    kwz::TRC4::Initialize(cipher, key_.data(), key_.size());
    data.SetPosition(0);
    LZMACompress(data, stream, level,
                 [&cipher](uint8_t* bytes, size_t count) { kwz::TRC4::Crypt(cipher, bytes, bytes, count); });
}

// Moves the files behind a new index of them and makes the index the first
// entry of the table.
void TSetupPackageBuilder::PrependIndex() {
    kwz::TReservedMemoryStream& data = Payload();
    const std::vector<uint8_t> index = BuildPackageIndex(fileTable_);
    const uint64_t files = static_cast<uint64_t>(data.Size());
    if (index.size() > kMaxPayload - files) RaiseTooLarge();
    data.Commit(static_cast<size_t>(files + index.size()));
    std::memmove(data.Memory() + index.size(), data.Memory(), static_cast<size_t>(files));
    std::memcpy(data.Memory(), index.data(), index.size());
    data.SetSize(static_cast<int64_t>(files + index.size()));

    TSetupPackageFileTable table;
    TSetupPackageFileTableItem& own = table.Add();
    own.FileName = kPackageIndexName;
    own.Size = static_cast<int64_t>(index.size());
    for (size_t i = 0; i < fileTable_.Count(); ++i) {
        TSetupPackageFileTableItem& item = table.Add();
        item = std::move(fileTable_.Items(i));
        item.Offset += static_cast<int64_t>(index.size());
    }
    fileTable_ = std::move(table);
}

void TSetupPackageBuilder::Commit(const std::wstring& fileName, int level) {
    CheckOpen(committed_);
    // Written beside the target and moved over it when complete: a failed
    // commit leaves the previous package as it was and nothing else behind.
    // It is on the disk before the move: the uninstaller's data package must
    // survive a power loss.
    kwz::TReplacingFileStream file(fileName);
    Commit(file, level);
    file.Flush();
    file.Commit();
}
