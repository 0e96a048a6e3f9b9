// The commands of the host tool ipk: pack, list, extract, verify.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ipk {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// Runs one command line (without the program name). Listings go to out as
// UTF-8; messages go to err.
int Run(const std::vector<std::wstring>& args, std::FILE* out, std::FILE* err);

}  // namespace ipk
