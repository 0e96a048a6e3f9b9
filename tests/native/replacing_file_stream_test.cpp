// Files written beside their target and moved over it when complete: a write
// that fails half-way leaves the previous file and nothing else.
#include "lib/replacing_file_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "lib/exceptions.h"
#include "lib/strings.h"

using namespace kwz;

namespace {

class ReplacingFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("replacing_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        TReplacingFileStream::FailWriteAfter(-1);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
    std::string Read(const char* name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const char* name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    std::filesystem::path dir_;
};

TEST_F(ReplacingFile, TargetChangesOnlyWhenTheFileIsComplete) {
    Write("target.bin", "old");
    {
        TReplacingFileStream file(Path("target.bin"));
        file.WriteBuffer("new content", 11);
        EXPECT_EQ(Read("target.bin"), "old");  // not yet
        EXPECT_EQ(FileCount(), 2u);
        file.Commit();
    }
    EXPECT_EQ(Read("target.bin"), "new content");
    EXPECT_EQ(FileCount(), 1u);

    // Dropped without a commit: the target stays, the temporary file goes.
    { TReplacingFileStream(Path("target.bin")).WriteBuffer("lost", 4); }
    EXPECT_EQ(Read("target.bin"), "new content");
    EXPECT_EQ(FileCount(), 1u);

    // A new target is created.
    {
        TReplacingFileStream file(Path("fresh.bin"));
        file.WriteBuffer("x", 1);
        file.Commit();
    }
    EXPECT_EQ(Read("fresh.bin"), "x");
    EXPECT_THROW(TReplacingFileStream(Path("missing-folder/x.bin")), EFOpenError);
}

// The temporary name the system gives is told apart from the user's names, so
// that a later run can remove what an interrupted one left.
TEST_F(ReplacingFile, TemporaryNamesAreRecognised) {
    TReplacingFileStream file(Path("target.bin"));
    EXPECT_TRUE(TReplacingFileStream::IsTempName(std::filesystem::path(file.TempName()).filename().wstring()));
#ifdef _WIN32
    for (const wchar_t* name : {L"~yp1.tmp", L"~ypFFFF.tmp", L"~YPa0b.TMP"})
        EXPECT_TRUE(TReplacingFileStream::IsTempName(name)) << WideToUtf8(name);
    for (const wchar_t* name : {L"~yp.tmp", L"~yp12345.tmp", L"~ypG1.tmp", L"~yp12.tmp.txt", L"x~yp12.tmp", L"~yp12.tm"})
        EXPECT_FALSE(TReplacingFileStream::IsTempName(name)) << WideToUtf8(name);
#endif
}

TEST_F(ReplacingFile, FailedWriteLeavesThePreviousFileAndNoTemporary) {
    Write("target.bin", "old");
    TReplacingFileStream::FailWriteAfter(1);
    {
        TReplacingFileStream file(Path("target.bin"));
        file.WriteBuffer("first", 5);
        EXPECT_THROW(file.WriteBuffer("second", 6), EWriteError);
    }
    EXPECT_EQ(Read("target.bin"), "old");
    EXPECT_EQ(FileCount(), 1u);
    // The seam fires once.
    {
        TReplacingFileStream file(Path("target.bin"));
        file.WriteBuffer("again", 5);
        file.Commit();
    }
    EXPECT_EQ(Read("target.bin"), "again");
}

// The uninstaller's data package: a commit that fails keeps the previous one.
TEST_F(ReplacingFile, PackageCommitThatFailsKeepsThePreviousPackage) {
    const std::wstring path = Path("Uninstall.dat");
    auto commit = [&](const std::string& content) {
        TSetupPackageBuilder builder(SetupPackageSeed());
        TMemoryStream ini(std::vector<uint8_t>(content.begin(), content.end()));
        builder.Add(ini, L"Uninstall.ini");
        builder.Commit(path, 4);
    };
    commit("first");
    TReplacingFileStream::FailWriteAfter(0);
    EXPECT_THROW(commit("second"), EWriteError);
    EXPECT_EQ(FileCount(), 1u);
    TSetupPackageReader reader(path);
    std::unique_ptr<TMemoryStream> ini;
    ASSERT_TRUE(reader.Extract(L"Uninstall.ini", ini));
    EXPECT_EQ(std::string(ini->Bytes().begin(), ini->Bytes().end()), "first");
}

}  // namespace
