#pragma once

#include "input/avi_reader.h"
#include "input/container_source.h"

namespace zt
{

/// A RIFF AVI file. It can be sought, in time, when it has an index.
class CAviFileSource final : public CContainerSource
{
public:
    using CContainerSource::CContainerSource;

    uint32_t Close() override;
    uint32_t SeekTime(uint32_t mode, uint64_t milliseconds) override;

private:
    std::optional<Description> OpenReader(const char* path, IFileSystem& files) override;
    ChunkResult ReadChunk(ChunkFrame& chunk) override;

    AviHandle m_reader;
};

} // namespace zt
