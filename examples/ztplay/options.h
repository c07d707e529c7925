#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

struct Options
{
    std::string path;
    std::string snapshotPath;
    bool help = false;
    bool windowless = false;

    bool live = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 25;
    std::string recordPath;
};

class CUsageError : public std::runtime_error
{
public:
    using runtime_error::runtime_error;
};

extern const char* const kUsage;

/// Takes the arguments after the program's name. Throws CUsageError.
Options ParseOptions(std::span<char*> arguments);

/// Compares without regard to case.
bool HasExtension(const std::string& path, const std::string& lowerCaseExtension);
