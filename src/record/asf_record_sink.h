#pragma once

#include <memory>
#include <span>
#include <vector>

#include "asf/asf_writer.h"
#include "record/picture_lead.h"
#include "record/record_sink.h"

namespace zt
{

/// Records into an ASF file, from the first key frame on. Begin() creates the file.
///
/// So each sample of H.264 holds a picture: a unit without a slice, such as an access unit delimiter alone, waits and
/// goes into the sample of the picture after it, with that picture's time and key flag. Only such a unit is not yet
/// with the system when Write() returns; pictures never wait, and an announcement that no picture follows is left out
/// of the file.
class CAsfRecordSink final : public IRecordSink
{
public:
    explicit CAsfRecordSink(IFileSystem& files = SystemFiles()) : m_files(files) {}

    uint32_t Open(const char* path) override;
    uint32_t Close() override;

    /// Takes H.264 and Motion-JPEG.
    uint32_t SetVideoFormat(const VideoInfo* format, uint32_t* stream) override;

    /// Takes G.711, G.726, AMR and PCM.
    uint32_t SetAudioFormat(const AudioFormat* format, uint32_t* stream) override;

    uint32_t Begin() override;
    uint32_t Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag) override;
    uint32_t End() override;

private:
    bool TakesPictures(uint32_t stream) const;
    uint32_t WriteVideo(uint64_t timeMs, std::span<const uint8_t> unit, uint32_t keyFlag);
    uint32_t WriteVideoSample(uint64_t timeMs, std::span<const uint8_t> bytes, uint32_t keyFlag);

    IFileSystem& m_files;
    std::unique_ptr<CAsfWriter> m_writer;
    uint32_t m_videoStream = 0;
    bool m_isH264 = false;
    CPictureLead m_lead;
    std::vector<uint8_t> m_sample; ///< The lead and the picture that it goes in front of.
};

} // namespace zt
