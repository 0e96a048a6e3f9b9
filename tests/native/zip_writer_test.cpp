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
    size_t Read(void*, size_t) override { return 0; }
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

private:
    int64_t base_, pos_;
    std::vector<uint8_t> bytes_;
};

// An entry that would reach 4 GiB raises a clear error and is cut off again:
// the archive closes with the entries added before, its offsets intact.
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

TEST(ZipWriter, RefusesToGrowTo4GiBAndKeepsEarlierEntries) {
    const int64_t base = 0xFFFFFFFFll - 64 * 1024;
    THighStream output(base);
    TZipWriter writer(output);
    TMemoryStream small(std::vector<uint8_t>(100, 'a'));
    writer.AddStream(L"small.txt", small, DosDateTime(2024, 1, 2, 3, 4, 6));
    const int64_t afterSmall = output.Position();

    TMemoryStream large(RandomBytes(128 * 1024, 7));
    try {
        writer.AddStream(L"large.bin", large, DosDateTime(2024, 1, 2, 3, 4, 6));
        FAIL() << "no error for an archive past 4 GiB";
    } catch (const EZipError& e) {
        EXPECT_NE(e.Message().find(L"4 GiB"), std::wstring::npos);
    }
    EXPECT_EQ(output.Position(), afterSmall);
    EXPECT_EQ(output.Size(), afterSmall);

    writer.Close();
    const auto& bytes = output.Bytes();
    ASSERT_GE(bytes.size(), 22u);
    const uint8_t* end = bytes.data() + bytes.size() - 22;
    EXPECT_EQ(Read32(end), 0x06054B50u);
    EXPECT_EQ(end[8] | (end[9] << 8), 1);                    // one entry
    EXPECT_EQ(Read32(end + 16), static_cast<uint32_t>(afterSmall));  // where the directory starts
    EXPECT_THROW(writer.AddStream(L"late.txt", small, 0), EInvalidOperation);
}

// The end record counts entries in 16 bits: the writer stops before the count
// would wrap (or take the value that means Zip64).
TEST(ZipWriter, RefusesMoreEntriesThanTheEndRecordCounts) {
    TMemoryStream output;
    TZipWriter writer(output);
    TMemoryStream empty;
    for (int i = 0; i < 0xFFFE; ++i) writer.AddStream(L"e" + std::to_wstring(i), empty, 0x00210000u);
    const int64_t size = output.Size();
    EXPECT_THROW(writer.AddStream(L"one-too-many", empty, 0x00210000u), EZipError);
    EXPECT_EQ(output.Size(), size);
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
    text.resize(1024 * 1024);
    return {
        {L"Program/Plugins/a.dll", RandomBytes(3000, 1), DosDateTime(2024, 5, 17, 13, 45, 22), "2024-05-17 13:45:22"},
        {L"Profiles/\u041F\u043E\u043B\u044C\u0437\u043E\u0432\u0430\u0442\u0435\u043B\u044C/\u041F\u043B\u0435\u0439\u043B\u0438\u0441\u0442.m3u",
         {'#', 'E', 'X', 'T', 'M', '3', 'U'}, DosDateTime(1999, 12, 31, 23, 59, 58), "1999-12-31 23:59:58"},
        {L"Program/empty.txt", {}, DosDateTime(1980, 1, 1, 0, 0, 0), "1980-01-01 00:00:00"},
        {L"Program/noise.bin", RandomBytes(200 * 1024, 2), DosDateTime(2107, 12, 31, 23, 59, 58), "2107-12-31 23:59:58"},
        {L"Program/YAVO.log", text, DosDateTime(2026, 2, 28, 7, 5, 3), "2026-02-28 07:05:02"},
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
    // Deflate really ran: the megabyte of repeated text shrinks to little.
    EXPECT_LT(std::filesystem::file_size(archive), 230u * 1024);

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
        EXPECT_EQ(line, WideToUtf8(f.name) + "|2048|8|" + f.expectedTime);
        const std::string content = ReadText(out / std::to_string(i));
        EXPECT_TRUE(content.size() == f.content.size() &&
                    std::memcmp(content.data(), f.content.data(), content.size()) == 0)
            << WideToUtf8(f.name) << ": content differs";
    }
    EXPECT_EQ(i, files.size());
}
#endif

}  // namespace
