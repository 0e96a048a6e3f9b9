// The package index: an optional first file of a package that lists the files
// behind it, names and sizes in payload order. The file table sits at the end
// of the payload, so without the index a reader knows which files a package
// holds only once all of it is decoded; with it, after the first few bytes.
// To a reader that does not look for it, the index is one more file.
//
// Layout (little-endian): the 16 bytes of kPackageIndexMagic, uint32 length
// of the whole index, uint32 entry count, then per entry uint16 name length
// in UTF-16 code units, the name in UTF-16LE and int64 size. The first listed
// file starts right behind the index, each further one behind the previous.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/package/setup_package.h"

// The index's name in the file table: a colon cannot be part of a file name,
// so no product file can take it.
inline constexpr wchar_t kPackageIndexName[] = L"::index";

inline constexpr std::array<uint8_t, 16> kPackageIndexMagic = {'I', 'P', 'K', '5', '-', 'i', 'n', 'd',
                                                               'e', 'x', '-', '1', 0x0D, 0x0A, 0x1A, 0x00};

// More files than any product has: bounds what an index not yet verified by
// the checksum may make the reader allocate.
inline constexpr uint64_t kMaxPackageIndexEntries = uint64_t(1) << 20;

// The index of the table's files, which follow it in table order.
std::vector<uint8_t> BuildPackageIndex(const TSetupPackageFileTable& files);

enum class TPackageIndexScan {
    NeedMore,  // the bytes so far start like an index: needed tells how many to wait for
    Absent,    // the payload does not start with an index that fits it
    Found,     // table holds the index's own entry, then the listed files
};

// Looks for an index at the start of a payload of payloadSize bytes, of which
// the first available are known. An index whose files would not fit in front
// of the payload's last 4 bytes (the table length), or that lists more than
// kMaxPackageIndexEntries files, is Absent. (A package without an index whose
// first file happens to start with the magic and to parse as an index would
// fail the check against its table; with 16 bytes of magic and an exact
// layout, that takes intent.)
TPackageIndexScan ScanPackageIndex(const uint8_t* data, size_t available, uint64_t payloadSize,
                                   TSetupPackageFileTable& table, size_t& needed);

// Whether both tables list the same names, offsets and sizes in the same order.
bool SameFileTables(const TSetupPackageFileTable& a, const TSetupPackageFileTable& b);
