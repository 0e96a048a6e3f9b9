#include "core/package/package_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/package/lzma.h"
#include "core/package/package_index.h"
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

// Whether an entry's bytes lie inside a payload of payloadSize bytes.
bool InsidePayload(const TSetupPackageFileTableItem& item, int64_t payloadSize) {
    return item.Offset >= 0 && item.Size >= 0 && item.Offset <= payloadSize && item.Size <= payloadSize - item.Offset;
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

// What the header says about the payload.
struct TSetupPackageReader::THeader {
    uint32_t Checksum = 0;
    uint32_t Size = 0;
};

// The state of decoding in the background, shared by the decoding thread and
// the reader's users.
struct TSetupPackageReader::TBackground {
    std::unique_ptr<kwz::TStream> Source;
    std::mutex Mutex;
    std::condition_variable Changed;
    bool IndexSettled = false;  // the index has arrived, or there is none
    bool HasIndex = false;
    TSetupPackageFileTable Index;
    bool Finished = false;      // decoded and verified, or failed
    std::exception_ptr Error;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};

namespace {

// Ends a decoding whose reader is going away.
struct TDecodingStopped {};

}  // namespace

TSetupPackageReader::TSetupPackageReader(kwz::TStream& stream, uint32_t seed, uint64_t maxPayload) {
    Open(stream, seed, maxPayload);
}

TSetupPackageReader::TSetupPackageReader(const std::wstring& fileName, uint32_t seed, uint64_t maxPayload) {
    kwz::TFileStream file(fileName, kwz::FileMode::OpenRead);
    Open(file, seed, maxPayload);
}

TSetupPackageReader::TSetupPackageReader(std::unique_ptr<kwz::TStream> source, TPackageDecoding decoding,
                                         uint32_t seed, uint64_t maxPayload) {
    if (decoding == TPackageDecoding::Now) {
        Open(*source, seed, maxPayload);
        return;
    }
    background_ = std::make_unique<TBackground>();
    background_->Source = std::move(source);
    StartBackground(seed, maxPayload);
}

#ifdef _WIN32
namespace {

std::unique_ptr<kwz::TStream> ResourceStream(HMODULE instance, const std::wstring& resourceName) {
    HRSRC info = FindResourceW(instance, resourceName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL handle = info ? LoadResource(instance, info) : nullptr;
    const void* bytes = handle ? LockResource(handle) : nullptr;
    if (!bytes) throw kwz::EFOpenError(L"Cannot find resource \"" + resourceName + L"\"");
    // A module's resources stay mapped as long as the module.
    return std::make_unique<kwz::TReadOnlyMemoryStream>(bytes, SizeofResource(instance, info));
}

}  // namespace

TSetupPackageReader::TSetupPackageReader(HMODULE instance, const std::wstring& resourceName, uint32_t seed,
                                         TPackageDecoding decoding)
    : TSetupPackageReader(ResourceStream(instance, resourceName), decoding, seed, kUnboundedPayload) {}
#endif

TSetupPackageReader::~TSetupPackageReader() {
    if (background_ && background_->Thread.joinable()) {
        background_->Stopping = true;
        background_->Thread.join();
    }
}

TSetupPackageReader::THeader TSetupPackageReader::ReadHeader(kwz::TStream& stream, uint64_t maxPayload) {
    uint8_t bytes[kSetupPackageHeaderSize];
    stream.ReadBuffer(bytes, sizeof bytes);
    if (!std::equal(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), bytes)) throw ESetupPackageReadError();
    THeader header;
    header.Checksum = LoadLE32(bytes + 4);
    header.Size = LoadLE32(bytes + 8);
    const int64_t remaining = stream.Size() - stream.Position();
    CheckClaimedSize(header.Size, remaining > 0 ? static_cast<uint64_t>(remaining) : 0, maxPayload);
    // The payload is decoded straight into memory reserved for the size the
    // header names; pages are committed only as output arrives, so a header
    // that names more than the stream holds costs address space, not memory.
    auto payload = std::make_unique<kwz::TReservedMemoryStream>(header.Size);
    payload_ = payload->Memory();
    data_ = std::move(payload);
    return header;
}

void TSetupPackageReader::Open(kwz::TStream& stream, uint32_t seed, uint64_t maxPayload) {
    DecodeAndVerify(stream, ReadHeader(stream, maxPayload), seed);
}

void TSetupPackageReader::DecodeAndVerify(kwz::TStream& stream, const THeader& header, uint32_t seed,
                                          const TOutputObserver& observer) {
    auto& payload = static_cast<kwz::TReservedMemoryStream&>(*data_);
    kwz::TRC4State cipher = SetupPackageCipher(seed);
    kwz::TKWZHashCRC32 crc;
    LZMADecompressToMemory(
        stream, payload, header.Size,
        [&cipher](uint8_t* data, size_t count) { kwz::TRC4::Crypt(cipher, data, data, count); },
        [&crc, &observer](const uint8_t* data, size_t count) {
            crc.Update(data, count);
            if (observer) observer(data, count);
        });
    payload.SetPosition(0);
    if (payload.Size() != static_cast<int64_t>(header.Size)) throw ESetupPackageReadError();
    if (crc.Value() != header.Checksum) throw ESetupPackageReadError();
    ReadFileTable();
}

void TSetupPackageReader::ReadFileTable() {
    kwz::TStream& data = *data_;
    data.Seek(-4, kwz::SeekOrigin::End);
    int64_t tableLength = ReadInt32(data);
    data.Seek(-(tableLength + 4), kwz::SeekOrigin::End);
    fileTable_.LoadFromStream(data);
}

// The header is read here; the thread decodes. Returns once the index has
// arrived (or there is none); an error before that is raised here.
void TSetupPackageReader::StartBackground(uint32_t seed, uint64_t maxPayload) {
    TBackground& b = *background_;
    const THeader header = ReadHeader(*b.Source, maxPayload);
    b.Thread = std::thread([this, header, seed] { DecodeInBackground(header, seed); });
    std::unique_lock<std::mutex> lock(b.Mutex);
    b.Changed.wait(lock, [&b] { return b.IndexSettled || b.Finished; });
    // Failing before the index arrived fails the opening; a failure after it
    // is raised by whatever waits for the payload.
    if (!b.IndexSettled) {
        lock.unlock();
        b.Thread.join();
        std::rethrow_exception(b.Error);
    }
}

void TSetupPackageReader::DecodeInBackground(const THeader& header, uint32_t seed) {
    TBackground& b = *background_;
    size_t produced = 0;
    auto scanIndex = [&](const uint8_t*, size_t count) {
        if (b.Stopping) throw TDecodingStopped();
        produced += count;
        if (b.IndexSettled) return;
        TSetupPackageFileTable index;
        size_t needed = 0;
        const TPackageIndexScan scan = ScanPackageIndex(payload_, produced, header.Size, index, needed);
        if (scan == TPackageIndexScan::NeedMore) return;
        std::lock_guard<std::mutex> lock(b.Mutex);
        b.HasIndex = scan == TPackageIndexScan::Found;
        b.Index = std::move(index);
        b.IndexSettled = true;
        b.Changed.notify_all();
    };
    std::exception_ptr error;
    try {
        DecodeAndVerify(*b.Source, header, seed, scanIndex);
        // What was answered from the index must hold for the whole package.
        // The index's files all lie inside the payload, so a table entry
        // outside it disagrees too; that is the stream read error, as when
        // such an entry is extracted from a package without an index.
        if (b.HasIndex) {
            for (size_t i = 0; i < fileTable_.Count(); ++i)
                if (!InsidePayload(fileTable_.Items(i), header.Size)) throw kwz::EReadError();
            if (!SameFileTables(b.Index, fileTable_)) throw ESetupPackageReadError();
        }
    } catch (const TDecodingStopped&) {
        error = std::make_exception_ptr(ESetupPackageReadError());
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(b.Mutex);
    b.Error = error;
    if (!error) b.IndexSettled = true;  // a payload too short to hold any
    b.Finished = true;
    b.Changed.notify_all();
}

void TSetupPackageReader::WaitUntilVerified() const {
    if (!background_) return;
    TBackground& b = *background_;
    std::unique_lock<std::mutex> lock(b.Mutex);
    b.Changed.wait(lock, [&b] { return b.Finished; });
    if (b.Error) std::rethrow_exception(b.Error);
}

TSetupPackageFileTable& TSetupPackageReader::FileTable() {
    WaitUntilVerified();
    return fileTable_;
}

const TSetupPackageFileTable& TSetupPackageReader::FileTable() const {
    WaitUntilVerified();
    return fileTable_;
}

kwz::TStream& TSetupPackageReader::Data() {
    WaitUntilVerified();
    return *data_;
}

bool TSetupPackageReader::Contains(std::wstring_view fileName) const {
    const TSetupPackageFileTableItem* item;
    if (background_) {
        TBackground& b = *background_;
        std::unique_lock<std::mutex> lock(b.Mutex);
        // The index answers also after a failed decoding: looking for a file
        // elsewhere must not fail because this package is damaged.
        if (b.HasIndex) return b.Index.Find(fileName, item);
    }
    return FileTable().Find(fileName, item);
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
    // While decoding, a file that the index does not list is refused
    // without waiting; a decoded package needs only the table's lookup.
    if (background_ && !Contains(fileName)) return false;
    const TSetupPackageFileTableItem* item;
    if (!FileTable().Find(fileName, item)) return false;
    // An entry outside the payload is the stream read error; checked first so
    // that a damaged size cannot make the copy allocate beyond the payload.
    if (!InsidePayload(*item, data_->Size())) throw kwz::EReadError();
    // Straight from the payload's memory at the entry's offset: no shared
    // position is involved, so concurrent readers cannot disturb each other.
    data = payload_ + item->Offset;
    size = static_cast<size_t>(item->Size);
    return true;
}
