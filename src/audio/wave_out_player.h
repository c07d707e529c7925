#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/pcm_ring.h"
#include "audio/playout_queue.h"
#include "platform/event.h"
#include "platform/sound.h"
#include "ztplayer/types.h"

namespace zt
{

/// What has become of the sound that a CWaveOutPlayer was given.
enum class AudioFlow
{
    Stopped,
    Waiting, ///< Started, but nothing is heard: the ring is dry, or the device is still being opened.
    Playing, ///< A device is consuming the ring's records.
    NoDevice ///< No device would open or play. Nothing leaves the ring before the next Stop and Start.
};

/// Plays decoded sound through the default device, with jitter control and mute.
///
/// Any thread may call any member. The device belongs to the output thread, and is open only while there is sound to
/// play. That thread is made by the first such sound, sleeps in between, and is joined by the destructor; a player that
/// is never given sound has no thread or buffers. m_lock guards the members below it and is not held in a device call.
class CWaveOutPlayer : private IPcmRing
{
public:
    explicit CWaveOutPlayer(ISoundSystem& sound = SystemSound()) : m_sound(sound) {}
    ~CWaveOutPlayer() override;

    /// Windows can take seconds to load its sound drivers. Unless that is done beforehand, the first sound of the
    /// process piles up meanwhile and is dropped or heard late.
    void LoadDrivers() { m_sound.LoadDrivers(); }

    /// For CAudioDecodeStage::SetOutputRing. The ring takes sound whether or not the player is started.
    IPcmRing* GetRing() { return this; }

    /// Takes the sample rate and the channel count, for the next Start.
    uint32_t SetFormat(const AudioFormat* format);

    /// Counted in records: at or below low, silence is played; at or above high, all but the newest few are dropped.
    /// ERR_INVALID_PARAM unless 0 <= low < high. The defaults are CPlayoutQueue's, 0 and 30.
    uint32_t SetWatermarks(int32_t low, int32_t high);

    /// Whether, once after each Start, a backlog is dropped to keep live sound prompt. On by default.
    void SetBacklogSkip(bool enabled);

    /// 1 plays zeros in place of the sound, at its pace. ERR_INVALID_PARAM above 1.
    uint32_t SetMute(uint32_t mute);

    /// Returns 0 at once, also on a machine without sound; GetFlow tells what came of it.
    uint32_t Start();

    /// Closes the device. Whatever has not been played stays queued for the next Start, so this also pauses. Returns 0.
    uint32_t Stop();

    /// Discards all queued sound. ERR_NOT_ALLOWED between Start and Stop.
    uint32_t Flush();

    /// The 64-bit time of the record being heard; 0 while none is, as after Stop.
    uint32_t GetCurrentTime(uint64_t* time) const;

    /// The records in the ring, not counting the five at most that the device holds.
    uint32_t GetQueuedCount(uint32_t* count) const;

    /// True when every record has been played to its end.
    bool IsDrained() const;

    AudioFlow GetFlow() const;

private:
    uint32_t CheckRoom(size_t pcmBytes) const override;
    uint32_t Put(std::span<const uint8_t> pcm, uint64_t time) override;

    bool NeedsDeviceLocked() const;
    void WakeOutputLocked();
    void StopLocked();

    /// One opening of the device.
    struct Run
    {
        uint64_t number;
        PcmFormat format;
        bool deviceWorked = false;
        uint32_t lastProgressMs = 0;
    };

    void RunOutput();
    std::optional<Run> AwaitSound();
    void Play(IPcmOutput& device, Run& run);
    bool Serve(IPcmOutput& device, Run& run);
    void EndRun(const Run& run);

    ISoundSystem& m_sound;
    CEvent m_activity;
    CEvent m_deviceClosed;

    mutable std::mutex m_lock;
    CPlayoutQueue m_queue;
    PcmFormat m_format;
    bool m_skipBacklog = true;
    bool m_running = false;
    bool m_deviceWanted = false; ///< From the moment that the output thread begins to open it.
    bool m_deviceFailed = false;
    bool m_quit = false;
    uint64_t m_run = 0; ///< Counts the stops, so that the output thread notices one that a Start has already followed.
    std::thread m_thread;
};

} // namespace zt
