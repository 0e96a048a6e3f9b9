// Opens a package, verifies it and serves its files by name from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/package/lzma.h"
#include "core/package/setup_package.h"
#include "lib/streams.h"

#ifdef _WIN32
#include <windows.h>
#endif

// A package whose header claims more payload than its kind of package may
// hold; refused before anything is decoded.
class ESetupPackageTooLargeError : public ESetupPackageReadError {
public:
    ESetupPackageTooLargeError(uint64_t claimed, uint64_t limit);
};

// Payload bounds for opening a package.
// - A package from outside the executable (the uninstaller's data package,
//   which holds one small INI file) may claim at most this many bytes.
constexpr uint64_t kDataPackageMaxPayload = uint64_t(64) << 20;
// - No package is bounded by size otherwise: the two inside the executable
//   are the vendor's and may be large.
constexpr uint64_t kUnboundedPayload = UINT64_MAX;
// - Every package: LZMA cannot produce more than about 7,100 bytes per byte
//   of coded data (a match of at most 273 bytes costs at least 14 coded
//   decisions, and at least 363 decisions take one byte of input at the
//   coder's highest probability, 2017/2048). A header that claims more than
//   this ratio allows for the bytes behind it is damaged.
constexpr uint64_t kLzmaMaxExpansion = 8192;
constexpr uint64_t kLzmaExpansionSlack = 16;  // bytes the decoder holds before it needs input

// When a package's payload is decoded: before the constructor returns, or on
// a thread of the reader's own while its owner goes on (see below).
enum class TPackageDecoding { Now, InBackground };

// A package opened and verified at construction: the whole payload stays in
// memory, and later reads never touch the source again. Errors: the stream
// read error for a source shorter than the header or a table or entry that
// points outside the payload; ESetupPackageReadError for a wrong magic, size
// or checksum (damaged or short LZMA data end up here); "LZMA Error (%d)" when
// the decoder fails otherwise. A constructor that raises leaves nothing behind.
// Contains and Extract only read the payload's memory (they never move the
// position of Data()), so several threads may ask for files at once.
//
// Decoding in the background: the constructor checks the header, starts
// decoding and returns once the package's index (package_index.h) has
// arrived, or at once when the payload does not start with one. Contains
// answers from the index (also once a damage has been found; without an
// index it waits, and raises the package's error when decoding failed);
// Extract, Locate, FileTable and Data wait until the
// whole payload is decoded and verified (the table must then list exactly
// what the index did) and raise what opening raised when it failed. A reader
// destroyed before that stops its decoding.
class TSetupPackageReader : public TCustomSetupPackage {
public:
    // Reads a package from the stream's position; the stream stays the
    // caller's and is not kept.
    // A header that claims more than maxPayload bytes raises
    // ESetupPackageTooLargeError; one that claims more than the stream's
    // remaining bytes can decode to raises ESetupPackageReadError. Both are
    // checked before decoding.
    explicit TSetupPackageReader(kwz::TStream& stream, uint32_t seed = SetupPackageSeed(),
                                 uint64_t maxPayload = kUnboundedPayload);
    // Opens the file read-only, letting others read and write it meanwhile,
    // and closes it again before returning.
    explicit TSetupPackageReader(const std::wstring& fileName, uint32_t seed = SetupPackageSeed(),
                                 uint64_t maxPayload = kUnboundedPayload);
    // Reads a package from the source's position; the reader keeps the
    // source, which it may read on its decoding thread.
    TSetupPackageReader(std::unique_ptr<kwz::TStream> source, TPackageDecoding decoding,
                        uint32_t seed = SetupPackageSeed(), uint64_t maxPayload = kUnboundedPayload);
#ifdef _WIN32
    // The RCDATA resource of that name in the module.
    TSetupPackageReader(HMODULE instance, const std::wstring& resourceName, uint32_t seed = SetupPackageSeed(),
                        TPackageDecoding decoding = TPackageDecoding::Now);
#endif
    ~TSetupPackageReader() override;

    // Returns once the payload is decoded and verified; raises what opening
    // the package raised when that failed. Returns at once for a reader that
    // decoded at construction.
    void WaitUntilVerified() const;

    // The file table and the payload, once verified.
    TSetupPackageFileTable& FileTable() override;
    const TSetupPackageFileTable& FileTable() const override;
    kwz::TStream& Data() override;

    // Whether the file table has an entry of that name (ignoring case).
    bool Contains(std::wstring_view fileName) const;
    // When an entry of that name exists, hands over a new memory stream with a
    // copy of its bytes, positioned at 0, and returns true; otherwise returns
    // false and leaves stream alone.
    bool Extract(std::wstring_view fileName, std::unique_ptr<kwz::TMemoryStream>& stream) const;
    // When an entry of that name exists, points data at its bytes inside the
    // payload's memory (valid as long as the reader) and returns true: no
    // copy is made. Otherwise returns false and leaves data and size alone.
    bool Locate(std::wstring_view fileName, const uint8_t*& data, size_t& size) const;

private:
    struct THeader;
    struct TBackground;

    void Open(kwz::TStream& stream, uint32_t seed, uint64_t maxPayload);
    THeader ReadHeader(kwz::TStream& stream, uint64_t maxPayload);
    // Decodes the payload behind the header into data_ and verifies it;
    // observer (if set) also sees every block as it is produced.
    void DecodeAndVerify(kwz::TStream& stream, const THeader& header, uint32_t seed,
                         const TOutputObserver& observer = {});
    void ReadFileTable();
    void StartBackground(uint32_t seed, uint64_t maxPayload);
    void DecodeInBackground(const THeader& header, uint32_t seed);

    // The decoded payload's bytes, owned by data_.
    const uint8_t* payload_ = nullptr;
    // Set while or after decoding in the background.
    std::unique_ptr<TBackground> background_;
};
