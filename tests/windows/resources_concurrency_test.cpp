// The wizard reads texts, images and files on the main thread while the
// worker extracts the product's files from the same packages: every read on
// either side must give what a read on its own gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../native/package_fixture.h"
#include "core/extract_action.h"
#include "core/installer.h"
#include "core/installer_action.h"
#include "core/installer_resources.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/image.h"
#include "scratch_folder.h"
#include "test_product.h"

using test_packages::TEntries;
using test_packages::Utf8File;

namespace {

constexpr int kFiles = 24;
constexpr int kRuns = 6;

// Content that differs at every offset of every file, so that bytes taken
// from a wrong offset never pass for the right ones.
std::string FileContent(int index) {
    const size_t words = 16 * 1024 + static_cast<size_t>(index % 8) * 4 * 1024;
    std::string bytes(words * 4, '\0');
    for (size_t w = 0; w < words; ++w) {
        const uint32_t value = (static_cast<uint32_t>(index) << 24) | static_cast<uint32_t>(w);
        for (int b = 0; b < 4; ++b) bytes[w * 4 + static_cast<size_t>(b)] = static_cast<char>(value >> (8 * b));
    }
    return bytes;
}

std::wstring FileName(int index) { return L"Data\\file" + std::to_wstring(index) + L".bin"; }

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Extracts every component of the script with the installer's extraction
// helper, reporting progress before each file (which waits for the main
// thread) and reading a text after it, as the extraction action does.
class ExtractComponents : public TInstallerAction {
public:
    void Execute() override {
        const auto& components = Resources().Script().Components;
        for (size_t i = 0; i < components.Count(); ++i) {
            SetProgress(static_cast<int32_t>((i + 1) * 100 / components.Count()));
            CurrentInstaller->ExtractHelper().Extract(components.Items(i));
            if (GetCommonText(L"Status").empty()) throw EInstallerInstallError(L"text lost");
        }
    }
};

class ExtractProduct : public TTestProductInfo {
public:
    std::wstring GetName() override { return L"YAVO"; }
    std::wstring GetFullVersion() override { return L"5.10"; }
    std::wstring GetHomePage() override { return L"https://yavo.example/"; }
    void PopulateActions(const TClassCallback<TInstallerAction>& callback) override {
        callback(ClassOf<TInstallerAction, ExtractComponents>(L"ExtractComponents"));
    }
};

// What the wizard reads, taken once.
struct Reads {
    std::vector<std::string> files;
    std::vector<std::wstring> texts;
    std::vector<uint8_t> pixels;

    bool operator==(const Reads&) const = default;
};

const wchar_t* const kKeys[] = {L"Title", L"Status", L"Dest", L"Long", L"Missing"};
const wchar_t* const kShown[] = {L"Data\\file3.bin", L"Data\\file11.bin", L"Data\\file20.bin", L"License.rtf"};

// Files first: right after the main thread has served a report, the worker
// takes its next file from the same package.
Reads ReadAsTheWizard(TInstallerResources& resources) {
    Reads reads;
    for (const wchar_t* name : kShown) {
        const auto file = resources.GetFile(name);
        reads.files.emplace_back(file->Bytes().begin(), file->Bytes().end());
    }
    for (const wchar_t* key : kKeys) reads.texts.push_back(resources.GetText(L"Common", key));
    reads.pixels = resources.LoadImage(L"header.png")->Pixels();
    return reads;
}

// A package made once and opened anew for each installer.
std::function<std::unique_ptr<TSetupPackageReader>()> PackageOf(const TEntries& entries) {
    TSetupPackageBuilder builder(SetupPackageSeed());
    for (const auto& [name, bytes] : entries) {
        kwz::TMemoryStream file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        builder.Add(file, name);
    }
    auto package = std::make_shared<kwz::TMemoryStream>();
    builder.Commit(*package, 1);
    return [package] {
        kwz::TReadOnlyMemoryStream stream(package->Memory(), static_cast<size_t>(package->Size()));
        return std::make_unique<TSetupPackageReader>(stream);
    };
}

class ResourcesConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream png(std::string(YAVO_SOURCE_DIR) + "/sample/setup/header.png", std::ios::binary);
        const std::string header((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        std::string components;
        for (int i = 0; i < kFiles; ++i) {
            product_.push_back({FileName(i), FileContent(i)});
            const std::string name = kwz::WideToUtf8(FileName(i));
            components += "<File name=\"$DEST" + name + "\">" + name + "</File>";
        }
        std::wstring english = testing_support::EnglishTexts(
            L"[Common]\r\nTitle=$NAME $VERSION\r\nStatus=Copying files to $DEST\r\nDest=$DEST\r\nLong=");
        for (int i = 0; i < 200; ++i) english += L"line " + std::to_wstring(i) + L"\\n";
        english += L"\r\n";
        for (int i = 0; i < 300; ++i) english += L"Filler" + std::to_wstring(i) + L"=x\r\n";
        setup_ = {{L"Install.xml", "<setup><product><Components>" + components + "</Components></product></setup>"},
                  {L"English.lng", Utf8File(english)},
                  {L"header.png", header},
                  {L"License.rtf", std::string(100000, 'L')}};
        builder_.Resources([setup = PackageOf(setup_), product = PackageOf(product_)] {
            return std::make_unique<TInstallerResources>(setup(), product());
        });
    }

    TEntries setup_, product_;
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, ExtractProduct>(L"ExtractProduct")};
};

TEST_F(ResourcesConcurrencyTest, WizardReadsWhileTheWorkerExtracts) {
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TScratchFolder dest;
        TInstaller installer(L"/AUTO=\"" + dest.Path() + L"\"");
        installer.Resources().InitializeLanguages([](TInstallerResources&) { return std::wstring(L"English.lng"); });
        const Reads alone = ReadAsTheWizard(installer.Resources());
        ASSERT_EQ(alone.files[0], FileContent(3));
        ASSERT_EQ(alone.texts[0], L"YAVO 5.10");

        // The main thread keeps reading, and serving the worker's
        // notifications between reads, until the run is over.
        installer.Start(false);
        int rounds = 0, differing = 0;
        while (installer.State() != TInstallerState::Finished) {
            if (!(ReadAsTheWizard(installer.Resources()) == alone)) ++differing;
            ++rounds;
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        installer.FreeThread();
        EXPECT_EQ(differing, 0) << "of " << rounds << " rounds";
        EXPECT_EQ(installer.ErrorText(), L"");
        for (int i = 0; i < kFiles; ++i)
            EXPECT_TRUE(ReadFileBytes(dest.Path() + FileName(i)) == FileContent(i)) << kwz::WideToUtf8(FileName(i));
    }
}

}  // namespace
