#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/sinks.h"
#include "support/speech.h"
#include "ztplayer/result.h"

namespace zt::test
{

constexpr AudioFormat kAlaw = {AUDIO_TYPE_G711A, 8000, 8, 64000, 1, 1};
constexpr AudioFormat kAdpcm = {AUDIO_TYPE_ADPCM, 8000, 4, 32000, 164, 1};
constexpr AudioFormat kG726 = {AUDIO_TYPE_G726, 8000, 2, 16000, 1, 1};
constexpr AudioFormat kAmr = {AUDIO_TYPE_AMR, 8000, 0, 12800, 32, 1};
constexpr AudioFormat kPcm = {AUDIO_TYPE_PCM, 8000, 16, 128000, 2, 1};

[[nodiscard]] inline bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (; !condition(); std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    return true;
}

inline CFrameDesc Describe(std::span<uint8_t> bytes, int64_t time = 0)
{
    CFrameDesc frame;
    frame.info = {.s64Time = time, .pu8Data = bytes.data(), .u32Length = static_cast<uint32_t>(bytes.size())};
    return frame;
}

inline Bytes BytesOf(const CFrameDesc& frame)
{
    return {frame.info.pu8Data, frame.info.pu8Data + frame.info.u32Length};
}

/// Keeps what talk hands on and reports.
class CTalkListener : public IFrameSink, public IPlayerEventSink
{
public:
    struct Heard
    {
        std::vector<Bytes> frames;
        std::vector<int64_t> times;
        std::vector<uint32_t> states;
    };

    /// Runs at the start of every frame's call.
    std::function<void()> onFrame = [] {};

    uint32_t OnFrame(const CFrameDesc* frame) override
    {
        onFrame();
        const std::scoped_lock lock(m_lock);
        m_heard.frames.push_back(BytesOf(*frame));
        m_heard.times.push_back(frame->info.s64Time);
        return 0;
    }

    uint32_t OnEvent(PlayerEventType type, uint32_t value) override
    {
        EXPECT_EQ(type, EVENT_TALK_STATE);
        const std::scoped_lock lock(m_lock);
        m_heard.states.push_back(value);
        return 0;
    }

    Heard Now()
    {
        const std::scoped_lock lock(m_lock);
        return m_heard;
    }

    [[nodiscard]] bool AwaitFrames(size_t count)
    {
        return Eventually([&] {
            const std::scoped_lock lock(m_lock);
            return m_heard.frames.size() >= count;
        });
    }

private:
    std::mutex m_lock;
    Heard m_heard;
};

} // namespace zt::test
