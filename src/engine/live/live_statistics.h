#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace zt
{

/// The measured bit rate and frame rate of the live stream. Times are readings of TickCountMs().
/// The live play thread counts, also zeros so that the windows move on; any thread reads. m_lock guards everything.
class CLiveStatistics
{
public:
    void ResetBitrateStats();
    void CountBytes(uint32_t bytes, uint32_t now);

    /// Kilobits per second, over the last ten windows of a second.
    uint32_t GetBitRate() const;

    void ResetFrameStats(uint32_t now);
    void CountFrame(uint32_t frames, uint32_t now);

    /// Frames in the last whole window.
    uint32_t GetFrameRate() const;

private:
    struct ByteWindow
    {
        uint32_t bytes = 0;
        uint32_t milliseconds = 0;
    };

    struct BitRateMeter
    {
        std::array<ByteWindow, 10> windows{};
        size_t oldest = 0;
        std::optional<uint32_t> windowStart;
        uint32_t bytesSoFar = 0;
    };

    struct FrameRateMeter
    {
        uint32_t windowStart = 0;
        uint32_t framesSoFar = 0;
        uint32_t rate = 0;
    };

    mutable std::mutex m_lock;
    BitRateMeter m_bits;
    FrameRateMeter m_frames;
};

} // namespace zt
