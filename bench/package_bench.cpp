// Package format speed and memory on a real folder, one run of everything:
//   bare decode   the LZMA SDK decoding the (deciphered) stream into a buffer
//   package open  the reader: decipher + decode + checksum + file table
//   extract all   every file copied out of an opened reader
//   bare encode   the LZMA SDK encoding the payload, memory to memory
//   package build the builder: files in, checksum, encode, encipher
// and the ratios open/bare and build/bare (targets: at most 1.05), plus the
// peak memory of opening (target: at most payload + 8 MiB), measured in a
// child process that opens the package from a file.
//
// Usage: package_bench FOLDER [LEVEL=4] [DECODE_RUNS=5] [ENCODE_RUNS=1]
// Each step takes the best of its runs (DECODE_RUNS for the decoding steps,
// ENCODE_RUNS for the encoding ones); bare and package runs take turns, so
// that load from elsewhere hits both alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "core/package/setup_package.h"
#include "lib/rc4.h"
#include "lib/streams.h"
#include "lib/strings.h"

extern "C" {
#include <LzmaDec.h>
#include <LzmaEnc.h>
}

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void* Alloc(void*, size_t size) { return std::malloc(size ? size : 1); }
void Free(void*, void* p) { std::free(p); }
ISzAlloc g_alloc = {Alloc, Free};

double Seconds(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MBps(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

struct TFile {
    std::wstring Name;
    Bytes Data;
};

std::vector<TFile> LoadFolder(const fs::path& root) {
    std::vector<TFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        TFile file;
        file.Name = kwz::Utf8ToWide(entry.path().lexically_relative(root).string());
        std::replace(file.Name.begin(), file.Name.end(), L'/', L'\\');
        file.Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const TFile& a, const TFile& b) { return a.Name < b.Name; });
    return files;
}

size_t ReadStatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

// Child mode: open the package file and print "baseline peak" in KiB.
int MeasureOpen(const char* path) {
    size_t before = ReadStatusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak restarts from here
    {
        TSetupPackageReader reader(kwz::Utf8ToWide(path));
        std::printf("%zu %zu %zu\n", before, ReadStatusKiB("VmHWM:"), static_cast<size_t>(reader.Data().Size()));
    }
    return 0;
}

// Runs this program in open-measuring mode; returns the peak above the
// baseline in bytes.
double PeakOfOpening(const std::string& packagePath) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl("/proc/self/exe", "package_bench", "--measure-open", packagePath.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    char text[256] = {};
    ssize_t n = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t before = 0, peak = 0, payload = 0;
    if (n <= 0 || std::sscanf(text, "%zu %zu %zu", &before, &peak, &payload) != 3) return -1;
    return (static_cast<double>(peak) - static_cast<double>(before)) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--measure-open") return MeasureOpen(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: package_bench FOLDER [LEVEL=4] [DECODE_RUNS=5] [ENCODE_RUNS=1]\n");
        return 2;
    }
    int level = argc > 2 ? std::atoi(argv[2]) : 4;
    int decodeRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    int encodeRuns = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    const uint32_t seed = SetupPackageSeed();

    std::vector<TFile> files = LoadFolder(argv[1]);
    size_t fileBytes = 0;
    for (const TFile& f : files) fileBytes += f.Data.size();
    std::printf("folder %s: %zu files, %.1f MB; level %d\n", argv[1], files.size(), fileBytes / 1e6, level);

    // --- encoding: package build and the bare encoder on its payload take turns ---
    Bytes package;
    Bytes payload;
    double build = 1e100, bareEncode = 1e100;
    size_t bareSize = 0;
    for (int run = 0; run < encodeRuns; ++run) {
        kwz::TMemoryStream out;
        TSetupPackageBuilder builder(seed);
        build = std::min(build, Seconds([&] {
                             for (const TFile& f : files) {
                                 kwz::TReadOnlyMemoryStream in(f.Data.data(), f.Data.size());
                                 builder.Add(in, f.Name);
                             }
                             builder.Commit(out, level);
                         }));
        package = std::move(out.Bytes());
        payload.resize(static_cast<size_t>(builder.Data().Size()));
        builder.Data().SetPosition(0);
        builder.Data().ReadBuffer(payload.data(), payload.size());

        Bytes bare(payload.size() + payload.size() / 3 + 1024);
        bareEncode = std::min(bareEncode, Seconds([&] {
                                  CLzmaEncProps props;
                                  LzmaEncProps_Init(&props);
                                  props.level = level;
                                  Byte header[LZMA_PROPS_SIZE];
                                  SizeT headerSize = LZMA_PROPS_SIZE;
                                  SizeT outSize = bare.size();
                                  int r = LzmaEncode(bare.data(), &outSize, payload.data(), payload.size(), &props,
                                                     header, &headerSize, 0, nullptr, &g_alloc, &g_alloc);
                                  if (r != SZ_OK) std::fprintf(stderr, "LzmaEncode failed: %d\n", r);
                                  bareSize = outSize + headerSize;
                              }));
    }

    // The deciphered stream, for the bare decoder.
    Bytes stream(package.begin() + kSetupPackageHeaderSize, package.end());
    kwz::TRC4State cipher = SetupPackageCipher(seed);
    kwz::TRC4::Crypt(cipher, stream.data(), stream.data(), stream.size());

    // --- decoding: bare decoder and package open take turns ---
    double bareDecode = 1e100, open = 1e100, extract = 1e100;
    for (int run = 0; run < decodeRuns; ++run) {
        bareDecode = std::min(bareDecode, Seconds([&] {
                                  std::unique_ptr<uint8_t[]> out(new uint8_t[payload.size()]);
                                  SizeT outSize = payload.size();
                                  SizeT inSize = stream.size() - LZMA_PROPS_SIZE;
                                  ELzmaStatus status;
                                  int r = LzmaDecode(out.get(), &outSize, stream.data() + LZMA_PROPS_SIZE, &inSize,
                                                     stream.data(), LZMA_PROPS_SIZE, LZMA_FINISH_END, &status,
                                                     &g_alloc);
                                  if (r != SZ_OK || outSize != payload.size())
                                      std::fprintf(stderr, "LzmaDecode failed: %d\n", r);
                              }));
        std::unique_ptr<TSetupPackageReader> reader;
        open = std::min(open, Seconds([&] {
                            kwz::TReadOnlyMemoryStream in(package.data(), package.size());
                            reader = std::make_unique<TSetupPackageReader>(in, seed);
                        }));
        extract = std::min(extract, Seconds([&] {
                               for (const TFile& f : files) {
                                   std::unique_ptr<kwz::TMemoryStream> copy;
                                   reader->Extract(f.Name, copy);
                               }
                           }));
    }

    std::string path = (fs::temp_directory_path() / "package_bench.ipk").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    }
    double peak = PeakOfOpening(path);
    fs::remove(path);

    size_t n = payload.size();
    std::printf("payload %.1f MB, package %.1f MB (%.1f%%), bare stream %.1f MB\n", n / 1e6, package.size() / 1e6,
                100.0 * package.size() / n, bareSize / 1e6);
    std::printf("%-14s %9s %10s\n", "step", "seconds", "MB/s");
    std::printf("%-14s %9.3f %10.1f\n", "bare decode", bareDecode, MBps(n, bareDecode));
    std::printf("%-14s %9.3f %10.1f\n", "package open", open, MBps(n, open));
    std::printf("%-14s %9.3f %10.1f\n", "extract all", extract, MBps(fileBytes, extract));
    std::printf("%-14s %9.3f %10.1f\n", "bare encode", bareEncode, MBps(n, bareEncode));
    std::printf("%-14s %9.3f %10.1f\n", "package build", build, MBps(n, build));
    std::printf("open/bare decode  %.3f (target <= 1.05)\n", open / bareDecode);
    std::printf("build/bare encode %.3f (target <= 1.05)\n", build / bareEncode);
    std::printf("peak memory of opening %.1f MiB = payload + %.1f MiB (target: payload + 8 MiB)\n", peak / 1048576.0,
                (peak - static_cast<double>(n)) / 1048576.0);
    return 0;
}
