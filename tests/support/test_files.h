#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zt::test
{

using Bytes = std::vector<uint8_t>;

/// The path of "RECIPE/file", made by tests/media/RECIPE.sh.
std::string MediaPath(const std::string& name);

/// The path of a conformance vector: below $ZT_VECTORS, or ../shared/vectors beside the project.
std::string VectorPath(const std::string& name);
bool HaveVectors();

#define SKIP_WITHOUT_VECTORS()                                                                                         \
    if (!zt::test::HaveVectors())                                                                                      \
    GTEST_SKIP() << "no conformance vectors in " << zt::test::VectorPath("") << "; set ZT_VECTORS"

/// Both throw when the file cannot be read or written.
Bytes LoadFile(const std::string& path);
void SaveFile(const std::string& path, std::span<const uint8_t> bytes);

/// What a shell command prints; throws when it fails. The machine's tools cannot be reached from Wine.
Bytes RunCommand(const std::string& command);

/// A fresh folder that goes, with all in it, when the object does.
class CTempDir
{
public:
    CTempDir();
    ~CTempDir();

    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::string Path(const std::string& name = "") const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace zt::test
