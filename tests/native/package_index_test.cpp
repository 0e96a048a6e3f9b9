#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/package/lzma.h"
#include "core/package/package_builder.h"
#include "core/package/package_index.h"
#include "core/package/package_reader.h"
#include "lib/crc32.h"
#include "lib/rc4.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "package_fixture.h"

using namespace kwz;

namespace {

using Bytes = std::vector<uint8_t>;
using TFiles = std::vector<std::pair<std::wstring, Bytes>>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Bytes that LZMA cannot shrink, so that the coded stream is about as long.
Bytes Noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(random());
    return out;
}

Bytes Build(const TFiles& files, bool index, int level = 4) {
    return test_packages::BuildPackageBytes(files, SetupPackageSeed(), level, index);
}

// A package around any payload, with a correct header.
Bytes PackagePayload(const Bytes& payload) {
    TMemoryStream source(payload);
    TMemoryStream coded;
    TRC4State cipher = SetupPackageCipher(SetupPackageSeed());
    LZMACompress(source, coded, 4, [&cipher](uint8_t* data, size_t count) { TRC4::Crypt(cipher, data, data, count); });
    Bytes package(kSetupPackageHeaderSize);
    std::copy(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), package.begin());
    const uint32_t crc = TKWZHashCRC32::Calculate(payload.data(), payload.size());
    const auto size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        package[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
        package[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    package.insert(package.end(), coded.Bytes().begin(), coded.Bytes().end());
    return package;
}

Bytes ExtractBytes(const TSetupPackageReader& reader, const std::wstring& name) {
    std::unique_ptr<TMemoryStream> stream;
    EXPECT_TRUE(reader.Extract(name, stream)) << WideToUtf8(name);
    return stream ? stream->Bytes() : Bytes();
}

// A package source that delivers nothing from the gate on until it is
// opened: the reader's decoding then stands still where the test wants.
class TGatedStream : public TStream {
public:
    TGatedStream(Bytes bytes, size_t gate) : bytes_(std::move(bytes)), gate_(gate) {}

    size_t Read(void* buffer, size_t count) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (pos_ >= gate_) changed_.wait(lock, [this] { return open_; });
        const size_t limit = open_ ? bytes_.size() : gate_;
        const size_t n = std::min(count, limit - std::min(pos_, limit));
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        if (Counter) *Counter += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t base = origin == SeekOrigin::Begin     ? 0
                             : origin == SeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                             : static_cast<int64_t>(bytes_.size());
        pos_ = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(pos_);
    }
    void SetSize(int64_t) override {}
    std::atomic<size_t>* Counter = nullptr;  // counts the bytes read, if set

    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    Bytes bytes_;
    size_t gate_;
    size_t pos_ = 0;
    bool open_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

struct TGatedReader {
    TGatedStream* Gate;
    std::unique_ptr<TSetupPackageReader> Reader;
};

// A reader decoding in the background whose source stops at the gate.
TGatedReader OpenGated(const Bytes& package, size_t gate) {
    auto stream = std::make_unique<TGatedStream>(package, gate);
    TGatedStream* raw = stream.get();
    return {raw, std::make_unique<TSetupPackageReader>(std::move(stream), TPackageDecoding::InBackground)};
}

std::unique_ptr<TSetupPackageReader> OpenInBackground(const Bytes& package) {
    return std::make_unique<TSetupPackageReader>(std::make_unique<TMemoryStream>(package),
                                                 TPackageDecoding::InBackground);
}

const TFiles kFiles = {{L"a.txt", Text("alpha")}, {L"Empty.dat", {}}, {L"lib\\big.bin", Noise(300000, 1)}};

TEST(PackageIndex, BuilderPutsTheIndexFirstAndMovesTheFilesBehindIt) {
    const Bytes package = Build(kFiles, true);
    TMemoryStream stream(package);
    TSetupPackageReader reader(stream);
    const TSetupPackageFileTable& table = reader.FileTable();
    ASSERT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.Items(0).FileName, kPackageIndexName);
    EXPECT_EQ(table.Items(0).Offset, 0);
    // 24 bytes of header, per file 10 bytes and its UTF-16 name.
    EXPECT_EQ(table.Items(0).Size, 24 + 3 * 10 + 2 * (5 + 9 + 11));
    for (size_t i = 0; i < kFiles.size(); ++i) {
        EXPECT_EQ(table.Items(i + 1).FileName, kFiles[i].first);
        EXPECT_EQ(table.Items(i + 1).Offset, table.Items(i).Offset + table.Items(i).Size);
        EXPECT_EQ(ExtractBytes(reader, kFiles[i].first), kFiles[i].second);
    }
    // The index read from the payload's first bytes is the table.
    const Bytes index = ExtractBytes(reader, kPackageIndexName);
    TSetupPackageFileTable scanned;
    size_t needed = 0;
    ASSERT_EQ(ScanPackageIndex(index.data(), index.size(), static_cast<uint64_t>(reader.Data().Size()), scanned,
                               needed),
              TPackageIndexScan::Found);
    EXPECT_TRUE(SameFileTables(scanned, table));
    // Without the option the payload is the files and the table, as before.
    TMemoryStream plain(Build(kFiles, false));
    EXPECT_EQ(TSetupPackageReader(plain).FileTable().Count(), 3u);
}

TEST(PackageIndex, ScanWaitsForItsBytesAndRefusesWhatIsNoIndex) {
    TSetupPackageFileTable files;
    TSetupPackageFileTableItem& item = files.Add();
    item.FileName = L"ab";
    item.Size = 100;
    const Bytes index = BuildPackageIndex(files);  // 24 + 10 + 4 = 38 bytes
    ASSERT_EQ(index.size(), 38u);
    const uint64_t fits = 38 + 100 + 4 + 30;  // index, file, table length, table

    struct TCase {
        const char* what;
        size_t available;
        uint64_t payload;
        std::function<void(Bytes&)> change;
        TPackageIndexScan expected;
        size_t needed;
    };
    const std::vector<TCase> cases = {
        {"whole", 38, fits, nullptr, TPackageIndexScan::Found, 0},
        {"nothing yet", 0, fits, nullptr, TPackageIndexScan::NeedMore, 24},
        {"part of the magic", 7, fits, nullptr, TPackageIndexScan::NeedMore, 24},
        {"header only", 24, fits, nullptr, TPackageIndexScan::NeedMore, 38},
        {"all but one byte", 37, fits, nullptr, TPackageIndexScan::NeedMore, 38},
        {"other first file", 38, fits, [](Bytes& b) { b[3] = 'x'; }, TPackageIndexScan::Absent, 0},
        {"file beyond the payload", 38, 38 + 99 + 4, nullptr, TPackageIndexScan::Absent, 0},
        {"length beyond the payload", 24, 30, nullptr, TPackageIndexScan::Absent, 0},
        {"count beyond the length", 24, fits, [](Bytes& b) { b[20] = 9; }, TPackageIndexScan::Absent, 0},
        {"name beyond the length", 38, fits, [](Bytes& b) { b[24] = 3; }, TPackageIndexScan::Absent, 0},
        {"bytes left over", 38, fits, [](Bytes& b) { b[24] = 1; }, TPackageIndexScan::Absent, 0},
    };
    for (const TCase& c : cases) {
        Bytes bytes = index;
        if (c.change) c.change(bytes);
        TSetupPackageFileTable table;
        size_t needed = 0;
        EXPECT_EQ(ScanPackageIndex(bytes.data(), c.available, c.payload, table, needed), c.expected) << c.what;
        if (c.expected == TPackageIndexScan::NeedMore) EXPECT_EQ(needed, c.needed) << c.what;
        if (c.expected == TPackageIndexScan::Found) {
            ASSERT_EQ(table.Count(), 2u);
            EXPECT_EQ(table.Items(1).FileName, L"ab");
            EXPECT_EQ(table.Items(1).Offset, 38);
            EXPECT_EQ(table.Items(1).Size, 100);
        }
    }
}

TEST(PackageReaderInBackground, AnswersFromTheIndexWhileTheRestIsStillComing) {
    const Bytes package = Build(kFiles, true);
    // The gate lets through the header and the first coded bytes only: the
    // index, not the large file behind it.
    TGatedReader gated = OpenGated(package, kSetupPackageHeaderSize + 2000);
    TSetupPackageReader& reader = *gated.Reader;
    EXPECT_TRUE(reader.Contains(L"A.TXT"));
    EXPECT_TRUE(reader.Contains(L"lib\\big.bin"));
    EXPECT_FALSE(reader.Contains(L"missing.txt"));
    // A file the package does not hold is refused without waiting.
    std::unique_ptr<TMemoryStream> none;
    EXPECT_FALSE(reader.Extract(L"missing.txt", none));
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(reader.Locate(L"missing.txt", data, size));

    gated.Gate->Open();
    for (const auto& [name, bytes] : kFiles) EXPECT_EQ(ExtractBytes(reader, name), bytes);
    EXPECT_NO_THROW(reader.WaitUntilVerified());
    EXPECT_EQ(reader.FileTable().Count(), 4u);
}

TEST(PackageReaderInBackground, DamageFoundLateFailsEveryWaitButNotTheLookups) {
    Bytes package = Build(kFiles, true);
    package[package.size() / 2] ^= 0x40;  // inside the large file's coded bytes
    auto reader = OpenInBackground(package);
    EXPECT_TRUE(reader->Contains(L"a.txt"));
    EXPECT_THROW(reader->WaitUntilVerified(), ESetupPackageReadError);
    std::unique_ptr<TMemoryStream> stream;
    EXPECT_THROW(reader->Extract(L"a.txt", stream), ESetupPackageReadError);
    EXPECT_THROW(reader->FileTable(), ESetupPackageReadError);
    // Damage in the header is still refused by the constructor.
    Bytes badMagic = Build(kFiles, true);
    badMagic[0] = 'i';
    EXPECT_THROW(OpenInBackground(badMagic), ESetupPackageReadError);
}

// A package whose index lists "a.txt" (5 bytes, "alpha") right behind it,
// while its table gives the second entry as name, at offset (from the end of
// the index) and size: the checksum holds whatever the table says.
Bytes PackageWhoseTableSays(const std::wstring& name, int64_t offset, int64_t size) {
    TSetupPackageFileTable listed;
    TSetupPackageFileTableItem& file = listed.Add();
    file.FileName = L"a.txt";
    file.Size = 5;
    Bytes payload = BuildPackageIndex(listed);
    const auto indexSize = static_cast<int64_t>(payload.size());
    const Bytes content = Text("alpha");
    payload.insert(payload.end(), content.begin(), content.end());
    TSetupPackageFileTable table;
    TSetupPackageFileTableItem& own = table.Add();
    own.FileName = kPackageIndexName;
    own.Size = indexSize;
    TSetupPackageFileTableItem& other = table.Add();
    other.FileName = name;
    other.Offset = indexSize + offset;
    other.Size = size;
    TMemoryStream tableBytes;
    table.SaveToStream(tableBytes);
    payload.insert(payload.end(), tableBytes.Bytes().begin(), tableBytes.Bytes().end());
    const auto length = static_cast<uint32_t>(tableBytes.Bytes().size());
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(length >> (8 * i)));
    return PackagePayload(payload);
}

TEST(PackageReaderInBackground, AnIndexThatDisagreesWithTheTableIsDamage) {
    // The index names "a.txt", the table "b.txt": the checksum holds, but the
    // answers given from the index were wrong.
    const Bytes package = PackageWhoseTableSays(L"b.txt", 0, 5);
    auto reader = OpenInBackground(package);
    EXPECT_THROW(reader->WaitUntilVerified(), ESetupPackageReadError);
    // Read at once, the package opens: only a reader that answered early checks.
    TMemoryStream stream(package);
    EXPECT_EQ(ExtractBytes(TSetupPackageReader(stream), L"b.txt"), Text("alpha"));
}

// A table entry outside the payload (a negative offset, a huge size) is the
// stream read error, whether the package is read at once or in the
// background, and whether it is waited for or extracted.
TEST(PackageReaderInBackground, AnEntryOutsideThePayloadIsTheStreamReadError) {
    struct Row {
        int64_t offset, size;
    };
    const Row rows[] = {{-1000, 5}, {0, -1}, {0, 0x7FFFFFFFFFFFFFFF}, {0x7FFFFFFFFFFFFFF0, 5}, {0, 100000}};
    for (const Row& row : rows) {
        const Bytes package = PackageWhoseTableSays(L"a.txt", row.offset, row.size);
        auto reader = OpenInBackground(package);
        EXPECT_THROW(reader->WaitUntilVerified(), EReadError) << row.offset << " " << row.size;
        std::unique_ptr<TMemoryStream> out;
        EXPECT_THROW(reader->Extract(L"a.txt", out), EReadError) << row.offset << " " << row.size;
        TMemoryStream stream(package);
        TSetupPackageReader now(stream);
        EXPECT_THROW(now.Extract(L"a.txt", out), EReadError) << row.offset << " " << row.size;
        EXPECT_FALSE(out);
    }
}

TEST(PackageReaderInBackground, PackagesWithoutIndexAnswerOnceDecoded) {
    auto reader = OpenInBackground(Build(kFiles, false));
    EXPECT_TRUE(reader->Contains(L"empty.dat"));
    EXPECT_FALSE(reader->Contains(L"::index"));
    for (const auto& [name, bytes] : kFiles) EXPECT_EQ(ExtractBytes(*reader, name), bytes);
}

TEST(PackageReaderInBackground, ReaderGoneBeforeTheEndStopsItsDecoding) {
    // The reader goes while its decoding waits at the gate, which opens only
    // after that: the decoding then stops within the blocks it reads ahead
    // (1 MiB) instead of reading the 3 MB to the end.
    const Bytes package = Build({{L"index-first.txt", Text("x")}, {L"big.bin", Noise(3 << 20, 2)}}, true, 0);
    const size_t gate = 128 << 10;
    std::atomic<size_t> read{0};
    std::thread opener;
    {
        auto stream = std::make_unique<TGatedStream>(package, gate);
        TGatedStream* raw = stream.get();
        raw->Counter = &read;
        TSetupPackageReader reader(std::move(stream), TPackageDecoding::InBackground);
        EXPECT_TRUE(reader.Contains(L"big.bin"));
        opener = std::thread([raw] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            raw->Open();
        });
    }
    opener.join();
    EXPECT_LE(read.load(), gate + (size_t(3) << 19));
}

}  // namespace
