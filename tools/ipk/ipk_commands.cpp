/*
 * Implements the ipk command line: Run takes the command word, has ParseOptions read the options
 * after it into a TOptions, and hands that to Pack, List, Extract or Verify. Failures travel as
 * exceptions: TUsageError and TToolError from this file, kwz::Exception from the package and
 * stream layers, and filesystem and allocation errors. Run alone turns each of these into a
 * message on err and an exit code. Pack has CollectFiles gather and sort the folder's files before
 * feeding them to the package builder. Extract picks entries with SelectEntries and checks every
 * target path before it writes any file.
 */
#include "ipk_commands.h"

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "core/package/package_index.h"
#include "core/package/setup_package.h"
#include "lib/exceptions.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "package_paths.h"

namespace fs = std::filesystem;

namespace ipk {
namespace {

const char* const kUsage =
    "usage: ipk pack [--level N] [--seed S] OUTPUT DIR\n"
    "       ipk list [--seed S] PACKAGE\n"
    "       ipk extract [--seed S] PACKAGE OUTDIR [NAME...]\n"
    "       ipk verify [--seed S] PACKAGE\n"
    "Pack stores every file below DIR, ordered by extension, then by relative\n"
    "path, named with backslashes between folders, behind an index of them (the\n"
    "entry \"::index\", which extract leaves out); level 0-9, default 4. A seed\n"
    "is decimal or 0x hexadecimal; the default is this build's package seed.\n";

// A usage error: its text goes to standard error before the usage.
struct TUsageError {
    std::string Text;
};

// A failure of the tool itself (the package and stream layers raise
// kwz::Exception).
struct TToolError {
    std::string Text;
};

std::string Utf8(const std::wstring& text) { return kwz::WideToUtf8(text); }

std::string PathText(const fs::path& path) {
    std::optional<std::wstring> text = FromPath(path);
    return text ? Utf8(*text) : path.string();
}

struct TOptions {
    int Level = 4;
    // Without --seed, each command passes SetupPackageSeed() to the builder or reader.
    uint32_t Seed = SetupPackageSeed();
    std::vector<std::wstring> Operands;
};

// Reads a decimal number, or a hexadecimal one after a 0x or 0X prefix; any other character, or no
// digits at all, gives nothing. At most ten digits are taken, which keeps the value far below the
// uint64_t limit (9999999999 or 0xFFFFFFFFFF), so callers check the range themselves. Example:
// "0x1F" gives 31, while "0x" alone is too short for the prefix test and then fails on the x as a
// decimal digit.
std::optional<uint64_t> ParseNumber(const std::wstring& text) {
    int base = 10;
    std::wstring_view digits = text;
    if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (wchar_t c : digits) {
        int d = c >= L'0' && c <= L'9' ? c - L'0'
                : base == 16 && c >= L'a' && c <= L'f' ? c - L'a' + 10
                : base == 16 && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                        : -1;
        if (d < 0) return std::nullopt;
        value = value * base + d;
    }
    return value;
}

// Options follow the command word: "--level N", "--seed S" (also with "="),
// "--" ends them.
TOptions ParseOptions(const std::vector<std::wstring>& args, bool allowLevel) {
    TOptions options;
    // Index 0 is the command word, so options start at 1. The first argument that does not begin
    // with "--", a lone "-" included, ends the options and starts the operands.
    size_t i = 1;
    for (; i < args.size(); ++i) {
        std::wstring arg = args[i];
        if (arg == L"--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg.compare(0, 2, L"--") != 0) break;
        std::wstring name = arg;
        std::wstring value;
        size_t eq = arg.find(L'=');
        if (eq != std::wstring::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (name == L"--level" || name == L"--seed") {
            if (i + 1 >= args.size()) throw TUsageError{Utf8(name) + " needs a value"};
            value = args[++i];
        }
        // When the command takes no level, "--level" falls through to the final branch and is
        // reported as an unknown option. An empty value from "--level=" fails ParseNumber and
        // gives the range message.
        if (name == L"--level" && allowLevel) {
            std::optional<uint64_t> level = ParseNumber(value);
            if (!level || *level > 9)
                throw TUsageError{"level must be 0 to 9: " + Utf8(value)};
            options.Level = static_cast<int>(*level);
        } else if (name == L"--seed") {
            std::optional<uint64_t> seed = ParseNumber(value);
            if (!seed || *seed > 0xFFFFFFFFu) throw TUsageError{"seed must be a 32-bit number: " + Utf8(value)};
            options.Seed = static_cast<uint32_t>(*seed);
        } else {
            throw TUsageError{"unknown option " + Utf8(arg)};
        }
    }
    // Everything after the options becomes an operand, including arguments that start with "--"
    // once a "--" has been seen.
    options.Operands.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

void RequireOperands(const TOptions& options, size_t least, size_t most) {
    if (options.Operands.size() < least || options.Operands.size() > most)
        throw TUsageError{"wrong number of arguments"};
}

// --- pack ---

struct TSourceFile {
    // UTF-16 form of Name. The sort compares its code units, so the order is the same on hosts
    // with 16-bit and 32-bit wchar_t.
    std::u16string SortKey;
    // Backslash-joined entry name, as stored in the package.
    std::wstring Name;
    // Host path that the file's bytes are read from.
    fs::path Path;
};

std::vector<TSourceFile> CollectFiles(const fs::path& root, const fs::path& output) {
    if (!fs::is_directory(root)) throw TToolError{"not a folder: " + PathText(root)};
    std::vector<TSourceFile> files;
    std::error_code ec;
    // The error_code forms keep a missing output from throwing: exists then gives false, and
    // equivalent gives false on any error, so no file is skipped.
    bool outputExists = fs::exists(output, ec);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        // A package written into the folder it packs is not packed into itself.
        if (outputExists && fs::equivalent(it->path(), output, ec)) continue;
        fs::path relative = it->path().lexically_relative(root);
        // Every part must convert back to wide text. Otherwise EntryName would substitute an empty
        // part and the entry name would silently lose a folder.
        for (const auto& part : relative)
            if (!FromPath(part)) throw TToolError{"file name is not valid UTF-8: " + it->path().string()};
        std::wstring name = EntryName(relative);
        files.push_back({kwz::WideToUtf16(name), name, it->path()});
    }
    // Files of one kind sit together (by extension, then by path), so the
    // compressor's adapted state and its recent matches fit the next file.
    // The order depends on the names alone: packing is reproducible.
    auto extension = [](const std::u16string& name) {
        // The extension is the text after the last dot, but only when that dot lies after the last
        // backslash, and it is lowercased in ASCII. "Img\Logo.PNG" gives "png", while "a.b\c" and
        // "readme" give an empty one, which sorts before every other extension.
        size_t dot = name.rfind(u'.');
        size_t slash = name.rfind(u'\\');
        std::u16string ext = dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)
                                 ? std::u16string()
                                 : name.substr(dot + 1);
        for (char16_t& c : ext)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return ext;
    };
    std::sort(files.begin(), files.end(), [&extension](const TSourceFile& a, const TSourceFile& b) {
        std::u16string ea = extension(a.SortKey);
        std::u16string eb = extension(b.SortKey);
        // When extensions tie, the whole key decides, so two entries only compare equal when their
        // names are identical.
        return ea != eb ? ea < eb : a.SortKey < b.SortKey;
    });
    return files;
}

int Pack(const TOptions& options, std::FILE*) {
    RequireOperands(options, 2, 2);
    // OUTPUT is resolved first so that CollectFiles can skip the package when it lies inside DIR.
    fs::path output = ToPath(options.Operands[0]);
    std::vector<TSourceFile> files = CollectFiles(ToPath(options.Operands[1]), output);
    TSetupPackageBuilder builder(options.Seed);
    // The index entry is written along with the files; Verify and SelectEntries recognise it by
    // kPackageIndexName.
    builder.SetWriteIndex(true);
    for (const TSourceFile& file : files) {
        // The index's name is taken (no Windows file can have it).
        if (file.Name == kPackageIndexName)
            throw TToolError{"a file may not be named " + Utf8(file.Name) + ": the package index has that name"};
        // Names are paths below the folder a package is written into: a file
        // name of the host that holds backslashes could make one that climbs
        // out of it or names a drive.
        if (!SafeEntryParts(file.Name))
            throw TToolError{"refusing file " + PathText(file.Path) + ": its entry name " + Utf8(file.Name) +
                             " would leave the folder it is written into (\"..\" parts, absolute and drive or "
                             "stream forms are not allowed)"};
        // The dereference relies on CollectFiles having already rejected any path whose parts do
        // not convert.
        kwz::TFileStream stream(*FromPath(file.Path), kwz::FileMode::OpenRead);
        builder.Add(stream, file.Name);
    }
    // Commit receives the output as wide text and the level from --level, 4 by default.
    builder.Commit(options.Operands[0], options.Level);
    return ExitOk;
}

// --- list, verify ---

int List(const TOptions& options, std::FILE* out) {
    RequireOperands(options, 1, 1);
    TSetupPackageReader reader(options.Operands[0], options.Seed);
    const TSetupPackageFileTable& table = reader.FileTable();
    for (size_t i = 0; i < table.Count(); ++i) {
        const TSetupPackageFileTableItem& item = table.Items(i);
        // Prints one line per table row: offset, size and name, separated by tabs. The index entry
        // and any repeated name appear exactly as their rows do.
        std::fprintf(out, "%" PRId64 "\t%" PRId64 "\t%s\n", item.Offset, item.Size, Utf8(item.FileName).c_str());
    }
    return ExitOk;
}

int Verify(const TOptions& options, std::FILE* out) {
    RequireOperands(options, 1, 1);
    // No entry data is extracted here. The command succeeds when constructing the reader and
    // reading its table throw nothing; any exception goes to Run to report.
    TSetupPackageReader reader(options.Operands[0], options.Seed);
    const TSetupPackageFileTable& table = reader.FileTable();
    // An index counts only when it is the first row, and the printed file count then leaves it
    // out. For example, 5 rows with the index first print "4 files and an index".
    const bool indexed = table.Count() > 0 && table.Items(0).FileName == kPackageIndexName;
    std::fprintf(out, "%s: %zu files%s, payload %" PRId64 " bytes\n", Utf8(options.Operands[0]).c_str(),
                 table.Count() - (indexed ? 1 : 0), indexed ? " and an index" : "", reader.Data().Size());
    return ExitOk;
}

// --- extract ---

// The entries to write: the named ones, or every name once (the first entry
// of a name is the one the reader serves).
std::vector<std::wstring> SelectEntries(const TSetupPackageReader& reader, const std::vector<std::wstring>& names) {
    std::vector<std::wstring> selected;
    if (!names.empty()) {
        for (const std::wstring& name : names) {
            // Named entries are kept in the order and number given, so a name listed twice is
            // written twice.
            if (!reader.Contains(name)) throw TToolError{"no entry named " + Utf8(name)};
            selected.push_back(name);
        }
        return selected;
    }
    const TSetupPackageFileTable& table = reader.FileTable();
    for (size_t i = 0; i < table.Count(); ++i) {
        const std::wstring& name = table.Items(i).FileName;
        if (name == kPackageIndexName) continue;
        const TSetupPackageFileTableItem* first;
        // Find yields the first row with that name, and the name is kept only at that row. So rows
        // a, b, a select a and b once each.
        if (table.Find(name, first) && first == &table.Items(i)) selected.push_back(name);
    }
    return selected;
}

int Extract(const TOptions& options, std::FILE*) {
    // PACKAGE and OUTDIR are required; SIZE_MAX leaves the number of NAME arguments open.
    RequireOperands(options, 2, SIZE_MAX);
    TSetupPackageReader reader(options.Operands[0], options.Seed);
    fs::path root = ToPath(options.Operands[1]);
    std::vector<std::wstring> names =
        SelectEntries(reader, std::vector<std::wstring>(options.Operands.begin() + 2, options.Operands.end()));

    // Every name is checked before anything is written.
    std::vector<fs::path> targets;
    // Targets are computed for every name first, so one refused name stops the command before any
    // file is created under the output folder.
    for (const std::wstring& name : names) {
        std::optional<std::vector<std::wstring>> parts = SafeEntryParts(name);
        if (!parts) throw TToolError{"refusing entry that leaves the output folder: " + Utf8(name)};
        fs::path target = root;
        for (const std::wstring& part : *parts) target /= ToPath(part);
        targets.push_back(target);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::unique_ptr<kwz::TMemoryStream> data;
        reader.Extract(names[i], data);
        // create_directories throws filesystem_error on failure, and Run reports it as a one-line
        // message.
        fs::create_directories(targets[i].parent_path());
        kwz::TFileStream file(*FromPath(targets[i]), kwz::FileMode::Create);
        // An empty entry still produces an empty file; only the write call is skipped.
        if (!data->Bytes().empty()) file.WriteBuffer(data->Memory(), data->Bytes().size());
    }
    return ExitOk;
}

}  // namespace

// Commands match case-sensitively, and help text goes to out with exit 0. A usage error prints its
// text and the usage to err and returns ExitUsage. Every other caught error prints one line and
// falls through to ExitFailure.
int Run(const std::vector<std::wstring>& args, std::FILE* out, std::FILE* err) {
    try {
        if (args.empty()) throw TUsageError{"no command"};
        const std::wstring& command = args[0];
        if (command == L"pack") return Pack(ParseOptions(args, true), out);
        if (command == L"list") return List(ParseOptions(args, false), out);
        if (command == L"extract") return Extract(ParseOptions(args, false), out);
        if (command == L"verify") return Verify(ParseOptions(args, false), out);
        if (command == L"--help" || command == L"-h" || command == L"help") {
            std::fputs(kUsage, out);
            return ExitOk;
        }
        throw TUsageError{"unknown command " + Utf8(command)};
    } catch (const TUsageError& e) {
        std::fprintf(err, "ipk: %s\n%s", e.Text.c_str(), kUsage);
        return ExitUsage;
    } catch (const TToolError& e) {
        std::fprintf(err, "ipk: %s\n", e.Text.c_str());
    } catch (const kwz::Exception& e) {
        // The package and stream layers' own messages, as they are.
        std::fprintf(err, "%s\n", e.what());
    } catch (const fs::filesystem_error& e) {
        std::fprintf(err, "ipk: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "ipk: out of memory\n");
    }
    return ExitFailure;
}

}  // namespace ipk
