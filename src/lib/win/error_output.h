// Error texts for runs that show no window: written where a deployment tool
// can read them without a screen.
#pragma once

#include <string>

namespace kwz {

// Sends the text to the debugger output (OutputDebugStringW) and, when the
// process has a standard error handle, writes it there as one line: to a
// console as it is, to a file or pipe in UTF-8.
void WriteErrorOutput(const std::wstring& text);

}  // namespace kwz
