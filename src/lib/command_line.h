// Command-line switches: "/NAME=value", "-NAME value", quoted values.
// Every call parses anew; nothing is cached.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwz {

class TKWZCommandLineProcessor {
public:
    // One switch: its name (empty for values that belong to no switch) and its
    // values in order.
    struct TCommand {
        std::wstring Name;
        std::vector<std::wstring> Values;
    };
    using TCommands = std::vector<TCommand>;

    // Cuts the argument string into commands by the switch grammar.
    static TCommands Parse(std::wstring_view args);
};

// Token kinds of the switch grammar.
enum class TCommandLineTokenKind { Space, Quoted, LoneQuote, Delimiter, Word };

struct TCommandLineToken {
    TCommandLineTokenKind Kind;
    std::wstring Text;  // quoted: the text between the quotes
};

std::vector<TCommandLineToken> TokenizeCommandLine(std::wstring_view args);

// The arguments of a full command line: the line without its first token
// (the executable's path), trimmed of characters below 33.
std::wstring StripProgramName(std::wstring_view commandLine);

// The process's arguments without the executable's path (Windows: from the
// process command line; elsewhere there is none and the result is empty).
std::wstring GetCommandLineArgs();

bool HasSwitch(std::wstring_view args, std::wstring_view name);
// Value receives the switch's values joined by ";" (empty when it has none or
// does not occur).
bool GetSwitchValue(std::wstring_view args, std::wstring_view name, std::wstring& value);

// The first piece of text that no switch takes: a value that belongs to no
// switch, or one given to a switch that takes none (switchesWithoutValue).
// Empty when every value has its switch. /PATH=C:\Program Files\Player
// leaves "Files\Player" to no switch.
std::wstring FindStrayText(std::wstring_view args, std::initializer_list<std::wstring_view> switchesWithoutValue);

}  // namespace kwz
