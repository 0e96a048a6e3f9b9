// Writes packages: files are copied into the payload as they are added, and
// Commit appends the file table and writes header and enciphered stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/package/setup_package.h"
#include "lib/reserved_memory.h"
#include "lib/streams.h"

class TSetupPackageBuilder : public TCustomSetupPackage {
public:
    // The key is built from the seed; pass SetupPackageSeed() for packages
    // that this program reads.
    explicit TSetupPackageBuilder(uint32_t seed);

    // Appends one file: the stream's bytes from its position, as many as its
    // size (rewind it first). Names are stored as given, duplicates included;
    // a name longer than the entry layout holds raises kwz::EInvalidOperation.
    // When the stream cannot deliver its bytes, its error passes to the caller
    // and the builder is as it was before the call.
    void Add(kwz::TStream& stream, const std::wstring& fileName);

    // Writes the package at the stream's position, at the LZMA level given
    // (the program uses 4). Commit is the last operation on a builder.
    void Commit(kwz::TStream& stream, int level);
    // Writes the package under a temporary name beside the file and then
    // moves it over the file (created or replaced). A commit that fails
    // leaves an existing file untouched and no partial file behind.
    void Commit(const std::wstring& fileName, int level);

    const std::array<uint8_t, 4>& Key() const { return key_; }

    // Whether Commit puts an index of the files first in the payload (see
    // package_index.h): readers that decode in the background then know the
    // package's files long before the table at the end arrives. Off by
    // default; the offsets of the files move behind the index.
    void SetWriteIndex(bool value) { writeIndex_ = value; }

private:
    kwz::TReservedMemoryStream& Payload();
    void PrependIndex();

    std::array<uint8_t, 4> key_;
    bool committed_ = false;
    bool writeIndex_ = false;
};
