#include "record/avi_record_sink.h"

#include <algorithm>
#include <array>
#include <new>

#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// Units without a slice wait for their picture up to this many bytes.
constexpr size_t kMaxHeldBytes = size_t{64} * 1024;

constexpr std::array<uint8_t, 3> kStartCode = {0, 0, 1};
constexpr std::array<uint8_t, 4> kLongStartCode = {0, 0, 0, 1};
constexpr uint8_t kNalTypeMask = 0x1F;
constexpr uint8_t kNalSlice = 1;
constexpr uint8_t kNalIdrSlice = 5;

bool BeginsWithStartCode(std::span<const uint8_t> bytes)
{
    const auto beginsWith = [bytes](std::span<const uint8_t> code) {
        return bytes.size() >= code.size() && std::ranges::equal(bytes.first(code.size()), code);
    };
    return beginsWith(kStartCode) || beginsWith(kLongStartCode);
}

/// Whether the unit is NAL units of a byte stream (Annex B) of which none is a slice (Table 7-1), so that it holds no
/// picture. Anything else counts as a picture, the later pieces of an overlong one included.
bool LacksAPicture(std::span<const uint8_t> unit)
{
    if (!BeginsWithStartCode(unit))
        return false;
    for (auto header = unit.begin();
         (header = std::search(header, unit.end(), kStartCode.begin(), kStartCode.end())) != unit.end();)
    {
        header += kStartCode.size();
        const uint32_t type = header != unit.end() ? *header & kNalTypeMask : 0;
        if (type == kNalSlice || type == kNalIdrSlice)
            return false;
    }
    return true;
}

} // namespace

uint32_t CAviRecordSink::Open(const char* path)
{
    m_path = path ? path : "";
    return 0;
}

uint32_t CAviRecordSink::Close()
{
    m_held.clear();
    return AVIW_Close(m_writer.release()) == 0 ? 0 : ERR_OPERATE_FAILED;
}

uint32_t CAviRecordSink::SetVideoFormat(const VideoInfo* format, uint32_t* stream)
{
    if (!format || !stream)
        return ERR_NULL_POINTER;
    m_video = ToContainerInfo(*format);
    *stream = kAviWriterVideoStream;
    return 0;
}

uint32_t CAviRecordSink::SetAudioFormat(const AudioFormat* format, uint32_t* stream)
{
    if (!format || !stream)
        return ERR_NULL_POINTER;
    m_audio = ToContainerInfo(*format);
    *stream = kAviWriterAudioStream;
    return 0;
}

uint32_t CAviRecordSink::Begin()
{
    End();
    m_writer.reset(AVIW_Create(m_path.c_str(), &m_video, &m_audio, m_files));
    return m_writer ? 0 : ERR_NULL_POINTER;
}

// Each chunk of the video stream lasts a frame period, so one that holds no picture would slow the recording down.
uint32_t CAviRecordSink::Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag)
{
    if (!data || !m_writer)
        return ERR_NULL_POINTER;
    const std::span unit(data, length);
    if (stream != kAviWriterVideoStream)
        return WriteChunk(stream, timeMs, {}, unit, keyFlag);
    if (m_video.eClass == AVI_VIDEO_H264 && LacksAPicture(unit))
        return Hold(unit, timeMs);

    const uint32_t result = WriteChunk(stream, timeMs, m_held, unit, keyFlag);
    m_held.clear();
    return result;
}

uint32_t CAviRecordSink::Hold(std::span<const uint8_t> unit, uint64_t timeMs)
{
    if (m_held.size() + unit.size() <= kMaxHeldBytes)
    {
        try
        {
            m_held.insert(m_held.end(), unit.begin(), unit.end());
            return 0;
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    // Rather than wait without bound, the units go to the file in a chunk of their own.
    const uint32_t result = WriteChunk(kAviWriterVideoStream, timeMs, m_held, unit, 0);
    m_held.clear();
    return result;
}

uint32_t CAviRecordSink::WriteChunk(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> lead,
                                    std::span<const uint8_t> payload, uint32_t keyFlag)
{
    const ChunkFrame frame{.s64Time = static_cast<int64_t>(timeMs),
                           .pu8Data = payload.data(),
                           .u32Length = static_cast<uint32_t>(payload.size()),
                           .u32Stream = stream,
                           .u32KeyFlag = keyFlag};
    return AVIW_WriteFrame(m_writer.get(), &frame, lead) == 0 ? 0 : ERR_UNSPECIFIED;
}

uint32_t CAviRecordSink::End()
{
    return Close();
}

} // namespace zt
