#pragma once

#include <string>

#include "base/container_info.h"
#include "input/chunk_result.h"
#include "input/file_source.h"

namespace zt
{

/// What the sources over the AVI reader and the device recording reader have in common: they translate the container
/// records, mark every frame as a key frame, and rewind by opening the file again.
class CContainerSource : public IFileSource
{
public:
    explicit CContainerSource(IFileSystem& files) : m_files(files) {}

    uint32_t Open(const char* path) final;
    uint32_t GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack) override;
    uint32_t ReadFrame(FrameInfo& frame) final;
    uint32_t IsSeekable(uint32_t& seekable) final;
    uint32_t GetVideoInfo(VideoInfo& video) final;
    uint32_t GetAudioFormat(AudioFormat& audio) final;
    uint32_t Rewind() final;

protected:
    struct Description
    {
        ContainerFileInfo file;
        ContainerVideoInfo video;
        ContainerAudioInfo audio;
    };

    /// Replaces the open reader, if any; nothing, and no reader, when the file is not of this kind.
    virtual std::optional<Description> OpenReader(const char* path, IFileSystem& files) = 0;
    virtual ChunkResult ReadChunk(ChunkFrame& chunk) = 0;

    /// Into the player's record, whose last word is the caller's.
    static void CopyAudio(const ContainerAudioInfo& from, AudioFormat& to);

private:
    IFileSystem& m_files;
    std::string m_path;
    Description m_description;
};

} // namespace zt
