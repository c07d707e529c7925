// ztplay: a small host for ZTPlayer that uses only its public headers.
//
// To integrate the library, start with PlayFile() in file_play.cpp and PlayLive() in live_play.cpp.

#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "play.h"

constexpr int kExitUsage = 2;

int main(int argc, char** argv)
try
{
    const Options options = ParseOptions(std::span(argv, argc).subspan(1));
    if (options.help)
        std::fputs(kUsage, stdout);
    else if (options.live)
        PlayLive(options);
    else
        PlayFile(options);
    return EXIT_SUCCESS;
}
catch (const CUsageError& error)
{
    std::fprintf(stderr, "ztplay: %s\nTry 'ztplay --help'.\n", error.what());
    return kExitUsage;
}
catch (const std::exception& error)
{
    std::fprintf(stderr, "ztplay: %s\n", error.what());
    return EXIT_FAILURE;
}
