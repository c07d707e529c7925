#pragma once

#include <span>
#include <string>

#include "base/handle.h"
#include "record/avi_writer.h"
#include "record/picture_lead.h"
#include "record/record_sink.h"

namespace zt
{

/// Records into an AVI file, which keeps no times: its frames play at the format's rate. Begin() creates the file.
///
/// H.264 is recorded from the first key frame on, which the live input gives with its parameter sets. So each chunk
/// holds one picture: a unit without a slice, such as an access unit delimiter alone, waits and goes into the chunk of
/// the picture after it. Only such a unit is not yet with the system when Write() returns; pictures never wait, and
/// an announcement that no picture follows is left out of the file.
class CAviRecordSink final : public IRecordSink
{
public:
    explicit CAviRecordSink(IFileSystem& files = SystemFiles()) : m_files(files) {}

    uint32_t Open(const char* path) override;
    uint32_t Close() override;
    uint32_t SetVideoFormat(const VideoInfo* format, uint32_t* stream) override;
    uint32_t SetAudioFormat(const AudioFormat* format, uint32_t* stream) override;
    uint32_t Begin() override;
    uint32_t Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag) override;
    uint32_t End() override;

private:
    uint32_t WriteH264(uint64_t timeMs, std::span<const uint8_t> unit, uint32_t keyFlag);
    uint32_t WriteChunk(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> lead,
                        std::span<const uint8_t> payload, uint32_t keyFlag);

    IFileSystem& m_files;
    std::string m_path;
    ContainerVideoInfo m_video;
    ContainerAudioInfo m_audio;
    Handle<AviWriterContext, AVIW_Close> m_writer;
    CPictureLead m_lead;
    bool m_hasKeyPicture = false; ///< Of H.264 in this file.
};

} // namespace zt
