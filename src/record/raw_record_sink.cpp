#include "record/raw_record_sink.h"

#include <tuple>
#include <utility>

#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kVideoStream = 1;
constexpr uint32_t kAudioStream = 2;

uint32_t GiveStreamNumber(uint32_t number, uint32_t* stream)
{
    if (!stream)
        return ERR_NULL_POINTER;
    *stream = number;
    return 0;
}

} // namespace

uint32_t CRawRecordSink::Open(const char* path)
{
    m_file = path ? m_files.Open(path, FileMode::Create) : nullptr;
    m_size = 0;
    return m_file ? 0 : ERR_NULL_POINTER;
}

uint32_t CRawRecordSink::Close()
{
    const std::unique_ptr<IFile> file = std::exchange(m_file, nullptr);
    return !file || file->Close() ? 0 : ERR_OPERATE_FAILED;
}

uint32_t CRawRecordSink::SetVideoFormat(const VideoInfo* /*format*/, uint32_t* stream)
{
    return GiveStreamNumber(kVideoStream, stream);
}

uint32_t CRawRecordSink::SetAudioFormat(const AudioFormat* /*format*/, uint32_t* stream)
{
    return GiveStreamNumber(kAudioStream, stream);
}

uint32_t CRawRecordSink::Begin()
{
    return 0;
}

uint32_t CRawRecordSink::Write(uint32_t stream, uint64_t /*timeMs*/, const uint8_t* data, uint32_t length,
                               uint32_t /*keyFlag*/)
{
    if (!data || !m_file || stream != kVideoStream)
        return 0;
    if (!m_file->WriteAt(m_size, {data, length}))
    {
        std::ignore = m_file->Truncate(m_size);
        return ERR_OPERATE_FAILED;
    }
    m_size += length;
    return 0;
}

uint32_t CRawRecordSink::End()
{
    return Close();
}

} // namespace zt
