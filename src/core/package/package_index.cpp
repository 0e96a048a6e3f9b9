/*
 * Encodes the package index and parses it back from the start of a payload that may still be
 * decoding. BuildPackageIndex writes a zero length, the count and each entry, then patches the
 * length once it is known. ScanPackageIndex checks the magic, header and bounds before reading
 * entries, and answers NeedMore until the whole index has arrived. SameFileTables lets the reader
 * compare the index's table with the final one.
 */
#include "core/package/package_index.h"

#include <algorithm>
#include <string>
#include <utility>

#include "lib/strings.h"

namespace {

// With the 16-byte magic this is 24 bytes.
constexpr size_t kHeaderSize = kPackageIndexMagic.size() + 8;  // magic, length, count
// Dividing the bytes behind the header by this smallest entry bounds count before any entry is
// read.
constexpr size_t kMinEntrySize = 2 + 8;                          // empty name, size

// Little-endian, low byte first, keeping only the given bytes: Put(out, 0x0102, 2) appends 02 01.
void Put(std::vector<uint8_t>& out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i, value >>= 8) out.push_back(static_cast<uint8_t>(value));
}

uint64_t Get(const uint8_t* p, size_t bytes) {
    uint64_t value = 0;
    // Reads from the highest byte down, so bytes 02 01 give 0x0102.
    for (size_t i = bytes; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

}  // namespace

std::vector<uint8_t> BuildPackageIndex(const TSetupPackageFileTable& files) {
    std::vector<uint8_t> out(kPackageIndexMagic.begin(), kPackageIndexMagic.end());
    Put(out, 0, 4);  // length, filled in below
    Put(out, files.Count(), 4);
    for (size_t i = 0; i < files.Count(); ++i) {
        const std::vector<uint8_t> name = kwz::WideToUtf16LE(files.Items(i).FileName);
        Put(out, name.size() / 2, 2);
        out.insert(out.end(), name.begin(), name.end());
        Put(out, static_cast<uint64_t>(files.Items(i).Size), 8);
    }
    const uint64_t length = out.size();
    // One file named "a" gives 24 + 2 + 2 + 8 = 36.
    for (size_t i = 0; i < 4; ++i) out[kPackageIndexMagic.size() + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

TPackageIndexScan ScanPackageIndex(const uint8_t* data, size_t available, uint64_t payloadSize,
                                   TSetupPackageFileTable& table, size_t& needed) {
    // The files end in front of the table, whose length is the payload's last 4 bytes.
    if (payloadSize < kHeaderSize + 4) return TPackageIndexScan::Absent;
    const uint64_t filesEnd = payloadSize - 4;
    const size_t magic = std::min(available, kPackageIndexMagic.size());
    // Only the magic bytes available so far are compared, so a short prefix that matches leads to
    // NeedMore rather than Absent.
    if (!std::equal(data, data + magic, kPackageIndexMagic.begin())) return TPackageIndexScan::Absent;
    if (available < kHeaderSize) {
        needed = kHeaderSize;
        return TPackageIndexScan::NeedMore;
    }
    const uint64_t length = Get(data + kPackageIndexMagic.size(), 4);
    const uint64_t count = Get(data + kPackageIndexMagic.size() + 4, 4);
    // With length 44, at most (44 - 24) / 10 = 2 entries are accepted.
    if (length < kHeaderSize || length > filesEnd || count > (length - kHeaderSize) / kMinEntrySize ||
        count > kMaxPackageIndexEntries)
        return TPackageIndexScan::Absent;
    if (available < length) {
        needed = static_cast<size_t>(length);
        return TPackageIndexScan::NeedMore;
    }

    // Built aside, so the caller's table changes only on Found.
    TSetupPackageFileTable found;
    TSetupPackageFileTableItem& own = found.Add();
    own.FileName = kPackageIndexName;
    own.Size = static_cast<int64_t>(length);
    uint64_t offset = length;
    size_t pos = kHeaderSize;
    for (uint64_t i = 0; i < count; ++i) {
        // pos never exceeds length here, so the difference cannot wrap.
        if (length - pos < kMinEntrySize) return TPackageIndexScan::Absent;
        const size_t nameBytes = static_cast<size_t>(Get(data + pos, 2)) * 2;
        pos += 2;
        if (length - pos < nameBytes + 8) return TPackageIndexScan::Absent;
        TSetupPackageFileTableItem& item = found.Add();
        item.FileName = kwz::Utf16LEToWide(data + pos, nameBytes);
        pos += nameBytes;
        const uint64_t size = Get(data + pos, 8);
        pos += 8;
        // offset stays at most filesEnd, so every listed file ends before the table length.
        if (size > filesEnd - offset) return TPackageIndexScan::Absent;
        item.Offset = static_cast<int64_t>(offset);
        item.Size = static_cast<int64_t>(size);
        offset += size;
    }
    // Bytes left over behind the last entry also make the index Absent.
    if (pos != length) return TPackageIndexScan::Absent;
    table = std::move(found);
    return TPackageIndexScan::Found;
}

bool SameFileTables(const TSetupPackageFileTable& a, const TSetupPackageFileTable& b) {
    if (a.Count() != b.Count()) return false;
    for (size_t i = 0; i < a.Count(); ++i) {
        const TSetupPackageFileTableItem& x = a.Items(i);
        const TSetupPackageFileTableItem& y = b.Items(i);
        if (x.FileName != y.FileName || x.Offset != y.Offset || x.Size != y.Size) return false;
    }
    return true;
}
