// The package container: a 12-byte plain header ("IPK5", CRC-32 of the
// payload, payload size; little-endian) and an RC4-enciphered LZMA stream of
// the payload. The payload holds the files back to back, then the file table
// (int32 count and the entries), then the table's length as uint32.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/exceptions.h"
#include "lib/rc4.h"
#include "lib/streams.h"

// A package that fails verification. The message is always the same.
class ESetupPackageReadError : public kwz::Exception {
public:
    ESetupPackageReadError() : kwz::Exception(L"Package was corrupted") {}

protected:
    explicit ESetupPackageReadError(const std::wstring& message) : kwz::Exception(message) {}
};

constexpr size_t kSetupPackageHeaderSize = 12;
constexpr std::array<uint8_t, 4> kSetupPackageMagic = {'I', 'P', 'K', '5'};

// The package seed of this build (a build setting). The key built from it
// only obscures the contents; anyone with the program can read them.
uint32_t SetupPackageSeed();

// The package key: the seed's four bytes in little-endian order.
std::array<uint8_t, 4> SetupPackageKey(uint32_t seed);

// An RC4 state keyed for a package (one keystream from the first byte behind
// the header to the end of the file).
kwz::TRC4State SetupPackageCipher(uint32_t seed);

// One file-table entry: uint16 name length in UTF-16 code units, the name in
// UTF-16LE, int64 offset and int64 size within the payload.
struct TSetupPackageFileTableItem {
    int64_t Offset = 0;
    int64_t Size = 0;
    std::wstring FileName;

    // Longest name the entry layout can hold, in UTF-16 code units.
    static constexpr size_t MaxNameLength = 65535;

    void LoadFromStream(kwz::TStream& stream);
    // Raises kwz::EInvalidOperation for a name longer than MaxNameLength.
    void SaveToStream(kwz::TStream& stream) const;
};

// The entries in file order; owns them.
class TSetupPackageFileTable {
public:
    // Appends a new empty item and returns it.
    TSetupPackageFileTableItem& Add();
    void RemoveLast() { items_.pop_back(); }
    size_t Count() const { return items_.size(); }
    TSetupPackageFileTableItem& Items(size_t index) { return *items_.at(index); }
    const TSetupPackageFileTableItem& Items(size_t index) const { return *items_.at(index); }
    void Clear() { items_.clear(); }

    // The first entry whose name equals fileName ignoring case; later entries
    // of the same name are never found.
    bool Find(std::wstring_view fileName, const TSetupPackageFileTableItem*& item) const;

    // The int32 count, then the entries. Loading appends; a count of 0 or less
    // gives no entries.
    void LoadFromStream(kwz::TStream& stream);
    void SaveToStream(kwz::TStream& stream) const;

private:
    std::vector<std::unique_ptr<TSetupPackageFileTableItem>> items_;
};

// What reader and builder share: the file table and the payload.
class TCustomSetupPackage {
public:
    virtual ~TCustomSetupPackage() = default;
    TCustomSetupPackage(const TCustomSetupPackage&) = delete;
    TCustomSetupPackage& operator=(const TCustomSetupPackage&) = delete;

    // Virtual: a reader that decodes in the background fills them later.
    virtual TSetupPackageFileTable& FileTable() { return fileTable_; }
    virtual const TSetupPackageFileTable& FileTable() const { return fileTable_; }
    // The payload, in memory.
    virtual kwz::TStream& Data() { return *data_; }

protected:
    TCustomSetupPackage() = default;

    TSetupPackageFileTable fileTable_;
    std::unique_ptr<kwz::TStream> data_;  // created by the subclass
};
