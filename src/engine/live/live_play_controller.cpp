#include "engine/live/live_play_controller.h"

#include <algorithm>

#include "audio/audio_decode_stage.h"
#include "audio/wave_out_player.h"
#include "decode/video_decode_stage.h"
#include "display/video_renderer.h"
#include "engine/contained.h"
#include "engine/live/live_play_thread.h"
#include "input/live_stream_input.h"
#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

// Hundredths of a percent of the ring. When nothing is decoded there is no point in queueing.
constexpr int32_t kDropModeThreshold = 100;

// Packets of sound: the live stream would rather lose some than fall behind.
constexpr int32_t kLowWatermark = 0;
constexpr int32_t kHighWatermark = 30;

struct RingSize
{
    uint32_t fromWidth;
    uint32_t bytes;
};

constexpr RingSize kH264RingSizes[] = {{1301, 4096 << 10}, {801, 2048 << 10}, {361, 1536 << 10}, {0, 256 << 10}};
constexpr uint32_t kPicturesPerRing = 16;

/// 0 for a format without a sensible size, as a file can leave behind.
uint32_t RingBytes(const VideoInfo& video)
{
    if (video.u32VideoType == VIDEO_TYPE_H264)
        return std::ranges::find_if(kH264RingSizes, [&](RingSize size) { return video.u32Width >= size.fromWidth; })
            ->bytes;

    const uint64_t samples = uint64_t{video.u32Width} * video.u32Height;
    if (samples > INT32_MAX / kPicturesPerRing / 2)
        return 0;
    return static_cast<uint32_t>(samples * 3 / 2) * kPicturesPerRing;
}

} // namespace

CLivePlayController::CLivePlayController(const PlayComponents& components, IRecordHook& recorder)
    : m_components(components), m_recorder(recorder)
{
}

CLivePlayController::~CLivePlayController()
{
    Reset();
}

void CLivePlayController::SetVideoInfo(const VideoInfo& video)
{
    m_video = video;
    SetFrameRate(video.u32FrameRate);
}

void CLivePlayController::SetFrameRate(uint32_t framesPerSecond)
{
    if (framesPerSecond != 0)
        m_nominalInterval = 1000 / framesPerSecond;
}

uint32_t CLivePlayController::Start(uint32_t streamMode)
{
    const uint32_t result = Contained([&] { return Launch(streamMode); });
    if (result != 0)
        Reset();
    return result;
}

uint32_t CLivePlayController::Launch(uint32_t streamMode)
{
    if (const uint32_t result = Prepare())
        return result;
    if (const uint32_t result = OpenComponents())
        return result;

    ResetStatistics();
    const uint32_t ordinaryFrame = std::min(CLiveStreamInput::OrdinaryFrameBytes(m_video), m_ring.Size());
    const CLivePlayThread::Setup setup{.components = m_components,
                                       .input = *m_input,
                                       .ring = m_ring,
                                       .statistics = m_statistics,
                                       .packetBytes = ordinaryFrame + RingRecord::kAttributeBytes,
                                       .nominalInterval = m_nominalInterval};
    m_thread = std::make_unique<CLivePlayThread>(setup, streamMode);
    SetStreamMode(streamMode);
    m_components.audioOut.Start();
    m_running = true;
    return 0;
}

uint32_t CLivePlayController::Prepare()
{
    m_input = std::make_unique<CLiveStreamInput>();
    m_input->SetRecordHook(&m_recorder);
    m_input->SetAudioDecodeStage(&m_components.audioDecoder);
    m_input->SetVideoRing(&m_ring);
    m_input->SetAudioRawMode(m_audio.u32AudioType == AUDIO_TYPE_ADPCM);
    return m_ring.Allocate(RingBytes(m_video)) == 0 ? 0 : ERR_NULL_POINTER;
}

uint32_t CLivePlayController::OpenComponents()
{
    if (const uint32_t result = m_components.decodeStage.Open(&m_video, DECODE_MODE_FRAME))
        return result;
    m_components.audioOut.SetWatermarks(kLowWatermark, kHighWatermark);
    m_components.audioOut.SetBacklogSkip(true);
    m_components.audioOut.SetFormat(&m_audio);
    if (const uint32_t result = m_components.audioDecoder.CreateDecoder(&m_audio))
        return result;
    return m_input->SetStreamFormat(&m_video, &m_audio);
}

void CLivePlayController::SetStreamMode(uint32_t streamMode)
{
    if (streamMode == STREAM_MODE_DROP)
        m_input->SetDropThreshold(kDropModeThreshold);
    else if (streamMode != STREAM_MODE_DECODE)
        m_input->SetDropThreshold(CKeyFrameGate::kDefaultDropThreshold);
    m_thread->SetStreamMode(streamMode);
}

uint32_t CLivePlayController::PushVideo(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    const std::scoped_lock lock(m_videoPushLock);
    return m_running ? m_input->PushVideo(data, length, timeLow, timeHigh) : ERR_NOT_ALLOWED;
}

uint32_t CLivePlayController::PushAudio(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    const std::scoped_lock lock(m_audioPushLock);
    return m_running ? m_input->PushAudio(data, length, timeLow, timeHigh) : ERR_NOT_ALLOWED;
}

void CLivePlayController::Stop()
{
    // Without an input nothing was started, and the components may be file play's.
    if (!m_input)
        return;

    m_running = false;
    {
        const std::scoped_lock pushesInFlight(m_videoPushLock, m_audioPushLock);
    }
    m_thread.reset();

    ResetStatistics();
    m_ring.Reset();
    m_input->Reset();
    m_components.decodeStage.Close();
    m_components.audioDecoder.DestroyDecoder();
    m_components.audioOut.Stop();
    m_components.audioOut.Flush();
    m_components.renderer.Refresh();
}

void CLivePlayController::Reset()
{
    Stop();
    m_input.reset();
    m_ring.Free();
}

void CLivePlayController::GetLiveStats(VideoInfo* stats) const
{
    stats->u32BitRate = m_statistics.GetBitRate();
    stats->u32FrameRate = m_statistics.GetFrameRate();
    m_components.renderer.GetLastSize(&stats->u32Width, &stats->u32Height);
}

void CLivePlayController::ResetStatistics()
{
    m_statistics.ResetBitrateStats();
    m_statistics.ResetFrameStats(TickCountMs());
}

} // namespace zt
