#include "engine/record_controller.h"

#include <new>
#include <utility>

#include "base/bytes.h"
#include "base/mem_util.h"
#include "record/asf_record_sink.h"
#include "record/avi_record_sink.h"
#include "record/raw_record_sink.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

std::unique_ptr<IRecordSink> CreateSink(uint32_t format, IFileSystem& files)
{
    switch (format)
    {
    case RECORD_FORMAT_ASF:
        return std::make_unique<CAsfRecordSink>(files);
    case RECORD_FORMAT_AVI:
        return std::make_unique<CAviRecordSink>(files);
    case RECORD_FORMAT_RAW:
        return std::make_unique<CRawRecordSink>(files);
    default:
        return nullptr;
    }
}

} // namespace

struct CRecordController::Recording
{
    std::unique_ptr<IRecordSink> sink;
    std::string directory;
    uint32_t videoStream = 0; ///< Stays 0 in a recording without video.
    uint64_t bytes = 0;
    uint64_t frames = 0;
};

CRecordController::CRecordController(IFileSystem& files) : m_files(files) {}

CRecordController::~CRecordController()
{
    Close();
}

uint32_t CRecordController::SetEventSink(IPlayerEventSink* events)
{
    const std::scoped_lock lock(m_mutex);
    m_events = events;
    return 0;
}

uint32_t CRecordController::SetFormats(const VideoInfo* video, const AudioFormat* audio)
{
    const std::scoped_lock lock(m_mutex);
    if (m_recording)
        return ERR_NOT_ALLOWED;
    if (!video || !audio)
        return ERR_NULL_POINTER;
    m_video = *video;
    m_audio = *audio;
    return 0;
}

uint32_t CRecordController::Start(const char* path, uint32_t format, uint32_t streams)
{
    if (!path)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_mutex);
    if (m_recording)
        return ERR_NOT_ALLOWED;
    try
    {
        auto recording = std::make_unique<Recording>(Recording{CreateSink(format, m_files), DirectoryOf(path)});
        // The streams are checked before the sink opens, which may already empty the file.
        if (!recording->sink || streams > RECORD_STREAMS_AUDIO)
            return ERR_INVALID_PARAM;
        if (const uint32_t result = BeginLocked(*recording, path, streams))
        {
            recording->sink->Close();
            return result;
        }
        m_recording = std::move(recording);
    }
    catch (const std::bad_alloc&)
    {
        return ERR_NULL_POINTER;
    }
    m_state = RECORD_RUNNING;
    ReportLocked(RECORD_RUNNING);
    return 0;
}

uint32_t CRecordController::Stop()
{
    const std::scoped_lock lock(m_mutex);
    return m_recording ? FinishLocked() : ERR_NOT_ALLOWED;
}

uint32_t CRecordController::Close()
{
    Stop();
    return 0;
}

uint32_t CRecordController::GetState(uint32_t* state)
{
    if (!state)
        return ERR_NULL_POINTER;
    *state = m_state;
    return 0;
}

uint32_t CRecordController::WriteVideo(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh,
                                       uint32_t keyFlag)
{
    const std::scoped_lock lock(m_mutex);
    if (!m_recording)
        return ERR_NOT_ALLOWED;
    if (!data)
        return ERR_NULL_POINTER;

    const uint32_t stream = m_recording->videoStream;
    const uint32_t result =
        stream == 0 ? 0 : m_recording->sink->Write(stream, JoinWords(timeLow, timeHigh), data, length, keyFlag);
    // A malformed frame is no fault of the file's, and costs only itself.
    if (result == 0 || result == ERR_INVALID_PARAM)
        WatchLimitsLocked(length);
    else
        FinishLocked();
    return result;
}

uint32_t CRecordController::WriteAudio(const uint8_t* /*data*/, uint32_t /*length*/, uint32_t /*timeLow*/,
                                       uint32_t /*timeHigh*/, uint32_t /*keyFlag*/)
{
    return 0;
}

uint32_t CRecordController::BeginLocked(Recording& recording, const char* path, uint32_t streams) const
{
    IRecordSink& sink = *recording.sink;
    uint32_t audioStream = 0;
    uint32_t result = sink.Open(path);
    if (result == 0 && streams != RECORD_STREAMS_AUDIO)
        result = sink.SetVideoFormat(&m_video, &recording.videoStream);
    if (result == 0 && streams != RECORD_STREAMS_VIDEO)
        result = sink.SetAudioFormat(&m_audio, &audioStream);
    return result == 0 ? sink.Begin() : result;
}

uint32_t CRecordController::FinishLocked()
{
    const uint32_t result = m_recording->sink->End();
    m_recording->sink->Close();
    m_recording.reset();
    m_state = RECORD_STOPPED;
    ReportLocked(RECORD_STOPPED);
    return result;
}

void CRecordController::WatchLimitsLocked(uint32_t frameLength)
{
    m_recording->bytes += frameLength;
    if (m_recording->bytes >= kSizeLimit)
        ReportLocked(RECORD_SIZE_LIMIT);

    if (++m_recording->frames % kDiskCheckPeriod != 0)
        return;
    static_assert(CMemUtil::kDiskFreeUnknown > kLowDiskLimit, "no rule applies to a disk that does not answer");
    const uint64_t freeBytes = CMemUtil::GetDiskFree(m_recording->directory, m_files);
    if (freeBytes <= kDiskFullLimit)
        FinishLocked();
    else if (freeBytes <= kLowDiskLimit)
        ReportLocked(RECORD_DISK_LOW);
}

void CRecordController::ReportLocked(RecordState state)
{
    if (m_events)
        m_events->OnEvent(EVENT_RECORD_STATE, state);
}

} // namespace zt
