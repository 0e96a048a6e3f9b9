#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/exceptions.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "lib/zip_writer.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#endif

using namespace kwz;

namespace {

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

uint32_t Read32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

TEST(ZipWriter, DosDateTime) {
    struct Case {
        int y, mo, d, h, mi, s;
        uint32_t expected;
    };
    const Case cases[] = {
        {2024, 5, 17, 13, 45, 22, (44u << 25) | (5u << 21) | (17u << 16) | (13u << 11) | (45u << 5) | 11u},
        {2024, 5, 17, 13, 45, 23, (44u << 25) | (5u << 21) | (17u << 16) | (13u << 11) | (45u << 5) | 11u},
        {1980, 1, 1, 0, 0, 0, 0x00210000u},
        {1970, 6, 1, 12, 0, 0, 0x00210000u},  // before the form's range: its first day
        {2150, 1, 1, 0, 0, 0, (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DosDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected) << c.y << "-" << c.mo << "-" << c.d;
}

// Keeps what is written at or above a base position, so that an archive can
// start just below 4 GiB without writing 4 GiB.
class THighStream : public TStream {
public:
    explicit THighStream(int64_t base) : base_(base), pos_(base) {}
    // Reads zeros below the base.
    size_t Read(void* buffer, size_t count) override {
        if (pos_ < base_) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), base_ - pos_));
            std::memset(buffer, 0, n);
            pos_ += static_cast<int64_t>(n);
            return n;
        }
        if (pos_ >= Size()) return 0;
        const size_t at = static_cast<size_t>(pos_ - base_);
        const size_t n = std::min(count, bytes_.size() - at);
        std::memcpy(buffer, bytes_.data() + at, n);
        pos_ += static_cast<int64_t>(n);
        return n;
    }
    size_t Write(const void* buffer, size_t count) override {
        const size_t at = static_cast<size_t>(pos_ - base_);
        if (at + count > bytes_.size()) bytes_.resize(at + count);
        std::memcpy(bytes_.data() + at, buffer, count);
        pos_ += static_cast<int64_t>(count);
        return count;
    }
    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        const int64_t from = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : Size();
        pos_ = from + offset;
        return pos_;
    }
    int64_t Size() override { return base_ + static_cast<int64_t>(bytes_.size()); }
    void SetSize(int64_t size) override { bytes_.resize(static_cast<size_t>(size - base_)); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    int64_t Base() const { return base_; }

private:
    int64_t base_, pos_;
    std::vector<uint8_t> bytes_;
};

// A source of size bytes of one value (say 4 GiB of zeros) that needs no
// memory; with failAt, reading stops there as on a damaged disk.
class TFillStream : public TStream {
public:
    TFillStream(uint64_t size, uint8_t value, uint64_t failAt = UINT64_MAX)
        : size_(size), value_(value), failAt_(failAt) {}
    size_t Read(void* buffer, size_t count) override {
        const uint64_t end = std::min(size_, failAt_);
        if (pos_ >= end) {
            if (pos_ == failAt_) SetErrorCode(23);  // a CRC error of the disk
            return 0;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, end - pos_));
        std::memset(buffer, value_, n);
        pos_ += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        const int64_t from = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : Size();
        pos_ = static_cast<uint64_t>(from + offset);
        return static_cast<int64_t>(pos_);
    }
    int64_t Size() override { return static_cast<int64_t>(size_); }
    void SetSize(int64_t) override {}

private:
    uint64_t size_, pos_ = 0;
    uint8_t value_;
    uint64_t failAt_;
};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint64_t Read64(const uint8_t* p) { return Read32(p) | (uint64_t{Read32(p + 4)} << 32); }

// What a reader finds in an archive's records: the entry count and directory
// place (from the Zip64 end record when there is one) and each entry's
// method, sizes and offset (from its Zip64 extra field where the classic
// field is all ones).
struct TParsedEntry {
    std::string name;
    uint16_t version = 0, method = 0;
    uint64_t compressed = 0, size = 0, offset = 0;
    bool localZip64 = false;  // the local header has a Zip64 extra field
};
struct TParsedArchive {
    bool zip64End = false;
    uint64_t count = 0;
    std::vector<TParsedEntry> entries;
};

// bytes hold the archive from position base on.
TParsedArchive Parse(const std::vector<uint8_t>& bytes, int64_t base = 0) {
    TParsedArchive archive;
    size_t end = bytes.size() - 22;
    while (Read32(&bytes[end]) != 0x06054B50u) --end;
    archive.count = Read16(&bytes[end + 10]);
    uint64_t directory = Read32(&bytes[end + 16]);
    if (end >= 20 && Read32(&bytes[end - 20]) == 0x07064B50u) {
        const size_t zip64 = static_cast<size_t>(Read64(&bytes[end - 12]) - base);
        EXPECT_EQ(Read32(&bytes[zip64]), 0x06064B50u);
        archive.zip64End = true;
        archive.count = Read64(&bytes[zip64 + 32]);
        directory = Read64(&bytes[zip64 + 48]);
    }
    size_t at = static_cast<size_t>(directory - base);
    for (uint64_t i = 0; i < archive.count; ++i) {
        EXPECT_EQ(Read32(&bytes[at]), 0x02014B50u);
        TParsedEntry e;
        e.version = Read16(&bytes[at + 6]);
        e.method = Read16(&bytes[at + 10]);
        e.compressed = Read32(&bytes[at + 20]);
        e.size = Read32(&bytes[at + 24]);
        e.offset = Read32(&bytes[at + 42]);
        const size_t nameLength = Read16(&bytes[at + 28]), extraLength = Read16(&bytes[at + 30]);
        e.name.assign(reinterpret_cast<const char*>(&bytes[at + 46]), nameLength);
        const uint8_t* extra = &bytes[at + 46 + nameLength];
        if (extraLength) {
            EXPECT_EQ(Read16(extra), 1);
            const uint8_t* field = extra + 4;
            for (uint64_t* value : {&e.size, &e.compressed, &e.offset})
                if (*value == 0xFFFFFFFFu) *value = Read64(field), field += 8;
            EXPECT_EQ(field, extra + 4 + Read16(extra + 2));
        }
        const size_t local = static_cast<size_t>(e.offset - base);
        EXPECT_EQ(Read32(&bytes[local]), 0x04034B50u);
        e.localZip64 = Read16(&bytes[local + 28]) != 0;
        if (e.localZip64) {
            const uint8_t* sizes = &bytes[local + 30 + nameLength + 4];
            EXPECT_EQ(Read64(sizes), e.size) << e.name;
            EXPECT_EQ(Read64(sizes + 8), e.compressed) << e.name;
        }
        archive.entries.push_back(e);
        at += 46 + nameLength + extraLength;
    }
    return archive;
}

// Only an archive written to its end counts as complete: every shorter cut of
// it (a write stopped part-way), one with bytes after its end, or one whose
// end record points elsewhere does not; an empty archive does.
TEST(ZipWriter, CompleteArchiveIsToldFromACutOne) {
    TMemoryStream whole;
    {
        TZipWriter writer(whole);
        const std::vector<uint8_t> bytes = RandomBytes(5000, 7);
        TReadOnlyMemoryStream a(bytes.data(), bytes.size());
        writer.AddStream(L"a.bin", a, 0);
        TReadOnlyMemoryStream b(bytes.data(), 100);
        writer.AddStream(L"b/c.txt", b, 0);
    }
    const auto& data = whole.Bytes();
    auto complete = [](const std::vector<uint8_t>& bytes) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), bytes.size());
        return IsCompleteZipArchive(stream);
    };
    EXPECT_TRUE(complete(data));
    for (size_t n = 0; n < data.size(); ++n)
        ASSERT_FALSE(complete(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<ptrdiff_t>(n)))) << n;
    std::vector<uint8_t> longer(data);
    longer.push_back(0);
    EXPECT_FALSE(complete(longer));
    std::vector<uint8_t> moved(data);
    moved[moved.size() - 6] ^= 1;  // the directory's offset
    EXPECT_FALSE(complete(moved));
    TMemoryStream empty;
    TZipWriter(empty).Close();
    EXPECT_TRUE(IsCompleteZipArchive(empty));
}

// The classic records hold 65,534 entries, sizes and offsets below 4 GiB;
// beyond that the Zip64 end record and extra fields carry the values, the
// classic fields all ones, and the archive still counts as complete (and
// as incomplete when cut short).
TEST(ZipWriter, Zip64RecordsWhereTheArchiveNeedsThem) {
    const uint64_t k4GiB = uint64_t{1} << 32;
    struct Case {
        const char* what;
        int64_t base;      // where the archive starts in its file
        size_t tiny;       // entries of one byte
        uint64_t zeros;    // then one entry of this many zeros (0: none)
        bool zip64End;
    };
    const Case cases[] = {
        {"65,534 entries", 0, 65534, 0, false},
        {"65,535 entries", 0, 65535, 0, true},
        {"entries past 4 GiB", static_cast<int64_t>(k4GiB) - 100, 3, 0, true},
#ifndef _WIN32
        // The same code as natively, but a minute of compressing under Wine.
        {"an entry of 4 GiB", 0, 1, k4GiB, false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        THighStream output(c.base);
        output.SetPosition(c.base);
        {
            TZipWriter writer(output);
            for (size_t i = 0; i < c.tiny; ++i) {
                TMemoryStream one(std::vector<uint8_t>{static_cast<uint8_t>(i)});
                writer.AddStream(L"e" + std::to_wstring(i), one, 0x00210000u);
            }
            if (c.zeros) {
                TFillStream zeros(c.zeros, 0);
                writer.AddStream(L"zeros.bin", zeros, 0x00210000u);
            }
            writer.Close();
        }
        EXPECT_TRUE(IsCompleteZipArchive(output));
        const TParsedArchive archive = Parse(output.Bytes(), c.base);
        EXPECT_EQ(archive.zip64End, c.zip64End);
        ASSERT_EQ(archive.count, c.tiny + (c.zeros ? 1 : 0));
        ASSERT_EQ(archive.entries.size(), archive.count);
        for (size_t i = 0; i < archive.entries.size(); ++i) {
            const TParsedEntry& e = archive.entries[i];
            const bool big = c.zeros && i == c.tiny;
            EXPECT_EQ(e.size, big ? c.zeros : 1) << e.name;
            EXPECT_GE(e.offset, static_cast<uint64_t>(c.base)) << e.name;
            EXPECT_EQ(e.method, big ? 8 : 0) << e.name;  // zeros shrink, a byte does not
            EXPECT_EQ(e.localZip64, big) << e.name;
            const bool zip64 = big || e.offset >= 0xFFFFFFFFu;
            EXPECT_EQ(e.version, zip64 ? 45 : 10) << e.name;
        }
        // Cut short by the last byte, or by the end records: not complete.
        for (size_t cut : {size_t{1}, size_t{22}, size_t{42}, size_t{98}}) {
            THighStream shorter(c.base);
            shorter.SetPosition(c.base);
            shorter.WriteBuffer(output.Bytes().data(), output.Bytes().size() - cut);
            EXPECT_FALSE(IsCompleteZipArchive(shorter)) << cut;
        }
    }
}

// A source that stops short of its size (a read error) raises the stream's
// read error with the system's code, and the archive keeps the entries before
// it; an output that fails raises EZipOutputError with the output's code, and
// the archive takes nothing more.
TEST(ZipWriter, FailuresOfTheSourceAndOfTheOutput) {
    TMemoryStream output;
    TZipWriter writer(output);
    TMemoryStream first(std::vector<uint8_t>(5000, 'a'));
    writer.AddStream(L"first.txt", first, 0x00210000u);
    TFillStream damaged(3u << 20, 'b', (3u << 20) / 2);
    try {
        writer.AddStream(L"damaged.bin", damaged, 0x00210000u);
        FAIL() << "no error for a source that stops short";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.SystemCode(), 23u);
    }
    writer.Close();
    EXPECT_TRUE(IsCompleteZipArchive(output));
    const TParsedArchive archive = Parse(output.Bytes());
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].name, "first.txt");

    class TFullDisk : public TMemoryStream {
    public:
        size_t Write(const void* buffer, size_t count) override {
            if (Size() + static_cast<int64_t>(count) > 100000) {
                SetErrorCode(112);
                return 0;
            }
            return TMemoryStream::Write(buffer, count);
        }
    };
    TFullDisk full;
    TZipWriter failing(full);
    try {
        const std::vector<uint8_t> noise = RandomBytes(300000, 3);
        TReadOnlyMemoryStream source(noise.data(), noise.size());
        failing.AddStream(L"noise.bin", source, 0x00210000u);
        failing.Close();
        FAIL() << "no error for a full disk";
    } catch (const EZipOutputError& e) {
        EXPECT_EQ(e.SystemCode(), 112u);
    }
    TMemoryStream late;
    EXPECT_THROW(failing.AddStream(L"late.txt", late, 0), EInvalidOperation);
}

TEST(ZipWriter, RefusesNamesThatAreNotArchivePaths) {
    TMemoryStream output, empty;
    TZipWriter writer(output);
    for (const wchar_t* name : {L"", L"/etc/passwd", L"Program\\a.dll"})
        EXPECT_THROW(writer.AddStream(name, empty, 0x00210000u), EInvalidOperation) << WideToUtf8(name);
}

#ifndef _WIN32
// The readers are Linux programs: this part runs in the native build only.

struct TFileCase {
    std::wstring name;
    std::vector<uint8_t> content;
    uint32_t dosTime;
    std::string expectedTime;  // as Python reports it
    int method;                // 8 Deflate, 0 stored (what Deflate hardly shrinks)
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zipwriter-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; returns its exit code and leaves its output in log.
int RunCommand(const std::string& command, const std::filesystem::path& log) {
    const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Python's zipfile checks every entry (testzip), then lists name, UTF-8 flag,
// method and time of each and writes its content to a numbered file.
constexpr const char* kPythonReader = R"(
import os, sys, zipfile
archive, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit('bad entry: ' + bad)
    with open(os.path.join(out, 'list.txt'), 'w', encoding='utf-8') as listing:
        for i, info in enumerate(z.infolist()):
            with open(os.path.join(out, str(i)), 'wb') as f:
                f.write(z.read(info))
            listing.write('%s|%d|%d|%04d-%02d-%02d %02d:%02d:%02d\n' %
                          ((info.filename, info.flag_bits & 0x800, info.compress_type) + info.date_time))
)";

std::vector<TFileCase> SampleFiles() {
    std::vector<uint8_t> text;
    const std::string line = "[Player] Volume=80 Skin=Default; the same line again and again\r\n";
    while (text.size() < 1024 * 1024) text.insert(text.end(), line.begin(), line.end());
    text.resize(1024 * 1024);  // exactly one block
    // Several blocks, each primed with the end of the one before.
    std::vector<uint8_t> log;
    for (int i = 0; log.size() < 2621440; ++i) {
        const std::string entry = "track " + std::to_string(i * 7919 % 100003) + " played\n";
        log.insert(log.end(), entry.begin(), entry.end());
    }
    // Compressible at first, noise after: the first block decides.
    std::vector<uint8_t> mixed(text);
    const std::vector<uint8_t> noise = RandomBytes(1500000, 3);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    return {
        {L"Program/Plugins/a.dll", RandomBytes(3000, 1), DosDateTime(2024, 5, 17, 13, 45, 22), "2024-05-17 13:45:22", 0},
        {L"Profiles/\u041F\u043E\u043B\u044C\u0437\u043E\u0432\u0430\u0442\u0435\u043B\u044C/\u041F\u043B\u0435\u0439\u043B\u0438\u0441\u0442.m3u",
         {'#', 'E', 'X', 'T', 'M', '3', 'U'}, DosDateTime(1999, 12, 31, 23, 59, 58), "1999-12-31 23:59:58", 0},
        {L"Program/empty.txt", {}, DosDateTime(1980, 1, 1, 0, 0, 0), "1980-01-01 00:00:00", 0},
        {L"Program/noise.bin", RandomBytes(200 * 1024, 2), DosDateTime(2107, 12, 31, 23, 59, 58), "2107-12-31 23:59:58", 0},
        {L"Program/YAVO.log", text, DosDateTime(2026, 2, 28, 7, 5, 3), "2026-02-28 07:05:02", 8},
        {L"Program/History.log", log, DosDateTime(2026, 3, 1, 8, 0, 0), "2026-03-01 08:00:00", 8},
        {L"Program/mixed.bin", mixed, DosDateTime(2026, 3, 1, 8, 0, 2), "2026-03-01 08:00:02", 8},
    };
}

TEST(ZipWriter, ArchiveIsReadByUnzip7zAndPython) {
    TempFolder temp;
    const auto archive = temp.Path() / "backup.zip";
    const auto files = SampleFiles();
    {
        TFileStream output(Utf8ToWide(archive.string()), FileMode::Create);
        TZipWriter writer(output);
        for (const auto& f : files) {
            TMemoryStream source(f.content);
            writer.AddStream(f.name, source, f.dosTime);
        }
        writer.Close();
    }
    // Deflate really ran: the megabytes of text shrink to little.
    EXPECT_LT(std::filesystem::file_size(archive), 230u * 1024 + 1500000 + 900 * 1024);

    const std::string quoted = "'" + archive.string() + "'";
    const auto log = temp.Path() / "log.txt";
    struct Reader {
        const char* program;
        std::string command;
    };
    const Reader readers[] = {{"unzip", "unzip -t " + quoted}, {"7z", "7z t " + quoted}};
    for (const auto& r : readers) {
        if (!HasProgram(r.program)) {
            std::printf("%s is not installed: not checked\n", r.program);
            continue;
        }
        EXPECT_EQ(RunCommand(r.command, log), 0) << r.program << ":\n" << ReadText(log);
    }

    if (!HasProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    const auto script = temp.Path() / "reader.py";
    std::ofstream(script) << kPythonReader;
    const auto out = temp.Path() / "out";
    std::filesystem::create_directory(out);
    ASSERT_EQ(RunCommand("python3 '" + script.string() + "' " + quoted + " '" + out.string() + "'", log), 0) << ReadText(log);

    std::istringstream listing(ReadText(out / "list.txt"));
    std::string line;
    size_t i = 0;
    for (; std::getline(listing, line); ++i) {
        ASSERT_LT(i, files.size()) << line;
        const auto& f = files[i];
        EXPECT_EQ(line, WideToUtf8(f.name) + "|2048|" + std::to_string(f.method) + "|" + f.expectedTime);
        const std::string content = ReadText(out / std::to_string(i));
        EXPECT_TRUE(content.size() == f.content.size() &&
                    std::memcmp(content.data(), f.content.data(), content.size()) == 0)
            << WideToUtf8(f.name) << ": content differs";
    }
    EXPECT_EQ(i, files.size());
}

// Archives that need the Zip64 records pass the same readers: 70,000 entries
// are tested whole; an entry of more than 4 GiB (zeros, so that the archive
// stays small) is listed with its sizes and offsets (testing it whole would
// take each reader a minute on a busy machine).
TEST(ZipWriter, Zip64ArchivesAreReadByUnzip7zAndPython) {
    TempFolder temp;
    struct Case {
        const char* name;
        size_t entries;
        uint64_t zeros;
    };
    const Case cases[] = {{"many.zip", 70000, 0}, {"large.zip", 1, (uint64_t{1} << 32) + 5}};
    const auto log = temp.Path() / "log.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto archive = temp.Path() / c.name;
        {
            TFileStream output(Utf8ToWide(archive.string()), FileMode::Create);
            TZipWriter writer(output);
            for (size_t i = 0; i < c.entries; ++i) {
                const std::string text = "entry " + std::to_string(i);
                TMemoryStream source(std::vector<uint8_t>(text.begin(), text.end()));
                writer.AddStream(L"Program/f" + std::to_wstring(i / 1000) + L"/" + std::to_wstring(i) + L".txt", source,
                                 DosDateTime(2026, 1, 1, 0, 0, 0));
            }
            if (c.zeros) {
                TFillStream zeros(c.zeros, 0);
                writer.AddStream(L"Program/zeros.bin", zeros, DosDateTime(2026, 1, 1, 0, 0, 0));
            }
            writer.Close();
        }
        const std::string quoted = "'" + archive.string() + "'";
        const size_t count = c.entries + (c.zeros ? 1 : 0);
        const bool whole = c.zeros == 0;
        const std::string python =
            "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); i = z.infolist(); "
            "sys.exit(" + std::string(whole ? "z.testzip() or " : "") + "len(i) != " + std::to_string(count) +
            " or i[-1].file_size != " + std::to_string(c.zeros ? c.zeros : 11) +
            " or z.open(i[-1]).read(5) != " + (whole ? "b\"entry\"" : "b\"\\0\\0\\0\\0\\0\"") + ")' " + quoted;
        const std::pair<const char*, std::string> readers[] = {
            {"unzip", (whole ? "unzip -tqq " : "unzip -lv ") + quoted},
            {"7z", (whole ? "7z t " : "7z l -slt ") + quoted},
            {"python3", python}};
        for (const auto& [program, command] : readers) {
            if (!HasProgram(program)) {
                std::printf("%s is not installed: not checked\n", program);
                continue;
            }
            EXPECT_EQ(RunCommand(command, log), 0) << program << ":\n" << ReadText(log);
        }
    }
}
#endif

}  // namespace
