#pragma once

#include <memory>

#include "asf/asf_writer.h"
#include "record/record_sink.h"

namespace zt
{

/// Records into an ASF file, from the first key frame on. Begin() creates the file.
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
    IFileSystem& m_files;
    std::unique_ptr<CAsfWriter> m_writer;
};

} // namespace zt
