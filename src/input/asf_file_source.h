#pragma once

#include <string>

#include "asf/asf_reader.h"
#include "input/file_source.h"

namespace zt
{

/// An ASF file. It can be sought, in time, when it lasts a second or more; one that was never finished has no duration.
class CAsfFileSource final : public IFileSource
{
public:
    explicit CAsfFileSource(IFileSystem& files) : m_files(files) {}

    static uint32_t MapResult(uint32_t result) { return ASF_MapResult(result); }

    /// A stream of an unknown codec is no failure while the other can be read.
    uint32_t Open(const char* path) override;
    uint32_t Close() override;
    uint32_t GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack) override;
    uint32_t ReadFrame(FrameInfo& frame) override;
    uint32_t SeekTime(uint32_t mode, uint64_t milliseconds) override;
    uint32_t IsSeekable(uint32_t& seekable) override;
    uint32_t GetVideoInfo(VideoInfo& video) override;
    uint32_t GetAudioFormat(AudioFormat& audio) override;
    uint32_t Rewind() override;

private:
    IFileSystem& m_files;
    AsfReaderHandle m_reader;
    AsfMediaInfo m_info;
    std::string m_path;
    bool m_seekable = false;
};

} // namespace zt
