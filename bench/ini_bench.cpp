// Builds language files of 5,000 to 40,000 lines (many sections of a few
// dozen keys, as language files have), loads them and looks up every key.
// Prints the best of several runs per step, in total and per line: the
// per-line figures staying flat as the file grows shows linear behaviour.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/ini_file.h"

using namespace kwz;

namespace {

struct TKey {
    std::wstring Section;
    std::wstring Key;
};

struct TLanguageFile {
    std::wstring Text;
    std::vector<TKey> Keys;  // in file order
};

// A language file of about `lines` lines in sections of `perSection` keys.
TLanguageFile MakeLanguageFile(size_t lines, size_t perSection) {
    TLanguageFile file;
    size_t written = 0;
    for (size_t s = 0; written < lines; ++s) {
        std::wstring section = L"TInstallerPage" + std::to_wstring(s);
        file.Text += L"[" + section + L"]\r\n";
        ++written;
        for (size_t k = 0; k < perSection && written < lines; ++k, ++written) {
            std::wstring key = L"lbControl" + std::to_wstring(k);
            file.Text += key + L"=Text of control " + std::to_wstring(k) + L" on page " + std::to_wstring(s) +
                         L", with some length to it\r\n";
            file.Keys.push_back({section, key});
        }
        file.Text += L"\r\n";
    }
    return file;
}

// Best of `runs` timings of f, in seconds.
double Best(int runs, const std::function<void()>& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Results are summed here and printed, so that no work is optimised away.
size_t g_sink = 0;

size_t LookUpAll(const TKWZIniFile& ini, const std::vector<TKey>& keys) {
    size_t found = 0;
    std::wstring value;
    for (const TKey& k : keys) found += ini.TryReadString(k.Section, k.Key, value) ? 1 : 0;
    return found;
}

void Row(const char* step, size_t lines, double seconds) {
    std::printf("  %-34s %9.3f ms %9.1f ns/line\n", step, seconds * 1e3, seconds * 1e9 / static_cast<double>(lines));
}

void LanguageFileRun(size_t lines) {
    const size_t perSection = 40;
    TLanguageFile file = MakeLanguageFile(lines, perSection);
    std::vector<uint8_t> utf16 = ByteOrderMark(TKWZTextEncoding::UTF16LE);
    std::vector<uint8_t> body = EncodeText(file.Text, TKWZTextEncoding::UTF16LE);
    utf16.insert(utf16.end(), body.begin(), body.end());

    TKWZIniFile ini;
    std::printf("%zu lines, %zu sections, %zu keys, %zu bytes as UTF-16\n", lines,
                (lines + perSection) / (perSection + 1), file.Keys.size(), utf16.size());

    Row("LoadFromText", lines, Best(5, [&] { ini.LoadFromText(file.Text); }));
    Row("LoadFromStream (UTF-16 bytes)", lines, Best(5, [&] {
            TMemoryStream stream(utf16);
            ini.LoadFromStream(stream);
        }));
    Row("SaveToStream (UTF-16)", lines, Best(5, [&] {
            TMemoryStream stream;
            ini.SaveToStream(stream);
            g_sink += stream.Bytes().size();
        }));

    // A freshly loaded object, so that these lookups also compute and cache
    // the lines' key hashes.
    double cold = 1e30;
    for (int run = 0; run < 5; ++run) {
        TKWZIniFile fresh;
        fresh.LoadFromText(file.Text);
        cold = std::min(cold, Best(1, [&] { g_sink += LookUpAll(fresh, file.Keys); }));
    }
    Row("every key, file order, first time", lines, cold);
    Row("every key, file order, again", lines, Best(5, [&] { g_sink += LookUpAll(ini, file.Keys); }));

    std::vector<TKey> shuffled = file.Keys;
    std::mt19937 random(12345);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    Row("every key, random order", lines, Best(5, [&] { g_sink += LookUpAll(ini, shuffled); }));

    if (LookUpAll(ini, file.Keys) != file.Keys.size()) std::printf("  ERROR: keys missing\n");
}

// One section holding every line: each lookup walks the section, so the
// cost grows with the square of its size.
void SingleSectionRun(size_t lines) {
    TLanguageFile file = MakeLanguageFile(lines, lines);
    TKWZIniFile ini;
    ini.LoadFromText(file.Text);
    LookUpAll(ini, file.Keys);
    Row(("every key, one section of " + std::to_string(lines)).c_str(), lines,
        Best(3, [&] { g_sink += LookUpAll(ini, file.Keys); }));
}

}  // namespace

int main() {
    std::printf("Language files in sections of 40 keys (best of 5 runs):\n");
    for (size_t lines : {5000u, 10000u, 20000u, 40000u}) LanguageFileRun(lines);
    std::printf("\nFor comparison, a single large section (best of 3 runs):\n");
    for (size_t lines : {1000u, 2000u, 4000u}) SingleSectionRun(lines);
    std::printf("(checksum %zu)\n", g_sink);
    return 0;
}
