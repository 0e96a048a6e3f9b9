// Fuzz target for the package reader and the uninstaller's "Uninstall.ini",
// fed the input's bytes without running the LZMA encoder (which makes the
// other package target slow). The first byte picks what the rest is:
//   0  a package file as it is, opened with the bound of a data package;
//   1  a payload (files, file table, table length), wrapped into a package
//      whose stream codes every byte as a literal (no match search: a few
//      operations per bit), opened at once;
//   2  the same, decoded in the background (the package index is looked for);
//   3  the text of an "Uninstall.ini".
// A package must end in a valid table or one of the reader's errors. Every
// entry of a table must extract as exactly the payload's bytes it names, or
// raise the stream read error when it points outside the payload. An
// "Uninstall.ini" (given, or found in a payload) must give its records or
// "Package was corrupted".
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "core/package/package_reader.h"
#include "core/package/setup_package.h"
#include "core/package/uninstall_records.h"
#include "lib/crc32.h"
#include "lib/exceptions.h"
#include "lib/rc4.h"
#include "lib/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSeed = 0x2F6B9D13;

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The LZMA range coder writing only literals with lc = lp = pb = 0: every
// byte is an "is match" decision of 0 and eight decisions of the literal
// tree, under the probabilities the decoder keeps alike.
class TLiteralCoder {
public:
    explicit TLiteralCoder(Bytes& out) : out_(out) { literal_.fill(kHalf); }

    void Byte(uint8_t value) {
        Bit(isMatch_, 0);
        unsigned node = 1;
        for (int i = 7; i >= 0; --i) {
            const unsigned bit = (value >> i) & 1;
            Bit(literal_[node], bit);
            node = (node << 1) | bit;
        }
    }

    void Finish() {
        for (int i = 0; i < 5; ++i) ShiftLow();
    }

private:
    static constexpr uint16_t kHalf = 1024;  // of 2048: probability one half

    void Bit(uint16_t& probability, unsigned bit) {
        const uint32_t bound = (range_ >> 11) * probability;
        if (bit == 0) {
            range_ = bound;
            probability = static_cast<uint16_t>(probability + ((2048 - probability) >> 5));
        } else {
            low_ += bound;
            range_ -= bound;
            probability = static_cast<uint16_t>(probability - (probability >> 5));
        }
        while (range_ < (uint32_t(1) << 24)) {
            range_ <<= 8;
            ShiftLow();
        }
    }

    // Writes the top byte of low, holding back runs of 0xFF that a carry may
    // still change.
    void ShiftLow() {
        if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            uint8_t carry = static_cast<uint8_t>(low_ >> 32);
            uint8_t pending = cache_;
            do {
                out_.push_back(static_cast<uint8_t>(pending + carry));
                pending = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = static_cast<uint8_t>(static_cast<uint32_t>(low_) >> 24);
        }
        ++cacheSize_;
        low_ = static_cast<uint32_t>(static_cast<uint32_t>(low_) << 8);
    }

    Bytes& out_;
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFF;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
    uint16_t isMatch_ = kHalf;
    std::array<uint16_t, 0x300> literal_{};
};

// A package of the payload: header, then the enciphered properties and
// literal-only stream.
Bytes WrapPayload(const uint8_t* payload, size_t size) {
    Bytes package(kSetupPackageHeaderSize);
    std::copy(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), package.begin());
    PutLE32(package.data() + 4, kwz::TKWZHashCRC32::Calculate(payload, size));
    PutLE32(package.data() + 8, static_cast<uint32_t>(size));
    package.push_back(0);  // lc 0, lp 0, pb 0
    const uint32_t dictionary = 1 << 16;
    for (int i = 0; i < 4; ++i) package.push_back(static_cast<uint8_t>(dictionary >> (8 * i)));
    TLiteralCoder coder(package);
    for (size_t i = 0; i < size; ++i) coder.Byte(payload[i]);
    coder.Finish();
    uint8_t* stream = package.data() + kSetupPackageHeaderSize;
    kwz::TRC4State cipher = SetupPackageCipher(kSeed);
    kwz::TRC4::Crypt(cipher, stream, stream, package.size() - kSetupPackageHeaderSize);
    return package;
}

// Reads an "Uninstall.ini": records and keys agree on whether it is whole.
void ReadUninstallIni(const uint8_t* data, size_t size) {
    bool whole = true;
    try {
        ReadUninstallRecords(data, size);
    } catch (const ESetupPackageReadError&) {
        whole = false;
    }
    try {
        ReadInstallationKeys(data, size);
        if (!whole) FuzzFail("the keys of a list without its records were read");
    } catch (const ESetupPackageReadError&) {
        if (whole) FuzzFail("the keys of a whole list were refused");
    }
}

// Every entry: found, and extracted as the payload's bytes it names or
// refused with the stream read error when it lies outside the payload.
void ExtractEverything(const TSetupPackageReader& reader, const uint8_t* payload, size_t payloadSize) {
    const TSetupPackageFileTable& table = reader.FileTable();
    for (size_t i = 0; i < table.Count(); ++i) {
        const TSetupPackageFileTableItem& item = table.Items(i);
        if (!reader.Contains(item.FileName)) FuzzFail("an entry of the table is not found");
        const TSetupPackageFileTableItem* first = nullptr;
        table.Find(item.FileName, first);
        const bool inside = first->Offset >= 0 && first->Size >= 0 &&
                            static_cast<uint64_t>(first->Offset) <= payloadSize &&
                            static_cast<uint64_t>(first->Size) <= payloadSize - static_cast<uint64_t>(first->Offset);
        std::unique_ptr<kwz::TMemoryStream> copy;
        try {
            if (!reader.Extract(item.FileName, copy)) FuzzFail("an entry of the table does not extract");
        } catch (const kwz::EReadError&) {
            if (inside) FuzzFail("an entry inside the payload raised the stream read error");
            continue;
        }
        if (!inside) FuzzFail("an entry outside the payload extracted");
        if (payload) {
            const Bytes& bytes = copy->Bytes();
            if (bytes.size() != static_cast<size_t>(first->Size) ||
                !std::equal(bytes.begin(), bytes.end(), payload + first->Offset))
                FuzzFail("an entry extracted other bytes than the payload holds");
        }
    }
    const uint8_t* ini = nullptr;
    size_t iniSize = 0;
    bool found = false;
    try {
        found = reader.Locate(L"Uninstall.ini", ini, iniSize);
    } catch (const kwz::EReadError&) {
    }
    if (found) ReadUninstallIni(ini, iniSize);
}

// Opens a package; errors of a damaged package end the run quietly, unless
// the package was made whole (wrapped), when only the table's may occur.
void OpenPackage(const Bytes& package, TPackageDecoding decoding, const uint8_t* payload, size_t payloadSize) {
    const bool wrapped = payload != nullptr;
    try {
        auto source = std::make_unique<kwz::TReadOnlyMemoryStream>(package.data(), package.size());
        TSetupPackageReader reader(std::move(source), decoding, kSeed,
                                   wrapped ? kUnboundedPayload : kDataPackageMaxPayload);
        reader.WaitUntilVerified();
        if (!wrapped) {
            kwz::TStream& data = reader.Data();
            payloadSize = static_cast<size_t>(data.Size());
        }
        ExtractEverything(reader, payload, payloadSize);
    } catch (const ESetupPackageReadError&) {
        // A wrapped payload decodes to what its header says; only an index
        // that disagrees with the table makes it "corrupted".
        if (wrapped && decoding == TPackageDecoding::Now) FuzzFail("a whole package was called corrupted");
    } catch (const kwz::EReadError&) {
    } catch (const kwz::EInvalidOperation& e) {
        if (wrapped || std::strncmp(e.what(), "LZMA Error (", 12) != 0) FuzzFail(e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    switch (data[0] % 4) {
        case 0: OpenPackage(Bytes(rest, rest + restSize), TPackageDecoding::Now, nullptr, 0); break;
        case 1: OpenPackage(WrapPayload(rest, restSize), TPackageDecoding::Now, rest, restSize); break;
        case 2: OpenPackage(WrapPayload(rest, restSize), TPackageDecoding::InBackground, rest, restSize); break;
        case 3: ReadUninstallIni(rest, restSize); break;
    }
    return 0;
}
