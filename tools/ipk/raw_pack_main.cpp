// ipk_raw_pack: writes a package whose entries carry exactly the names given,
// without the checks of "ipk pack", so that tests can hand readers the names
// that pack refuses (entries leaving the output folder, drive forms).
// Usage: ipk_raw_pack PACKAGE NAME FILE [NAME FILE...]
#include <cstdio>
#include <string>
#include <vector>

#include "core/package/package_builder.h"
#include "lib/exceptions.h"
#include "lib/streams.h"
#include "lib/strings.h"

namespace {

int Run(const std::vector<std::wstring>& args) {
    if (args.size() < 3 || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: ipk_raw_pack PACKAGE NAME FILE [NAME FILE...]\n");
        return 2;
    }
    try {
        TSetupPackageBuilder builder(SetupPackageSeed());
        for (size_t i = 1; i + 1 < args.size(); i += 2) {
            kwz::TFileStream file(args[i + 1], kwz::FileMode::OpenRead);
            builder.Add(file, args[i]);
        }
        builder.Commit(args[0], 4);
    } catch (const kwz::Exception& e) {
        std::fprintf(stderr, "ipk_raw_pack: %s\n", kwz::WideToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(std::vector<std::wstring>(argv + 1, argv + argc)); }
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.push_back(kwz::Utf8ToWide(argv[i]));
    return Run(args);
}
#endif
