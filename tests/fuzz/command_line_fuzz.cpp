// Fuzz target for the switch grammar: the input (UTF-8) is an argument
// string. The tokens must give back the string; every command must be a
// switch name without separators or a nameless one, with values trimmed and
// not empty; every switch must be found and read from its first occurrence;
// the executable's path in front must not change the arguments.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lib/command_line.h"
#include "lib/strings.h"

using namespace kwz;

namespace {

// The characters that a Word token or a parsed switch name must never contain.
bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'-' || c == L'/' || c == L'=' || c == L';' || c == L'\r' || c == L'\n';
}

// Rebuilds the input from the tokens in order, putting the removed quotes back around Quoted
// tokens, so any dropped, doubled or reordered character fails the final comparison.
void CheckTokens(const std::wstring& args) {
    std::wstring again;
    for (const TCommandLineToken& token : TokenizeCommandLine(args)) {
        switch (token.Kind) {
            case TCommandLineTokenKind::Quoted:
                FuzzCheck(token.Text.find(L'"') == std::wstring::npos, "a quoted token holds a quote");
                again += L'"' + token.Text + L'"';
                break;
            case TCommandLineTokenKind::Word:
                FuzzCheck(!token.Text.empty(), "an empty word");
                for (wchar_t c : token.Text) FuzzCheck(!IsSeparator(c), "a word holds a separator");
                again += token.Text;
                break;
            default:
                // Any kind other than Quoted or Word must carry exactly one character.
                FuzzCheck(token.Text.size() == 1, "a one-character token of another length");
                again += token.Text;
                break;
        }
    }
    FuzzCheck(again == args, "the tokens do not give the string back");
}

// True for a non-empty string whose first and last characters are above code 32, so neither end is
// a space or control character; e.g. L" a" fails and L"a b" passes.
bool Trimmed(const std::wstring& value) {
    return !value.empty() && static_cast<unsigned>(value.front()) >= 33 && static_cast<unsigned>(value.back()) >= 33;
}

void CheckCommands(const std::wstring& args) {
    const TKWZCommandLineProcessor::TCommands commands = TKWZCommandLineProcessor::Parse(args);
    for (const auto& command : commands) {
        for (wchar_t c : command.Name) FuzzCheck(!IsSeparator(c), "a switch name holds a separator");
        for (const std::wstring& value : command.Values) FuzzCheck(Trimmed(value), "a value is empty or untrimmed");
        if (command.Name.empty()) {
            FuzzCheck(!command.Values.empty(), "a nameless command without values");
            continue;
        }
        FuzzCheck(HasSwitch(args, command.Name), "a parsed switch is not found");
        // The first command of that name is the one read.
        const TKWZCommandLineProcessor::TCommand* first = nullptr;
        // The search starts from the beginning, so a later duplicate, compared with SameText, maps
        // back to its first occurrence. first is never null, because command itself is in
        // commands.
        for (const auto& candidate : commands)
            if (!first && !candidate.Name.empty() && SameText(candidate.Name, command.Name)) first = &candidate;
        std::wstring expected;
        // Joins the values of the first occurrence with ';', e.g. {"a","b"} gives "a;b", the
        // string GetSwitchValue must return.
        for (size_t i = 0; i < first->Values.size(); ++i) expected += (i ? L";" : L"") + first->Values[i];
        // Seeded with a non-empty marker, so a call that leaves value untouched cannot pass as an
        // empty result.
        std::wstring value = L"\x1";
        FuzzCheck(GetSwitchValue(args, command.Name, value) && value == expected, "a switch reads another value");
    }
    std::wstring value = L"\x1";
    // When AUTO is absent, the call must clear the marker, not leave it.
    if (!GetSwitchValue(args, L"AUTO", value)) FuzzCheck(value.empty(), "an absent switch leaves a value");
    const std::wstring stray = FindStrayText(args, {L"SILENT", L"UPDATE"});
    FuzzCheck(stray.empty() || Trimmed(stray), "stray text is untrimmed");
}

// A quoted path with a space and a bare name must both be removed, leaving what TrimControl makes
// of the arguments alone.
void CheckProgramName(const std::wstring& args) {
    FuzzCheck(StripProgramName(L"\"C:\\Program Files\\YAVO-Setup.exe\" " + args) == TrimControl(args),
          "a quoted program path changes the arguments");
    FuzzCheck(StripProgramName(L"YAVO-Setup.exe " + args) == TrimControl(args),
          "a program name changes the arguments");
    const std::wstring rest = StripProgramName(args);
    FuzzCheck(rest.empty() || Trimmed(rest), "the arguments are untrimmed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are converted once, and all three checks get the same string.
    const std::wstring args = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckTokens(args);
    CheckCommands(args);
    CheckProgramName(args);
    return 0;
}
