// ipk: packs, lists, extracts and verifies setup packages on the build host.
#include <cstdio>
#include <string>
#include <vector>

#include "ipk_commands.h"
#include "lib/strings.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

int wmain(int argc, wchar_t** argv) {
    // Listings are UTF-8 with bare line feeds on every host.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return ipk::Run(args, stdout, stderr);
}

#else

int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.push_back(kwz::Utf8ToWide(argv[i]));
    return ipk::Run(args, stdout, stderr);
}

#endif
