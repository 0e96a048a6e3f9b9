// Loads arbitrary bytes as an INI file and as INI text, reads every key back
// and checks that saving and loading again is stable.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/ini_file.h"
#include "lib/strings.h"

using namespace kwz;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Sections with their lines; sections without lines are left out, as saving
// leaves them out.
std::wstring Dump(const TKWZIniFile& ini) {
    std::wstring out;
    for (size_t s = 0; s < ini.SectionCount(); ++s) {
        const TKWZIniFileSection& section = ini.Section(s);
        if (section.Count() == 0) continue;
        out += L'[' + section.Name() + L"]\n";
        for (size_t i = 0; i < section.Count(); ++i) out += section[i] + L'\n';
    }
    return out;
}

std::vector<uint8_t> Save(const TKWZIniFile& ini, TKWZTextEncoding encoding) {
    TMemoryStream stream;
    ini.SaveToStream(stream, encoding);
    return stream.Bytes();
}

// Every non-empty key reads the value of its first line; numbers and hex
// values parse without harm.
void ReadEverything(const TKWZIniFile& ini) {
    std::vector<std::wstring> keys;
    for (size_t s = 0; s < ini.SectionCount(); ++s) {
        const TKWZIniFileSection& section = ini.Section(s);
        Check(ini.SectionExists(section.Name()));
        ini.ReadSection(section.Name(), keys);
        for (size_t i = 0; i < section.Count(); ++i) {
            std::wstring key(section.Key(i));
            ptrdiff_t first = section.IndexOfKey(key);
            Check(first >= 0 && static_cast<size_t>(first) <= i);
            Check(ini.ReadString(section.Name(), key, L"\x1") == section.Value(static_cast<size_t>(first)));
            ini.ReadInteger(section.Name(), key, 0);
            TMemoryStream hex;
            if (ini.ReadStream(section.Name(), key, hex)) Check(hex.Size() * 2 == static_cast<int64_t>(section.Value(static_cast<size_t>(first)).size()));
        }
    }
}

void FuzzBytes(const uint8_t* data, size_t size) {
    TKWZIniFile ini;
    TReadOnlyMemoryStream input(data, size);
    ini.LoadFromStream(input);
    ReadEverything(ini);

    const std::wstring dump = Dump(ini);
    for (TKWZTextEncoding encoding :
         {TKWZTextEncoding::UTF16LE, TKWZTextEncoding::UTF16BE, TKWZTextEncoding::UTF8, TKWZTextEncoding::Ansi}) {
        std::vector<uint8_t> first = Save(ini, encoding);
        TKWZIniFile again;
        TMemoryStream stream(first);
        again.LoadFromStream(stream);
        if (encoding == TKWZTextEncoding::Ansi) continue;  // lossy by nature
        Check(again.Encoding() == encoding);
        // UTF-16 keeps every character; UTF-8 may replace unpaired surrogates
        // once, after which the text is stable.
        if (encoding != TKWZTextEncoding::UTF8) Check(Dump(again) == dump);
        Check(Save(again, encoding) == first);
    }

    // Assign copies sections and lines; Merge into a copy of itself changes nothing.
    TKWZIniFile copy;
    copy.Assign(&ini);
    Check(Dump(copy) == dump);
    copy.Merge(ini, false);
    Check(Dump(copy) == dump);
    // With overwrite a key may take the spelling of a later duplicate.
    copy.Merge(ini, true);
    Check(UpperCase(Dump(copy)) == UpperCase(dump));
}

void FuzzText(const uint8_t* data, size_t size) {
    std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    TKWZIniFile ini;
    ini.LoadFromText(text);
    ReadEverything(ini);

    // Section text read back and written again gives the same lines.
    ini.WriteSectionText(L"Fuzz", text);
    std::wstring once = ini.ReadSectionText(L"Fuzz");
    ini.WriteSectionText(L"Fuzz", once);
    Check(ini.ReadSectionText(L"Fuzz") == once);

    // A section's own line may be written back as its text, or loaded.
    const TKWZIniFileSection& first = ini.Section(0);
    if (first.Count() > 0 && !first[0].empty()) {
        std::wstring line = first[0];
        ini.WriteSectionText(first.Name(), first[0]);
        Check(first.Count() == 1 && first[0] == line);
        ini.LoadFromText(first[0]);
    }

    // A value holding the text survives as written (in memory).
    ini.WriteString(L"Fuzz", L"value", text);
    std::wstring value;
    Check(ini.TryReadString(L"Fuzz", L"value", value) && value == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes(data, size);
    FuzzText(data, size);
    return 0;
}
