#pragma once

#include "input/container_source.h"
#include "input/rec_file_reader.h"

namespace zt
{

/// A device recording. It is measured and sought in bytes, not in time.
class CRecFileSource final : public CContainerSource
{
public:
    using CContainerSource::CContainerSource;

    uint32_t Close() override;
    uint32_t GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack) override;
    uint32_t GetAudioStream(AudioFormat& audio) override;
    uint32_t SeekPosition(uint64_t& position) override;
    uint32_t GetFileSize(uint64_t& size) override;
    uint32_t GetPosition(uint64_t& position) override;

private:
    std::optional<Description> OpenReader(const char* path, IFileSystem& files) override;
    ChunkResult ReadChunk(ChunkFrame& chunk) override;

    RecFileHandle m_reader;
};

} // namespace zt
