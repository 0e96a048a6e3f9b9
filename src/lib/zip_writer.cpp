#include "lib/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/strings.h"

namespace kwz {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kEndRecordSize = 22;
// Offset of the CRC-32 and the two sizes inside the local header.
constexpr int64_t kLocalSizesOffset = 14;

constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kFlagUtf8Name = 1 << 11;  // the name is UTF-8
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint16_t kZip64ExtraTag = 0x0001;

// A 32-bit size or offset of this value or more, and a 16-bit entry count of
// 0xFFFF or more, are in the Zip64 records; the classic field holds all ones.
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr uint64_t kMax16 = 0xFFFFu;
// A source of this size or more gets a Zip64 extra field in its local header,
// since its sizes may reach 4 GiB (Deflate can grow data by a little).
constexpr uint64_t kLocalZip64From = 0xF0000000u;
constexpr size_t kMaxNameBytes = 0xFFFF;

// Entries are cut into blocks that are deflated independently, each primed
// with the 32 KiB before it, and joined into one Deflate stream: large files
// use every core as many small ones do.
constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kDictionarySize = 32 * 1024;
// Blocks smaller than this (small files) are compressed on the calling
// thread: handing them over would cost more than compressing them.
constexpr size_t kInlineBelow = 16 * 1024;
// At most this much source waits or is being compressed at a time.
constexpr size_t kMaxBytesInFlight = 32u << 20;
constexpr size_t kMaxBlocksInFlight = 4096;
// Level 2 takes about a third of the default level's time; the archive is
// about 7% larger (product-like files of executables and texts).
constexpr int kDeflateLevel = 2;
// An entry is stored when Deflate saves less than this share of its first
// block.
constexpr size_t kStoreBelowSaving = 64;  // 1/64

void Put16(std::vector<uint8_t>& out, uint64_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint64_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

void Put64(std::vector<uint8_t>& out, uint64_t value) {
    Put32(out, value & 0xFFFFFFFFu);
    Put32(out, value >> 32);
}

// The value of a classic field: itself, or all ones when it is in Zip64.
uint64_t Classic32(uint64_t value) { return std::min(value, kMax32); }

enum class Method : int { Undecided, Stored, Deflated };

// The choice between storing and deflating an entry, made by whichever thread
// compresses its first block.
struct TDecision {
    std::atomic<Method> method{Method::Undecided};
};

// One block of an entry's source on its way to the archive.
struct TBlock {
    size_t entry = 0;  // index of the entry
    bool first = false, last = false;
    std::shared_ptr<TDecision> decision;
    std::vector<uint8_t> dictionary;  // the source bytes just before input
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;  // Deflate data, unless the entry is stored
    uint32_t crc = 0;
    bool done = false;    // guarded by the writer's lock
    bool failed = false;  // the compressor failed
};

struct TEntry {
    std::string name;  // UTF-8
    uint32_t dosTime = 0;
    uint16_t method = kMethodDeflate;
    bool zip64Local = false;  // the local header has a Zip64 extra field
    bool started = false;     // the local header is written
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t headerOffset = 0;

    bool NeedsZip64() const {
        return zip64Local || size >= kMax32 || compressedSize >= kMax32 || headerOffset >= kMax32;
    }
    uint16_t Version() const {
        return NeedsZip64() ? kVersionZip64 : method == kMethodStored ? kVersionStored : kVersionDeflate;
    }
    // The central header's Zip64 extra data: the fields that overflow, in the
    // order the format fixes.
    std::vector<uint8_t> CentralExtra() const {
        std::vector<uint8_t> values;
        if (size >= kMax32) Put64(values, size);
        if (compressedSize >= kMax32) Put64(values, compressedSize);
        if (headerOffset >= kMax32) Put64(values, headerOffset);
        if (values.empty()) return values;
        std::vector<uint8_t> extra;
        Put16(extra, kZip64ExtraTag);
        Put16(extra, values.size());
        extra.insert(extra.end(), values.begin(), values.end());
        return extra;
    }
};

// Deflates blocks with one compressor state of its own.
class TBlockCompressor {
public:
    TBlockCompressor() {
        if (deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EZipError(L"The ZIP compressor could not be initialised.");
    }
    ~TBlockCompressor() { deflateEnd(&stream_); }
    TBlockCompressor(const TBlockCompressor&) = delete;
    TBlockCompressor& operator=(const TBlockCompressor&) = delete;

    // Fills the block's CRC-32 and, unless its entry is already known to be
    // stored, its Deflate data: the whole stream's end for the last block,
    // a flush to a byte boundary for the others, so that the blocks join.
    // The first block decides the entry's method.
    void Compress(TBlock& block) {
        block.crc = static_cast<uint32_t>(crc32(0, block.input.data(), static_cast<uInt>(block.input.size())));
        if (!block.first && block.decision->method.load() == Method::Stored) return;
        if (deflateReset(&stream_) != Z_OK) {
            block.failed = true;
            return;
        }
        if (!block.dictionary.empty() &&
            deflateSetDictionary(&stream_, block.dictionary.data(), static_cast<uInt>(block.dictionary.size())) !=
                Z_OK) {
            block.failed = true;
            return;
        }
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        block.output.resize(deflateBound(&stream_, static_cast<uLong>(block.input.size())) + 16);
        stream_.next_in = block.input.data();
        stream_.avail_in = static_cast<uInt>(block.input.size());
        size_t produced = 0;
        for (;;) {
            stream_.next_out = block.output.data() + produced;
            stream_.avail_out = static_cast<uInt>(block.output.size() - produced);
            const int result = deflate(&stream_, flush);
            produced = block.output.size() - stream_.avail_out;
            if (result == Z_STREAM_ERROR) {
                block.failed = true;
                return;
            }
            if (stream_.avail_out != 0 && (flush == Z_SYNC_FLUSH || result == Z_STREAM_END)) break;
            block.output.resize(block.output.size() * 2);
        }
        block.output.resize(produced);
        if (block.first) {
            const size_t n = block.input.size();
            block.decision->method = produced + n / kStoreBelowSaving >= n ? Method::Stored : Method::Deflated;
        }
    }

private:
    z_stream stream_{};
};

constexpr const wchar_t* kCompressorFailed = L"The ZIP compressor failed.";

}  // namespace

struct TZipWriter::Impl {
    Impl(TStream& stream, unsigned threads)
        : output(stream), threadCount(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {}
    ~Impl() { StopWorkers(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TStream& output;
    const unsigned threadCount;
    std::vector<TEntry> entries;
    uint64_t centralSize = 0;  // bytes the central directory takes so far
    bool closed = false;
    bool broken = false;  // the output failed: no directory is written

    // Blocks in archive order, owned here until written (the calling thread
    // alone changes this list); those not yet taken by a compressor are also
    // in jobs.
    std::deque<std::unique_ptr<TBlock>> pending;
    size_t bytesInFlight = 0;
    std::mutex lock;
    std::condition_variable jobReady, blockDone;
    std::deque<TBlock*> jobs;
    bool stopping = false;
    std::vector<std::thread> workers;
    std::unique_ptr<TBlockCompressor> inlineCompressor;  // the calling thread's

    void StartWorkers();
    void StopWorkers();
    void Work();
    void Submit(std::unique_ptr<TBlock> block);
    // Writes the blocks at the front of the list that are compressed; with
    // wait, waits for each until the list holds no more than keep blocks.
    void WritePending(bool wait, size_t keep = 0);
    void WriteBlock(TBlock& block);
    void AbandonLastEntry();

    // Output operations; a failure makes the writer unusable and is raised
    // as EZipOutputError.
    void Write(const std::vector<uint8_t>& bytes);
    void WriteLocalHeader(const TEntry& entry);
    void PatchLocalHeader(const TEntry& entry);
    void WriteCentralDirectory();
    template <typename F>
    auto Output(F&& operation) -> decltype(operation());
};

template <typename F>
auto TZipWriter::Impl::Output(F&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const EStreamError& e) {
        broken = true;
        throw EZipOutputError(e.Message(), e.SystemCode());
    } catch (const Exception& e) {
        broken = true;
        throw EZipOutputError(e.Message(), output.ErrorCode());
    }
}

void TZipWriter::Impl::StartWorkers() {
    if (!workers.empty()) return;
    for (unsigned i = 0; i < threadCount; ++i) workers.emplace_back([this] { Work(); });
}

void TZipWriter::Impl::StopWorkers() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        jobs.clear();
    }
    jobReady.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
}

void TZipWriter::Impl::Work() {
    std::unique_ptr<TBlockCompressor> compressor;
    for (;;) {
        TBlock* block = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            jobReady.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            block = jobs.front();
            jobs.pop_front();
        }
        try {
            if (!compressor) compressor = std::make_unique<TBlockCompressor>();
            compressor->Compress(*block);
        } catch (...) {
            block->failed = true;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            block->done = true;
        }
        blockDone.notify_all();
    }
}

void TZipWriter::Impl::Submit(std::unique_ptr<TBlock> block) {
    // Bounded memory: older blocks are written first, waiting for them when
    // too much is on its way.
    WritePending(false);
    while (!pending.empty() &&
           (bytesInFlight + block->input.size() > kMaxBytesInFlight || pending.size() >= kMaxBlocksInFlight))
        WritePending(true, pending.size() - 1);
    if (block->input.size() < kInlineBelow) {
        if (!inlineCompressor) inlineCompressor = std::make_unique<TBlockCompressor>();
        inlineCompressor->Compress(*block);
        block->done = true;  // no other thread knows the block yet
        pending.push_back(std::move(block));
        WritePending(false);
        return;
    }
    bytesInFlight += block->input.size();
    TBlock* job = block.get();
    pending.push_back(std::move(block));
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.push_back(job);
    }
    jobReady.notify_one();
}

void TZipWriter::Impl::WritePending(bool wait, size_t keep) {
    while (pending.size() > keep) {
        TBlock& block = *pending.front();
        {
            std::unique_lock<std::mutex> guard(lock);
            if (!block.done) {
                if (!wait) return;
                blockDone.wait(guard, [&block] { return block.done; });
            }
        }
        if (block.input.size() >= kInlineBelow) bytesInFlight -= block.input.size();
        // The block leaves the list first: a failure to write it must not
        // leave it to be written again.
        const std::unique_ptr<TBlock> taken = std::move(pending.front());
        pending.pop_front();
        WriteBlock(*taken);
    }
}

void TZipWriter::Impl::WriteBlock(TBlock& block) {
    if (block.failed) {
        broken = true;
        throw EZipError(kCompressorFailed);
    }
    TEntry& entry = entries[block.entry];
    if (block.first) {
        entry.method = block.decision->method.load() == Method::Stored ? kMethodStored : kMethodDeflate;
        entry.headerOffset = static_cast<uint64_t>(Output([this] { return output.Position(); }));
        WriteLocalHeader(entry);
        entry.started = true;
        entry.crc = block.crc;
    } else {
        entry.crc = static_cast<uint32_t>(
            crc32_combine(entry.crc, block.crc, static_cast<z_off_t>(block.input.size())));
    }
    const std::vector<uint8_t>& data = entry.method == kMethodStored ? block.input : block.output;
    Write(data);
    entry.size += block.input.size();
    entry.compressedSize += data.size();
    if (!block.last) return;
    if (!entry.zip64Local && (entry.size >= kMax32 || entry.compressedSize >= kMax32)) {
        // The source grew past what its local header can say while it was
        // read; the archive cannot be made consistent any more.
        broken = true;
        throw EZipError(L"The file for the ZIP entry \"" + Utf8ToWide(entry.name) +
                        L"\" grew to 4 GiB while it was archived.");
    }
    PatchLocalHeader(entry);
    const std::vector<uint8_t> extra = entry.CentralExtra();
    centralSize += kCentralHeaderSize + entry.name.size() + extra.size();
}

void TZipWriter::Impl::Write(const std::vector<uint8_t>& bytes) {
    Output([&] { output.WriteBuffer(bytes.data(), bytes.size()); });
}

void TZipWriter::Impl::WriteLocalHeader(const TEntry& entry) {
    std::vector<uint8_t> header;
    header.reserve(kLocalHeaderSize + entry.name.size() + 20);
    Put32(header, kLocalHeaderSignature);
    Put16(header, entry.zip64Local ? kVersionZip64 : entry.method == kMethodStored ? kVersionStored : kVersionDeflate);
    Put16(header, kFlagUtf8Name);
    Put16(header, entry.method);
    Put32(header, entry.dosTime);  // time in the low word, date in the high word
    Put32(header, 0);              // CRC-32, compressed size and size are patched in
    Put32(header, entry.zip64Local ? kMax32 : 0);
    Put32(header, entry.zip64Local ? kMax32 : 0);
    Put16(header, entry.name.size());
    Put16(header, entry.zip64Local ? 20 : 0);
    header.insert(header.end(), entry.name.begin(), entry.name.end());
    if (entry.zip64Local) {
        Put16(header, kZip64ExtraTag);
        Put16(header, 16);
        Put64(header, 0);  // size and compressed size are patched in
        Put64(header, 0);
    }
    Write(header);
}

void TZipWriter::Impl::PatchLocalHeader(const TEntry& entry) {
    Output([&] {
        const int64_t end = output.Position();
        std::vector<uint8_t> crc;
        Put32(crc, entry.crc);
        if (entry.zip64Local) {
            output.SetPosition(static_cast<int64_t>(entry.headerOffset) + kLocalSizesOffset);
            output.WriteBuffer(crc.data(), crc.size());
            std::vector<uint8_t> sizes;
            Put64(sizes, entry.size);
            Put64(sizes, entry.compressedSize);
            output.SetPosition(static_cast<int64_t>(entry.headerOffset + kLocalHeaderSize + entry.name.size() + 4));
            output.WriteBuffer(sizes.data(), sizes.size());
        } else {
            Put32(crc, entry.compressedSize);
            Put32(crc, entry.size);
            output.SetPosition(static_cast<int64_t>(entry.headerOffset) + kLocalSizesOffset);
            output.WriteBuffer(crc.data(), crc.size());
        }
        output.SetPosition(end);
    });
}

void TZipWriter::Impl::WriteCentralDirectory() {
    std::vector<uint8_t> directory;
    directory.reserve(static_cast<size_t>(centralSize) + kZip64EndSize + kZip64LocatorSize + kEndRecordSize);
    for (const TEntry& e : entries) {
        const std::vector<uint8_t> extra = e.CentralExtra();
        Put32(directory, kCentralHeaderSignature);
        Put16(directory, e.Version());  // made by (MS-DOS, high byte 0)
        Put16(directory, e.Version());  // needed to extract
        Put16(directory, kFlagUtf8Name);
        Put16(directory, e.method);
        Put32(directory, e.dosTime);
        Put32(directory, e.crc);
        Put32(directory, Classic32(e.compressedSize));
        Put32(directory, Classic32(e.size));
        Put16(directory, e.name.size());
        Put16(directory, extra.size());
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk number
        Put16(directory, 0);  // internal attributes
        Put32(directory, kAttributeArchive);
        Put32(directory, Classic32(e.headerOffset));
        directory.insert(directory.end(), e.name.begin(), e.name.end());
        directory.insert(directory.end(), extra.begin(), extra.end());
    }
    const uint64_t offset = static_cast<uint64_t>(Output([this] { return output.Position(); }));
    const uint64_t count = entries.size();
    if (count >= kMax16 || centralSize >= kMax32 || offset >= kMax32) {
        const uint64_t zip64End = offset + centralSize;
        Put32(directory, kZip64EndSignature);
        Put64(directory, kZip64EndSize - 12);  // the size of the rest of the record
        Put16(directory, kVersionZip64);       // made by
        Put16(directory, kVersionZip64);       // needed to extract
        Put32(directory, 0);                   // this disk
        Put32(directory, 0);                   // disk of the central directory
        Put64(directory, count);
        Put64(directory, count);
        Put64(directory, centralSize);
        Put64(directory, offset);
        Put32(directory, kZip64LocatorSignature);
        Put32(directory, 0);  // disk of the Zip64 end record
        Put64(directory, zip64End);
        Put32(directory, 1);  // disks in all
    }
    Put32(directory, kEndRecordSignature);
    Put16(directory, 0);  // this disk
    Put16(directory, 0);  // disk of the central directory
    Put16(directory, std::min(count, kMax16));
    Put16(directory, std::min(count, kMax16));
    Put32(directory, Classic32(centralSize));
    Put32(directory, Classic32(offset));
    Put16(directory, 0);  // comment
    Write(directory);
}

void TZipWriter::Impl::AbandonLastEntry() {
    // The blocks of earlier entries are written; those of the last entry
    // that no compressor has taken are withdrawn, the others waited for, and
    // what was written of the entry is cut off again.
    const size_t last = entries.size() - 1;
    while (!pending.empty() && pending.front()->entry < last) WritePending(true, pending.size() - 1);
    {
        std::unique_lock<std::mutex> guard(lock);
        for (TBlock* job : jobs) job->done = true;  // all of them are the last entry's now
        jobs.clear();
        blockDone.wait(guard, [this] {
            return std::all_of(pending.begin(), pending.end(), [](const auto& block) { return block->done; });
        });
    }
    pending.clear();
    bytesInFlight = 0;
    const TEntry entry = entries.back();
    entries.pop_back();
    if (!entry.started) return;
    Output([&] {
        output.SetPosition(static_cast<int64_t>(entry.headerOffset));
        output.SetSize(static_cast<int64_t>(entry.headerOffset));
        return 0;
    });
}

TZipWriter::TZipWriter(TStream& output, unsigned threads) : impl_(std::make_unique<Impl>(output, threads)) {}

TZipWriter::~TZipWriter() {
    try {
        Close();
    } catch (...) {
        // A destructor must not raise; a caller that needs to know calls Close.
    }
}

void TZipWriter::AddStream(const std::wstring& name, TStream& source, uint32_t dosTime) {
    Impl& z = *impl_;
    if (z.closed || z.broken) throw EInvalidOperation(L"No entry can be added to a closed ZIP archive.");
    TEntry entry;
    entry.name = WideToUtf8(name);
    entry.dosTime = dosTime;
    if (entry.name.empty() || entry.name.front() == '/' || entry.name.find('\\') != std::string::npos)
        throw EInvalidOperation(L"Invalid ZIP entry name: \"" + name + L"\"");
    if (entry.name.size() > kMaxNameBytes) throw EZipError(L"ZIP entry name too long: \"" + name + L"\"");
    const int64_t start = source.Position();
    const uint64_t expected = static_cast<uint64_t>(std::max<int64_t>(source.Size() - start, 0));
    entry.zip64Local = expected >= kLocalZip64From;
    z.entries.push_back(std::move(entry));
    z.StartWorkers();

    try {
        auto decision = std::make_shared<TDecision>();
        std::vector<uint8_t> before;  // the last source bytes of the previous block
        uint64_t read = 0;
        bool first = true;
        for (;;) {
            auto block = std::make_unique<TBlock>();
            block->entry = z.entries.size() - 1;
            block->first = first;
            block->decision = decision;
            block->dictionary.swap(before);
            // Reads up to a block, and one byte more than the source should
            // still hold, so that a small source takes one block; the source
            // is at its end when a read brings nothing.
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(kBlockSize, (expected > read ? expected - read : 0) + 1));
            block->input.resize(want);
            size_t got = 0;
            while (got < want) {
                const size_t n = source.Read(block->input.data() + got, want - got);
                if (n == 0) break;
                got += n;
            }
            block->input.resize(got);
            read += got;
            block->last = got < want;
            // A source that ends before its size failed to read (a source of
            // a multiple of the block size ends with an empty block, which
            // closes the Deflate stream).
            if (block->last && read < expected) throw EReadError(source.ErrorCode());
            const size_t tail = std::min(got, kDictionarySize);
            before.assign(block->input.end() - static_cast<ptrdiff_t>(tail), block->input.end());
            const bool last = block->last;
            z.Submit(std::move(block));
            first = false;
            if (last) break;
        }
    } catch (const EZipOutputError&) {
        throw;
    } catch (...) {
        if (!z.broken) z.AbandonLastEntry();
        throw;
    }
}

void TZipWriter::Close() {
    Impl& z = *impl_;
    if (z.closed) return;
    z.closed = true;
    if (z.broken) throw EZipError(L"The ZIP archive could not be completed.");
    z.WritePending(true);
    z.StopWorkers();
    z.WriteCentralDirectory();
}

namespace {

uint64_t Get16(const std::vector<uint8_t>& in, size_t at) { return in[at] | (uint32_t{in[at + 1]} << 8); }

uint64_t Get32(const std::vector<uint8_t>& in, size_t at) { return Get16(in, at) | (Get16(in, at + 2) << 16); }

uint64_t Get64(const std::vector<uint8_t>& in, size_t at) { return Get32(in, at) | (Get32(in, at + 4) << 32); }

std::vector<uint8_t> ReadAt(TStream& stream, uint64_t at, size_t count) {
    std::vector<uint8_t> bytes(count);
    stream.SetPosition(static_cast<int64_t>(at));
    stream.ReadBuffer(bytes.data(), count);
    return bytes;
}

// Offsets inside the end records.
constexpr size_t kEndEntriesOffset = 10, kEndDirectorySizeOffset = 12, kEndDirectoryOffset = 16,
                 kEndCommentOffset = 20;
constexpr size_t kZip64EndRecordSizeOffset = 4, kZip64EndEntriesOffset = 32, kZip64EndDirectorySizeOffset = 40,
                 kZip64EndDirectoryOffset = 48;
constexpr size_t kLocatorEndOffset = 8;
constexpr size_t kMaxComment = 0xFFFF;

struct TDirectoryPlace {
    uint64_t offset = 0, size = 0, entries = 0;
    uint64_t end = 0;  // where the records after the directory begin
};

// Where an end record at record says the central directory is: from the
// Zip64 records when a locator stands just before it. False when those
// records do not fit together.
bool DirectoryPlace(TStream& archive, const std::vector<uint8_t>& end, size_t at, uint64_t record,
                    TDirectoryPlace& place) {
    place.offset = Get32(end, at + kEndDirectoryOffset);
    place.size = Get32(end, at + kEndDirectorySizeOffset);
    place.entries = Get16(end, at + kEndEntriesOffset);
    place.end = record;
    if (record < kZip64LocatorSize) return true;
    const std::vector<uint8_t> locator = ReadAt(archive, record - kZip64LocatorSize, kZip64LocatorSize);
    if (Get32(locator, 0) != kZip64LocatorSignature) return true;
    const uint64_t zip64End = Get64(locator, kLocatorEndOffset);
    if (zip64End > record - kZip64LocatorSize - kZip64EndSize) return false;
    const std::vector<uint8_t> zip64 = ReadAt(archive, zip64End, kZip64EndSize);
    if (Get32(zip64, 0) != kZip64EndSignature) return false;
    if (zip64End + 12 + Get64(zip64, kZip64EndRecordSizeOffset) != record - kZip64LocatorSize) return false;
    place.offset = Get64(zip64, kZip64EndDirectoryOffset);
    place.size = Get64(zip64, kZip64EndDirectorySizeOffset);
    place.entries = Get64(zip64, kZip64EndEntriesOffset);
    place.end = zip64End;
    return true;
}

}  // namespace

bool IsCompleteZipArchive(TStream& archive) {
    try {
        const int64_t size = archive.Size();
        if (size < static_cast<int64_t>(kEndRecordSize)) return false;
        const size_t tail = static_cast<size_t>(std::min<int64_t>(size, kEndRecordSize + kMaxComment));
        const std::vector<uint8_t> end = ReadAt(archive, static_cast<uint64_t>(size) - tail, tail);
        for (size_t at = tail - kEndRecordSize + 1; at-- > 0;) {
            if (Get32(end, at) != kEndRecordSignature) continue;
            if (at + kEndRecordSize + Get16(end, at + kEndCommentOffset) != tail) continue;
            const uint64_t record = static_cast<uint64_t>(size) - tail + at;
            TDirectoryPlace place;
            if (!DirectoryPlace(archive, end, at, record, place)) continue;
            if (place.offset + place.size != place.end) continue;
            if (place.entries == 0) return place.size == 0;
            return Get32(ReadAt(archive, place.offset, 4), 0) == kCentralHeaderSignature;
        }
    } catch (const Exception&) {
        // A stream that cannot be read to its end holds no complete archive.
    }
    return false;
}

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return DosDateTime(1980, 1, 1, 0, 0, 0);
    if (year > 2107) return DosDateTime(2107, 12, 31, 23, 59, 58);
    const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(month) << 5) |
                          static_cast<uint32_t>(day);
    const uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5) |
                          static_cast<uint32_t>(second / 2);
    return (date << 16) | time;
}

}  // namespace kwz
