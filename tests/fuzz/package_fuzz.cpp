// Fuzz target for the package reader. The first byte picks what the rest is:
//   0  a package file as it is;
//   1  files for a valid package, whose deciphered LZMA stream is then changed
//      by the instructions at the end of the input and enciphered again, with
//      the header kept;
//   2  the same with the header fixed to the size and checksum of what the
//      changed stream decodes to, so that the file table gets parsed;
//   3  a payload, wrapped into a package with a correct header.
// Every input must end in a valid table or one of the reader's errors (the
// stream read error, "Package was corrupted", "LZMA Error (%d)"); anything else
// escapes and is reported. Besides, decoding straight into memory and decoding
// through a dictionary ring must agree byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/package/lzma.h"
#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "core/package/setup_package.h"
#include "lib/crc32.h"
#include "lib/exceptions.h"
#include "lib/rc4.h"
#include "lib/reserved_memory.h"
#include "lib/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSeed = 0x2F6B9D13;

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "package_fuzz: %s\n", what);
    std::abort();
}

// Opens the package and reads every entry; only the reader's own errors may
// come out.
void OpenAndExtract(const Bytes& package) {
    std::unique_ptr<TSetupPackageReader> reader;
    try {
        kwz::TReadOnlyMemoryStream stream(package.data(), package.size());
        reader = std::make_unique<TSetupPackageReader>(stream, kSeed);
    } catch (const ESetupPackageReadError&) {
        return;
    } catch (const kwz::EReadError&) {
        return;
    } catch (const kwz::EInvalidOperation& e) {
        if (std::strncmp(e.what(), "LZMA Error (", 12) != 0) Fail(e.what());
        return;
    }
    const TSetupPackageFileTable& table = reader->FileTable();
    for (size_t i = 0; i < table.Count(); ++i) {
        const TSetupPackageFileTableItem& item = table.Items(i);
        if (!reader->Contains(item.FileName)) Fail("an entry of the table is not found");
        std::unique_ptr<kwz::TMemoryStream> copy;
        try {
            if (!reader->Extract(item.FileName, copy)) Fail("an entry of the table does not extract");
        } catch (const kwz::EReadError&) {
            continue;
        }
        const TSetupPackageFileTableItem* first;
        table.Find(item.FileName, first);
        if (copy->Size() != first->Size) Fail("extracted size differs from the entry");
    }
}

Bytes Crypt(const uint8_t* data, size_t size) {
    Bytes out(data, data + size);
    kwz::TRC4State state = SetupPackageCipher(kSeed);
    kwz::TRC4::Crypt(state, out.data(), out.data(), out.size());
    return out;
}

Bytes WithHeader(uint32_t checksum, uint32_t size, const Bytes& plainStream) {
    Bytes out(kSetupPackageHeaderSize);
    std::copy(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), out.begin());
    PutLE32(out.data() + 4, checksum);
    PutLE32(out.data() + 8, size);
    Bytes body = Crypt(plainStream.data(), plainStream.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Decodes with both decoders, which must agree; returns the output.
Bytes DecodeBothWays(const Bytes& stream, uint64_t size) {
    kwz::TReadOnlyMemoryStream a(stream.data(), stream.size());
    kwz::TReservedMemoryStream direct(static_cast<size_t>(size));
    kwz::TReadOnlyMemoryStream b(stream.data(), stream.size());
    kwz::TMemoryStream ring;
    bool failedDirect = false, failedRing = false;
    try {
        LZMADecompressToMemory(a, direct, size);
    } catch (const kwz::EInvalidOperation&) {
        failedDirect = true;
    }
    try {
        LZMADecompress(b, ring, size);
    } catch (const kwz::EInvalidOperation&) {
        failedRing = true;
    }
    if (failedDirect != failedRing) Fail("the decoders disagree on failing");
    if (static_cast<size_t>(direct.Size()) != ring.Bytes().size() ||
        !std::equal(ring.Bytes().begin(), ring.Bytes().end(), direct.Memory()))
        Fail("the decoders disagree on the output");
    return ring.Bytes();
}

// Files from the input: up to four pieces of it.
Bytes BuildPackage(const uint8_t* data, size_t size, uint8_t shape, Bytes& payload) {
    TSetupPackageBuilder builder(kSeed);
    size_t files = 1 + (shape & 3);
    static const wchar_t* const names[] = {L"Install.xml", L"Uninstall.ini", L"Languages\\English.lng", L"a"};
    for (size_t i = 0; i < files; ++i) {
        size_t from = size * i / files;
        size_t to = size * (i + 1) / files;
        kwz::TReadOnlyMemoryStream file(data + from, to - from);
        builder.Add(file, names[i]);
    }
    kwz::TMemoryStream out;
    builder.Commit(out, (shape >> 2) & 1);  // levels 0 and 1: small dictionaries, quick
    payload.resize(static_cast<size_t>(builder.Data().Size()));
    builder.Data().SetPosition(0);
    builder.Data().ReadBuffer(payload.data(), payload.size());
    return out.Bytes();
}

// Applies 4-byte instructions (position low, position high, operation,
// value) to the stream.
void Mutate(Bytes& stream, const uint8_t* ops, size_t count) {
    for (size_t i = 0; i + 4 <= count; i += 4) {
        if (stream.empty()) stream.push_back(0);
        size_t pos = (ops[i] | (ops[i + 1] << 8)) % stream.size();
        uint8_t value = ops[i + 3];
        switch (ops[i + 2] % 5) {
            case 0: stream[pos] ^= value ? value : 1; break;
            case 1: stream[pos] = value; break;
            case 2: stream.resize(pos); break;
            case 3: stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(pos), value); break;
            case 4: stream.insert(stream.end(), value % 64, value); break;
        }
    }
}

void MutatedPackage(const uint8_t* data, size_t size, bool fixHeader) {
    if (size < 1) return;
    uint8_t shape = data[0];
    size_t opsLength = std::min<size_t>((size - 1) / 2, 64) / 4 * 4;
    const uint8_t* files = data + 1;
    size_t filesLength = size - 1 - opsLength;
    Bytes payload;
    Bytes package = BuildPackage(files, filesLength, shape, payload);
    Bytes stream = Crypt(package.data() + kSetupPackageHeaderSize, package.size() - kSetupPackageHeaderSize);
    Mutate(stream, files + filesLength, opsLength);

    uint32_t checksum = kwz::TKWZHashCRC32::Calculate(payload.data(), payload.size());
    uint32_t length = static_cast<uint32_t>(payload.size());
    Bytes decoded = DecodeBothWays(stream, payload.size() * 2 + 1024);
    if (fixHeader) {
        checksum = kwz::TKWZHashCRC32::Calculate(decoded.data(), decoded.size());
        length = static_cast<uint32_t>(decoded.size());
    }
    OpenAndExtract(WithHeader(checksum, length, stream));
}

void WrappedPayload(const uint8_t* data, size_t size) {
    Bytes payload(data, data + size);
    kwz::TMemoryStream source(payload);
    kwz::TMemoryStream stream;
    LZMACompress(source, stream, 0);
    OpenAndExtract(WithHeader(kwz::TKWZHashCRC32::Calculate(payload.data(), payload.size()),
                              static_cast<uint32_t>(payload.size()), stream.Bytes()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 4) {
        case 0: OpenAndExtract(Bytes(data + 1, data + size)); break;
        case 1: MutatedPackage(data + 1, size - 1, false); break;
        case 2: MutatedPackage(data + 1, size - 1, true); break;
        case 3: WrappedPayload(data + 1, size - 1); break;
    }
    return 0;
}
