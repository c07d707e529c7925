#pragma once

#include <string>

#include "base/read_only_file_stream.h"
#include "input/file_source.h"

namespace zt
{

/// A chunk stream without a container. Any file passes for one: whatever is not a chunk is skipped.
/// It knows no times, no key flags and no formats, and its audio counts as a stream that is not played.
class CRawStreamSource final : public IFileSource
{
public:
    explicit CRawStreamSource(IFileSystem& files) : m_files(files) {}

    uint32_t Open(const char* path) override;
    uint32_t Close() override;
    uint32_t GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack) override;
    uint32_t ReadFrame(FrameInfo& frame) override;
    uint32_t SeekPosition(uint64_t& position) override;
    uint32_t IsSeekable(uint32_t& seekable) override;
    uint32_t GetVideoInfo(VideoInfo& video) override;
    uint32_t GetAudioFormat(AudioFormat& audio) override;
    uint32_t Rewind() override;
    uint32_t GetFileSize(uint64_t& size) override;

    /// It runs ahead of the frames by the bytes that are buffered.
    uint32_t GetPosition(uint64_t& position) override;

private:
    void MoveTo(uint64_t offset);

    IFileSystem& m_files;
    CReadOnlyFileStream m_file;
    std::string m_path;
    uint64_t m_next = 0; ///< Where the search for the next chunk begins.
};

} // namespace zt
