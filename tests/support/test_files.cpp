/*
 * Finds test media and vectors, moves whole files and command output in and out of memory, and
 * makes scratch folders. Failures to read, write or run a command surface as exceptions, so a test
 * stops there rather than going on with partial data.
 */
#include "support/test_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace zt::test
{

namespace fs = std::filesystem;

std::string MediaPath(const std::string& name)
{
    return ZT_MEDIA_DIR "/" + name;
}

std::string VectorPath(const std::string& name)
{
    const char* const folder = std::getenv("ZT_VECTORS");
    return std::string(folder ? folder : ZT_DEFAULT_VECTORS) + "/" + name;
}

bool HaveVectors()
{
    return fs::exists(VectorPath("h264/streams.tsv"));
}

Bytes LoadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so the position is its size. A file that did not open gets 0
    // here and throws at the read below.
    Bytes bytes(file ? static_cast<size_t>(file.tellg()) : 0);
    if (!file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void SaveFile(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream file(path, std::ios::binary);
    // The flush brings out write errors that buffering would otherwise hide until the destructor.
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush())
        throw std::runtime_error("cannot write " + path);
}

Bytes RunCommand(const std::string& command)
{
    FILE* const pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start " + command);
    Bytes output;
    uint8_t block[65536];
    while (const size_t count = std::fread(block, 1, sizeof block, pipe))
        output.insert(output.end(), block, block + count);
    // The exit status is known only after the output has been drained.
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    return output;
}

CTempDir::CTempDir()
{
    std::random_device random;
    do
        m_path = (fs::temp_directory_path() / ("ztplayer-" + std::to_string(random()))).string();
    while (!fs::create_directory(m_path));
}

CTempDir::~CTempDir()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

} // namespace zt::test
