// Builds packages in memory for tests: a list of (name, bytes) pairs in
// file-table order, opened again with the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "lib/strings.h"

namespace test_packages {

using TEntries = std::vector<std::pair<std::wstring, std::string>>;
using TByteFiles = std::vector<std::pair<std::wstring, std::vector<uint8_t>>>;

// The bytes of a package of the files, in that order; with index, the
// builder puts an index of them first.
inline std::vector<uint8_t> BuildPackageBytes(const TByteFiles& files, uint32_t seed, int level, bool index = false) {
    TSetupPackageBuilder builder(seed);
    builder.SetWriteIndex(index);
    for (const auto& [name, bytes] : files) {
        kwz::TMemoryStream stream(bytes);
        builder.Add(stream, name);
    }
    kwz::TMemoryStream out;
    builder.Commit(out, level);
    return out.Bytes();
}

// UTF-8 text with a byte-order mark, as the sample's language files are kept.
inline std::string Utf8File(const std::wstring& text) { return "\xEF\xBB\xBF" + kwz::WideToUtf8(text); }

inline std::unique_ptr<TSetupPackageReader> MakePackage(const TEntries& entries) {
    TSetupPackageBuilder builder(SetupPackageSeed());
    for (const auto& [name, bytes] : entries) {
        kwz::TMemoryStream file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        builder.Add(file, name);
    }
    kwz::TMemoryStream package;
    builder.Commit(package, 1);
    package.SetPosition(0);
    return std::make_unique<TSetupPackageReader>(package);
}

}  // namespace test_packages
