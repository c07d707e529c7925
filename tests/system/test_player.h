#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "support/test_files.h"
#include "ztplayer/player.h"

namespace zt::test
{

constexpr VideoInfo kClipInfo{VIDEO_TYPE_H264, 144, 176, 200'000, 25};
constexpr AudioFormat kAlaw{AUDIO_TYPE_G711A, 8000, 8, 64'000, 1, 1};

using States = std::vector<uint32_t>;

/// The pictures of a file of planar 4:2:0 from tests/media/player.sh.
std::vector<Bytes> LoadPictures(const std::string& name, size_t width = 176, size_t height = 144);

/// The access units of an H.264 stream from there that has one slice per picture.
std::vector<Bytes> LoadFrames(const std::string& name);

/// The first 100 frames of clip.264 as a recorder stores them, with or without the header of a device recording.
Bytes ChunkFile(bool withHeader);

/// Polls until the condition holds; false after half a minute.
bool Eventually(const std::function<bool()>& condition);

/// A player, driven through the exports, that writes down what its callbacks receive.
class CTestPlayer
{
public:
    struct Seen
    {
        States states[3]; ///< By PlayerEventType.
        std::vector<Bytes> pictures;
        std::vector<uint64_t> times;
    };

    CTestPlayer();
    ~CTestPlayer();

    operator PlayerHandle() const { return m_handle; }

    Seen Now();
    States PlayStates() { return Now().states[EVENT_PLAY_STATE]; }
    uint32_t State(PlayerEventType type = EVENT_PLAY_STATE) const;
    uint32_t Position() const;
    void Forget();

    [[nodiscard]] bool WaitUntil(const std::function<bool(const Seen&)>& condition);
    [[nodiscard]] bool WaitForPictures(size_t count);

    /// Until the latest play state that was reported is PLAY_STATE_FILE_STOPPED.
    [[nodiscard]] bool WaitForEnd();

    void Open(const std::string& path);
    void PlayAtTopSpeed();
    void StartLive(const VideoInfo& video = kClipInfo, StreamMode mode = STREAM_MODE_SHOW);
    uint32_t Push(std::span<const uint8_t> bytes, uint32_t time = 0);

    /// Pushes the frames 40 ms apart in time, each as soon as the player has nearly caught up.
    void PushInStep(std::span<const Bytes> frames);

    /// Called after the callback has been noted, with no lock held. Set them before play starts.
    std::function<void(uint32_t type, uint32_t value)> onState;
    std::function<void()> onPicture;

private:
    static uint32_t ZT_CALL OnState(PlayerHandle handle, uint32_t type, uint32_t value, void* user);
    static uint32_t ZT_CALL OnPicture(PlayerHandle handle, const DecPicture* picture, void* user, uint32_t reserved);

    PlayerHandle m_handle = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    Seen m_seen;
};

} // namespace zt::test
