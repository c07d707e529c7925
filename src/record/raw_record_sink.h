#pragma once

#include <memory>

#include "platform/file.h"
#include "record/record_sink.h"

namespace zt
{

/// Writes the coded video frames one after the other, without container or times. Open() creates the file.
class CRawRecordSink final : public IRecordSink
{
public:
    explicit CRawRecordSink(IFileSystem& files = SystemFiles()) : m_files(files) {}

    uint32_t Open(const char* path) override;
    uint32_t Close() override;
    uint32_t SetVideoFormat(const VideoInfo* format, uint32_t* stream) override;
    uint32_t SetAudioFormat(const AudioFormat* format, uint32_t* stream) override;
    uint32_t Begin() override;
    uint32_t Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag) override;
    uint32_t End() override;

private:
    IFileSystem& m_files;
    std::unique_ptr<IFile> m_file;
    uint64_t m_size = 0;
};

} // namespace zt
