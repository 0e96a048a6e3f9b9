/*
 * Splits an argument string into switches and their values. TokenizeCommandLine cuts the text into
 * spaces, quoted runs, lone quotes, single delimiter characters and words. Parser walks those
 * tokens as a state machine: it collects loose text in a buffer and flushes it into the current
 * switch's values, or into a nameless command when no switch is open. HasSwitch, GetSwitchValue
 * and FindStrayText each parse the whole string again and look up the result.
 */
#include "command_line.h"

#include "strings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kwz {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsDelimiter(wchar_t c) {
    return c == L'-' || c == L'/' || c == L'=' || c == L';' || c == L'\r' || c == L'\n';
}

bool IsDelimiterToken(const TCommandLineToken& t, wchar_t c) {
    return t.Kind == TCommandLineTokenKind::Delimiter && t.Text.size() == 1 && t.Text[0] == c;
}

// A word that begins with a drive ("C:") or a network share ("\\").
bool BeginsWithDrive(const std::wstring& word) {
    if (word.size() >= 2 && word[0] == L'\\' && word[1] == L'\\') return true;
    if (word.size() >= 2 && word[1] == L':') {
        return IsAsciiLetter(word[0]);
    }
    return false;
}

// Start expects a new item; Prefix follows "/" or "-"; Name follows a switch name; Equals follows
// "="; Value gathers text for the current switch or for loose text.
enum class State { Start, Prefix, Name, Equals, Value };

// The state machine that turns tokens into commands.
class Parser {
public:
    // previous_ points into tokens, which stays unchanged during the loop. The final Flush stores
    // whatever text is still in the buffer.
    TKWZCommandLineProcessor::TCommands Run(std::wstring_view args) {
        std::vector<TCommandLineToken> tokens = TokenizeCommandLine(args);
        for (const auto& token : tokens) {
            Handle(token);
            previous_ = &token;
        }
        Flush();
        return std::move(commands_);
    }

private:
    void Handle(const TCommandLineToken& t) {
        switch (state_) {
            case State::Start: return OnStart(t);
            case State::Prefix: return OnPrefix(t);
            case State::Name: return OnName(t);
            case State::Equals: return OnEquals(t);
            case State::Value: return OnValue(t);
        }
    }

    // "-" starts a switch unless bare text is pending before any switch.
    bool DashStartsSwitch() const { return !commands_.empty() || buffer_.empty(); }

    // Text that starts no switch takes the token before it (usually a space) into the buffer, so
    // loose words keep their spacing: "a b" gives one nameless value "a b". A dash after loose
    // text that comes before any switch stays text, so "abc -x" is one value.
    void OnStart(const TCommandLineToken& t) {
        if (IsDelimiterToken(t, L'/')) {
            state_ = State::Prefix;
            return;
        }
        if (IsDelimiterToken(t, L'-') && DashStartsSwitch()) {
            state_ = State::Prefix;
            return;
        }
        if (t.Kind == TCommandLineTokenKind::Quoted && IsQuotedSwitch(t.Text)) {
            OnQuotedSwitch(t.Text);
            return;
        }
        if (previous_) buffer_ += previous_->Text;
        state_ = State::Value;
        OnValue(t);
    }

    // A whole switch in double quotes, as scripting hosts quote an argument
    // that holds a space: "/AUTO=C:\x y" reads as /AUTO="C:\x y".
    bool IsQuotedSwitch(const std::wstring& text) const {
        if (text.size() < 2 || !IsAsciiLetter(text[1])) return false;
        return text[0] == L'/' || (text[0] == L'-' && DashStartsSwitch());
    }

    // The name runs to the first space or delimiter; after "=" or a space
    // the rest of the quoted text is one value, spaces included; any other
    // delimiter begins the value (as /NO-BACKUP does unquoted).
    void OnQuotedSwitch(const std::wstring& text) {
        // "/AUTO=C:\x y" stops the name at "=", giving switch AUTO with value "C:\x y" and state
        // Equals. "/Q" has no value and leaves the state at Name.
        size_t end = 1;
        while (end < text.size() && text[end] != L' ' && !IsDelimiter(text[end])) ++end;
        Flush();
        commands_.push_back({text.substr(1, end - 1), {}});
        current_ = commands_.size() - 1;
        if (end == text.size()) {
            state_ = State::Name;
            return;
        }
        const size_t valueStart = (text[end] == L'=' || text[end] == L' ') ? end + 1 : end;
        AddValue(text.substr(valueStart));
        state_ = State::Equals;
    }

    // A prefix followed by anything but a word starts no switch. The prefix character goes back
    // into the text after a space, and the token is handled as value text.
    void OnPrefix(const TCommandLineToken& t) {
        if (t.Kind == TCommandLineTokenKind::Word) {
            Flush();
            commands_.push_back({t.Text, {}});
            current_ = commands_.size() - 1;
            state_ = State::Name;
            return;
        }
        buffer_ += L' ';
        if (previous_) buffer_ += previous_->Text;
        state_ = State::Value;
        OnValue(t);
    }

    void OnName(const TCommandLineToken& t) {
        if (IsDelimiterToken(t, L'=')) {
            state_ = State::Equals;
            return;
        }
        state_ = State::Value;
        OnValue(t);
    }

    // In Equals, words and quoted pieces join one value until a space ends the switch, and ";"
    // splits values: "/A=x;y" gives A the values x and y. A lone quote is dropped here.
    void OnEquals(const TCommandLineToken& t) {
        switch (t.Kind) {
            case TCommandLineTokenKind::Space:
                Flush();
                current_ = kNone;
                state_ = State::Start;
                return;
            case TCommandLineTokenKind::Delimiter:
                if (t.Text == L";")
                    Flush();
                else
                    buffer_ += t.Text;
                return;
            case TCommandLineTokenKind::Quoted:
            case TCommandLineTokenKind::Word:
                OnValue(t);  // stays in Equals
                return;
            case TCommandLineTokenKind::LoneQuote:
                return;
        }
    }

    // A space only returns to Start without closing the switch, so "/A x y" still gives A the
    // value "x y". A word that begins with a drive or share flushes first, so "/A C:\x D:\y" gives
    // A two values. A quoted piece always becomes a value of its own.
    void OnValue(const TCommandLineToken& t) {
        switch (t.Kind) {
            case TCommandLineTokenKind::Space:
                state_ = State::Start;
                return;
            case TCommandLineTokenKind::Delimiter:
                if (t.Text == L"\r" || t.Text == L"\n")
                    Flush();
                else
                    buffer_ += t.Text;
                return;
            case TCommandLineTokenKind::LoneQuote:
                buffer_ += t.Text;
                return;
            case TCommandLineTokenKind::Quoted:
                Flush();
                AddValue(t.Text);
                return;
            case TCommandLineTokenKind::Word:
                if (BeginsWithDrive(t.Text)) Flush();
                buffer_ += t.Text;
                return;
        }
    }

    void Flush() {
        AddValue(buffer_);
        buffer_.clear();
    }

    // Values that TrimControl leaves empty are dropped. With no open switch, a nameless command is
    // created to take the value.
    void AddValue(const std::wstring& raw) {
        std::wstring value = TrimControl(raw);
        if (value.empty()) return;
        if (current_ == kNone) {
            commands_.push_back({std::wstring(), {}});
            current_ = commands_.size() - 1;
        }
        commands_[current_].Values.push_back(std::move(value));
    }

    static constexpr size_t kNone = static_cast<size_t>(-1);
    TKWZCommandLineProcessor::TCommands commands_;
    size_t current_ = kNone;
    std::wstring buffer_;
    const TCommandLineToken* previous_ = nullptr;
    State state_ = State::Start;
};

// Nameless commands never match, and the first match wins when a switch occurs twice.
const TKWZCommandLineProcessor::TCommand* FindSwitch(const TKWZCommandLineProcessor::TCommands& commands,
                                                     std::wstring_view name) {
    for (const auto& command : commands)
        if (!command.Name.empty() && SameText(command.Name, name)) return &command;
    return nullptr;
}

}  // namespace

// Quotes do not escape: the next double quote closes the run, so "" gives an empty Quoted token. A
// quote with no partner becomes a LoneQuote, and the text after it is tokenized as usual.
std::vector<TCommandLineToken> TokenizeCommandLine(std::wstring_view args) {
    std::vector<TCommandLineToken> tokens;
    size_t i = 0;
    while (i < args.size()) {
        wchar_t c = args[i];
        if (c == L' ') {
            tokens.push_back({TCommandLineTokenKind::Space, L" "});
            ++i;
        } else if (c == L'"') {
            size_t close = args.find(L'"', i + 1);
            if (close == std::wstring_view::npos) {
                tokens.push_back({TCommandLineTokenKind::LoneQuote, L"\""});
                ++i;
            } else {
                tokens.push_back({TCommandLineTokenKind::Quoted, std::wstring(args.substr(i + 1, close - i - 1))});
                i = close + 1;
            }
        } else if (IsDelimiter(c)) {
            tokens.push_back({TCommandLineTokenKind::Delimiter, std::wstring(1, c)});
            ++i;
        } else {
            size_t end = i;
            // A double quote inside a word belongs to the word.
            while (end < args.size() && args[end] != L' ' && !IsDelimiter(args[end])) ++end;
            tokens.push_back({TCommandLineTokenKind::Word, std::wstring(args.substr(i, end - i))});
            i = end;
        }
    }
    return tokens;
}

TKWZCommandLineProcessor::TCommands TKWZCommandLineProcessor::Parse(std::wstring_view args) {
    return Parser().Run(args);
}

// A first token quoted with " or ' ends at its matching quote: for "C:\a b\x.exe" /Q the result is
// "/Q". Unquoted, it ends at a space, CR or LF, but not at a tab.
std::wstring StripProgramName(std::wstring_view commandLine) {
    std::wstring line = TrimControl(commandLine);
    size_t i = 0;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\r' || line[i] == L'\n' || line[i] == L'\t' ||
                               line[i] == L'\0'))
        ++i;
    if (i >= line.size()) return std::wstring();
    size_t rest;
    wchar_t c = line[i];
    if ((c == L'"' || c == L'\'') && line.find(c, i + 1) != std::wstring::npos) {
        rest = line.find(c, i + 1) + 1;
    } else if (c == L'"' || c == L'\'') {
        rest = i + 1;  // a lone quote is a token by itself
    } else {
        rest = i;
        while (rest < line.size() && line[rest] != L' ' && line[rest] != L'\r' && line[rest] != L'\n') ++rest;
    }
    return TrimControl(std::wstring_view(line).substr(rest));
}

std::wstring GetCommandLineArgs() {
#ifdef _WIN32
    return StripProgramName(GetCommandLineW());
#else
    return std::wstring();
#endif
}

bool HasSwitch(std::wstring_view args, std::wstring_view name) {
    return FindSwitch(TKWZCommandLineProcessor::Parse(args), name) != nullptr;
}

// Returns true for a switch that occurs but has no values, leaving value empty.
bool GetSwitchValue(std::wstring_view args, std::wstring_view name, std::wstring& value) {
    value.clear();
    auto commands = TKWZCommandLineProcessor::Parse(args);
    const auto* command = FindSwitch(commands, name);
    if (!command) return false;
    for (size_t i = 0; i < command->Values.size(); ++i) {
        if (i) value += L';';
        value += command->Values[i];
    }
    return true;
}

// Commands with no values are skipped. A nameless command, or a named one listed in
// switchesWithoutValue, gives its first value.
std::wstring FindStrayText(std::wstring_view args, std::initializer_list<std::wstring_view> switchesWithoutValue) {
    for (const auto& command : TKWZCommandLineProcessor::Parse(args)) {
        if (command.Values.empty()) continue;
        bool stray = command.Name.empty();
        for (auto name : switchesWithoutValue) stray = stray || SameText(command.Name, name);
        if (stray) return command.Values.front();
    }
    return std::wstring();
}

}  // namespace kwz
