// Reads the central directory of a ZIP archive, for tests that check what an
// archive holds without extracting it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ZipEntry {
    std::string name;  // as stored (UTF-8)
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosTime = 0;  // date in the high word
    uint64_t size = 0;
};

// The entries of the archive's bytes in directory order (the count, place and
// sizes from the Zip64 records where the archive has them); empty when no end
// record is found.
inline std::vector<ZipEntry> ZipEntries(const std::string& bytes) {
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | uint32_t{u16(at + 2)} << 16); };
    std::vector<ZipEntry> entries;
    if (bytes.size() < 22) return entries;
    size_t end = bytes.size() - 22;
    while (u32(end) != 0x06054b50) {
        if (end == 0) return entries;
        --end;
    }
    auto u64 = [&](size_t at) { return u32(at) | uint64_t{u32(at + 4)} << 32; };
    uint64_t count = u16(end + 10);
    size_t at = u32(end + 16);
    if (end >= 20 && u32(end - 20) == 0x07064b50) {
        const size_t zip64 = static_cast<size_t>(u64(end - 12));
        if (zip64 + 56 > bytes.size() || u32(zip64) != 0x06064b50) return entries;
        count = u64(zip64 + 32);
        at = static_cast<size_t>(u64(zip64 + 48));
    }
    for (uint64_t i = 0; i < count && at + 46 <= bytes.size() && u32(at) == 0x02014b50; ++i) {
        ZipEntry entry;
        entry.flags = u16(at + 8);
        entry.method = u16(at + 10);
        entry.dosTime = u32(at + 12);
        entry.size = u32(at + 24);
        const uint16_t nameLength = u16(at + 28), extraLength = u16(at + 30);
        entry.name = bytes.substr(at + 46, nameLength);
        // The Zip64 extra field starts with the size when the classic one is all ones.
        if (entry.size == 0xFFFFFFFFu && extraLength >= 12 && u16(at + 46 + nameLength) == 1)
            entry.size = u64(at + 46 + nameLength + 4);
        entries.push_back(entry);
        at += 46 + nameLength + extraLength + u16(at + 32);
    }
    return entries;
}

}  // namespace testing_support
