/*
 * Derives the package cipher from the build's seed, and reads and writes the file table in
 * little-endian byte order. SetupPackageCipher keys RC4 with the four bytes that SetupPackageKey
 * takes from the seed. The table is written as an int32 count followed by each entry in turn.
 * Loading reads the same layout back and appends one item per entry through Add.
 */
#include "core/package/setup_package.h"

#include "lib/strings.h"

#ifndef YAVO_PACKAGE_SEED
#error "YAVO_PACKAGE_SEED must be defined by the build"
#endif
// Any seed outside 0 to 0xFFFFFFFF stops the build, so the cast in SetupPackageSeed drops no bits.
static_assert(YAVO_PACKAGE_SEED >= 0 && YAVO_PACKAGE_SEED <= 0xFFFFFFFFLL,
              "the package seed is a 32-bit value");

uint32_t SetupPackageSeed() { return static_cast<uint32_t>(YAVO_PACKAGE_SEED); }

std::array<uint8_t, 4> SetupPackageKey(uint32_t seed) {
    // Lowest byte first: seed 0x11223344 gives {0x44, 0x33, 0x22, 0x11}.
    return {static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed >> 16),
            static_cast<uint8_t>(seed >> 24)};
}

kwz::TRC4State SetupPackageCipher(uint32_t seed) {
    std::array<uint8_t, 4> key = SetupPackageKey(seed);
    kwz::TRC4State state;
    kwz::TRC4::Initialize(state, key.data(), key.size());
    return state;
}

// --- TSetupPackageFileTableItem ---

namespace {

template <typename T>
T ReadLE(kwz::TStream& stream) {
    uint8_t bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    uint64_t v = 0;
    // Walks from the last byte down, so bytes[0] lands lowest: {0x34, 0x12} gives 0x1234. Signed
    // types come back through the uint64 cast unchanged.
    for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | bytes[i];
    return static_cast<T>(v);
}

template <typename T>
void WriteLE(kwz::TStream& stream, T value) {
    uint8_t bytes[sizeof(T)];
    auto v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i, v >>= 8) bytes[i] = static_cast<uint8_t>(v);
    stream.WriteBuffer(bytes, sizeof(T));
}

}  // namespace

void TSetupPackageFileTableItem::LoadFromStream(kwz::TStream& stream) {
    size_t length = ReadLE<uint16_t>(stream);
    // The length counts UTF-16 units of two bytes each, so at most 65535 units, or 131070 bytes.
    std::vector<uint8_t> name(length * 2);
    if (length) stream.ReadBuffer(name.data(), name.size());
    FileName = kwz::Utf16LEToWide(name.data(), name.size());
    Offset = ReadLE<int64_t>(stream);
    Size = ReadLE<int64_t>(stream);
}

void TSetupPackageFileTableItem::SaveToStream(kwz::TStream& stream) const {
    std::vector<uint8_t> name = kwz::WideToUtf16LE(FileName);
    // Checked before anything is written, so a name that is too long leaves the stream as it was.
    if (name.size() / 2 > MaxNameLength)
        throw kwz::EInvalidOperation(L"File name too long for a package: " + FileName.substr(0, 64) + L"...");
    WriteLE<uint16_t>(stream, static_cast<uint16_t>(name.size() / 2));
    if (!name.empty()) stream.WriteBuffer(name.data(), name.size());
    WriteLE<int64_t>(stream, Offset);
    WriteLE<int64_t>(stream, Size);
}

// --- TSetupPackageFileTable ---

TSetupPackageFileTableItem& TSetupPackageFileTable::Add() {
    items_.push_back(std::make_unique<TSetupPackageFileTableItem>());
    return *items_.back();
}

// Linear scan over every item; when nothing matches, item is left as it was.
bool TSetupPackageFileTable::Find(std::wstring_view fileName, const TSetupPackageFileTableItem*& item) const {
    for (const auto& candidate : items_) {
        if (kwz::SameText(candidate->FileName, fileName)) {
            item = candidate.get();
            return true;
        }
    }
    return false;
}

void TSetupPackageFileTable::LoadFromStream(kwz::TStream& stream) {
    int32_t count = ReadLE<int32_t>(stream);
    while (count > 0) {
        Add().LoadFromStream(stream);
        --count;
    }
}

void TSetupPackageFileTable::SaveToStream(kwz::TStream& stream) const {
    WriteLE<int32_t>(stream, static_cast<int32_t>(items_.size()));
    for (const auto& item : items_) item->SaveToStream(stream);
}
