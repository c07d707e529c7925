#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "base/packet_ring.h"
#include "engine/live/live_statistics.h"
#include "engine/play_components.h"
#include "ztplayer/types.h"

namespace zt
{

class CLivePlayThread;
class CLiveStreamInput;
class IRecordHook;

/// Plays the stream that the caller pushes: push -> live input -> ring -> live play thread.
///
/// PushVideo, PushAudio and GetLiveStats may come from any thread at any time; the rest runs in a turn of the player's
/// gate. A push holds the lock of its kind throughout, which is how Stop lets the pushes in flight finish.
class CLivePlayController
{
public:
    CLivePlayController(const PlayComponents& components, IRecordHook& recorder);
    ~CLivePlayController();

    /// The formats for the next Start.
    void SetVideoInfo(const VideoInfo& video);
    void SetAudioFormat(const AudioFormat& audio) { m_audio = audio; }

    /// A rate of 0 keeps the one given before.
    void SetFrameRate(uint32_t framesPerSecond);

    /// A failure, which is ERR_NULL_POINTER when memory or a thread cannot be had, leaves nothing behind.
    uint32_t Start(uint32_t streamMode);

    /// Only while running.
    void SetStreamMode(uint32_t streamMode);

    uint32_t PushVideo(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);
    uint32_t PushAudio(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);

    /// Ends the thread, and hands the components back closed.
    void Stop();

    /// Stops, and frees the ring and the input.
    void Reset();

    /// The measured values: bit rate, frame rate and the size of the last picture drawn.
    void GetLiveStats(VideoInfo* stats) const;

private:
    uint32_t Prepare();
    uint32_t OpenComponents();
    uint32_t Launch(uint32_t streamMode);
    void ResetStatistics();

    const PlayComponents m_components;
    IRecordHook& m_recorder;

    VideoInfo m_video{};
    AudioFormat m_audio{};
    uint32_t m_nominalInterval = 40; ///< Milliseconds per frame.

    CPacketRing m_ring;
    CLiveStatistics m_statistics;
    std::unique_ptr<CLiveStreamInput> m_input;
    std::unique_ptr<CLivePlayThread> m_thread;

    std::atomic<bool> m_running = false;
    std::mutex m_videoPushLock;
    std::mutex m_audioPushLock;
};

} // namespace zt
