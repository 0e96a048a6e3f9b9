#include "lib/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "lib/strings.h"

namespace kwz {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
// Offset of the CRC-32 and the two sizes inside the local header.
constexpr int64_t kLocalSizesOffset = 14;

constexpr uint16_t kVersion20 = 20;         // Deflate needs 2.0; "made by" MS-DOS (high byte 0)
constexpr uint16_t kFlagUtf8Name = 1 << 11;  // the name is UTF-8
constexpr uint16_t kMethodDeflate = 8;
constexpr uint32_t kAttributeArchive = 0x20;

// All ones in a 32-bit size or offset, or in the 16-bit entry count, means
// "look in the Zip64 records", which this writer does not make: every value
// must stay below them.
constexpr uint64_t kMax32 = 0xFFFFFFFEu;
constexpr size_t kMaxEntries = 0xFFFE;
constexpr size_t kMaxNameBytes = 0xFFFF;

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kDeflateLevel = 6;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct TEntry {
    std::string name;  // UTF-8
    uint32_t dosTime = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t headerOffset = 0;
};

constexpr const wchar_t* kFileTooLarge = L"The ZIP archive cannot hold a file of 4 GiB or more.";
constexpr const wchar_t* kEntryTooLarge = L"The ZIP archive cannot hold an entry compressed to 4 GiB or more.";
constexpr const wchar_t* kArchiveTooLarge = L"The ZIP archive cannot grow to 4 GiB or more.";

void CheckFits(uint64_t value, const wchar_t* message) {
    if (value > kMax32) throw EZipError(message);
}

}  // namespace

struct TZipWriter::Impl {
    explicit Impl(TStream& stream) : output(stream), in(kBufferSize), out(kBufferSize) {
        if (deflateInit2(&zstream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EZipError(L"The ZIP compressor could not be initialised.");
    }
    ~Impl() { deflateEnd(&zstream); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TStream& output;
    z_stream zstream{};
    std::vector<uint8_t> in, out;
    std::vector<TEntry> entries;
    uint64_t centralSize = 0;  // bytes the central directory takes so far
    bool closed = false;
    bool broken = false;  // an entry could not be cut back: no directory is written

    void WriteLocalHeader(const TEntry& entry);
    // Compresses the rest of source after the local header; fills the CRC-32
    // and both sizes of entry.
    void Deflate(TStream& source, TEntry& entry);
    void PatchLocalHeader(const TEntry& entry);
    void WriteCentralDirectory();
    void WriteCompressed(size_t count, uint64_t& compressed);
};

void TZipWriter::Impl::WriteLocalHeader(const TEntry& entry) {
    std::vector<uint8_t> header;
    header.reserve(kLocalHeaderSize + entry.name.size());
    Put32(header, kLocalHeaderSignature);
    Put16(header, kVersion20);
    Put16(header, kFlagUtf8Name);
    Put16(header, kMethodDeflate);
    Put32(header, entry.dosTime);  // time in the low word, date in the high word
    Put32(header, 0);              // CRC-32, compressed size and size are patched in
    Put32(header, 0);
    Put32(header, 0);
    Put16(header, static_cast<uint32_t>(entry.name.size()));
    Put16(header, 0);  // no extra field
    header.insert(header.end(), entry.name.begin(), entry.name.end());
    output.WriteBuffer(header.data(), header.size());
}

void TZipWriter::Impl::WriteCompressed(size_t count, uint64_t& compressed) {
    compressed += count;
    CheckFits(compressed, kEntryTooLarge);
    output.WriteBuffer(out.data(), count);
}

void TZipWriter::Impl::Deflate(TStream& source, TEntry& entry) {
    if (deflateReset(&zstream) != Z_OK) throw EZipError(L"The ZIP compressor could not be reset.");
    uLong crc = crc32(0, Z_NULL, 0);
    uint64_t size = 0, compressed = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const size_t n = source.Read(in.data(), in.size());
        if (n == 0) flush = Z_FINISH;
        size += n;
        CheckFits(size, kFileTooLarge);
        crc = crc32(crc, in.data(), static_cast<uInt>(n));
        zstream.next_in = in.data();
        zstream.avail_in = static_cast<uInt>(n);
        int result;
        do {
            zstream.next_out = out.data();
            zstream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&zstream, flush);
            if (result == Z_STREAM_ERROR) throw EZipError(L"The ZIP compressor failed.");
            WriteCompressed(out.size() - zstream.avail_out, compressed);
        } while (zstream.avail_out == 0);
        if (flush == Z_FINISH && result != Z_STREAM_END) throw EZipError(L"The ZIP compressor failed.");
    }
    entry.crc = static_cast<uint32_t>(crc);
    entry.size = static_cast<uint32_t>(size);
    entry.compressedSize = static_cast<uint32_t>(compressed);
}

void TZipWriter::Impl::PatchLocalHeader(const TEntry& entry) {
    const int64_t end = output.Position();
    std::vector<uint8_t> sizes;
    Put32(sizes, entry.crc);
    Put32(sizes, entry.compressedSize);
    Put32(sizes, entry.size);
    output.SetPosition(entry.headerOffset + kLocalSizesOffset);
    output.WriteBuffer(sizes.data(), sizes.size());
    output.SetPosition(end);
}

void TZipWriter::Impl::WriteCentralDirectory() {
    std::vector<uint8_t> directory;
    directory.reserve(static_cast<size_t>(centralSize) + kEndRecordSize);
    for (const TEntry& e : entries) {
        Put32(directory, kCentralHeaderSignature);
        Put16(directory, kVersion20);  // made by
        Put16(directory, kVersion20);  // needed to extract
        Put16(directory, kFlagUtf8Name);
        Put16(directory, kMethodDeflate);
        Put32(directory, e.dosTime);
        Put32(directory, e.crc);
        Put32(directory, e.compressedSize);
        Put32(directory, e.size);
        Put16(directory, static_cast<uint32_t>(e.name.size()));
        Put16(directory, 0);  // extra field
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk number
        Put16(directory, 0);  // internal attributes
        Put32(directory, kAttributeArchive);
        Put32(directory, e.headerOffset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const uint64_t offset = static_cast<uint64_t>(output.Position());
    const auto count = static_cast<uint32_t>(entries.size());
    Put32(directory, kEndRecordSignature);
    Put16(directory, 0);  // this disk
    Put16(directory, 0);  // disk of the central directory
    Put16(directory, count);
    Put16(directory, count);
    Put32(directory, static_cast<uint32_t>(centralSize));
    Put32(directory, static_cast<uint32_t>(offset));
    Put16(directory, 0);  // comment
    output.WriteBuffer(directory.data(), directory.size());
}

TZipWriter::TZipWriter(TStream& output) : impl_(std::make_unique<Impl>(output)) {}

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
    if (z.entries.size() >= kMaxEntries) throw EZipError(L"The ZIP archive cannot hold more than 65534 entries.");

    const int64_t start = z.output.Position();
    try {
        CheckFits(static_cast<uint64_t>(start), kArchiveTooLarge);
        entry.headerOffset = static_cast<uint32_t>(start);
        z.WriteLocalHeader(entry);
        z.Deflate(source, entry);
        z.PatchLocalHeader(entry);
        // The central directory must start, and fit, below 4 GiB as well.
        const uint64_t centralSize = z.centralSize + kCentralHeaderSize + entry.name.size();
        CheckFits(static_cast<uint64_t>(z.output.Position()), kArchiveTooLarge);
        CheckFits(centralSize, kArchiveTooLarge);
        z.centralSize = centralSize;
        z.entries.push_back(std::move(entry));
    } catch (...) {
        try {
            z.output.SetPosition(start);
            z.output.SetSize(start);
        } catch (...) {
            z.broken = true;
        }
        throw;
    }
}

void TZipWriter::Close() {
    Impl& z = *impl_;
    if (z.closed) return;
    z.closed = true;
    if (z.broken) throw EZipError(L"The ZIP archive could not be completed.");
    z.WriteCentralDirectory();
}

namespace {

uint32_t Get16(const std::vector<uint8_t>& in, size_t at) { return in[at] | (uint32_t{in[at + 1]} << 8); }

uint32_t Get32(const std::vector<uint8_t>& in, size_t at) { return Get16(in, at) | (Get16(in, at + 2) << 16); }

// Offsets inside the end record.
constexpr size_t kEndEntriesOffset = 10, kEndDirectorySizeOffset = 12, kEndDirectoryOffset = 16,
                 kEndCommentOffset = 20;
constexpr size_t kMaxComment = 0xFFFF;

}  // namespace

bool IsCompleteZipArchive(TStream& archive) {
    try {
        const int64_t size = archive.Size();
        if (size < static_cast<int64_t>(kEndRecordSize)) return false;
        const size_t tail = static_cast<size_t>(std::min<int64_t>(size, kEndRecordSize + kMaxComment));
        std::vector<uint8_t> end(tail);
        archive.SetPosition(size - static_cast<int64_t>(tail));
        archive.ReadBuffer(end.data(), tail);
        for (size_t at = tail - kEndRecordSize + 1; at-- > 0;) {
            if (Get32(end, at) != kEndRecordSignature) continue;
            if (at + kEndRecordSize + Get16(end, at + kEndCommentOffset) != tail) continue;
            const uint64_t directory = Get32(end, at + kEndDirectoryOffset);
            const uint64_t directorySize = Get32(end, at + kEndDirectorySizeOffset);
            const uint64_t record = static_cast<uint64_t>(size) - tail + at;
            if (directory + directorySize != record) continue;
            if (Get16(end, at + kEndEntriesOffset) == 0) return directorySize == 0;
            std::vector<uint8_t> header(4);
            archive.SetPosition(static_cast<int64_t>(directory));
            archive.ReadBuffer(header.data(), header.size());
            return Get32(header, 0) == kCentralHeaderSignature;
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
