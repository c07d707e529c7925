#include "engine/live/live_statistics.h"

namespace zt
{
namespace
{

constexpr uint32_t kWindowMs = 1000;

} // namespace

void CLiveStatistics::ResetBitrateStats()
{
    const std::scoped_lock lock(m_lock);
    m_bits = {};
}

void CLiveStatistics::CountBytes(uint32_t bytes, uint32_t now)
{
    const std::scoped_lock lock(m_lock);
    if (!m_bits.windowStart)
        m_bits.windowStart = now;
    m_bits.bytesSoFar += bytes;

    const uint32_t elapsed = now - *m_bits.windowStart;
    if (elapsed < kWindowMs)
        return;
    m_bits.windows[m_bits.oldest] = {m_bits.bytesSoFar, elapsed};
    m_bits.oldest = (m_bits.oldest + 1) % m_bits.windows.size();
    m_bits.bytesSoFar = 0;
    m_bits.windowStart = now;
}

uint32_t CLiveStatistics::GetBitRate() const
{
    const std::scoped_lock lock(m_lock);
    uint64_t bytes = 0;
    uint64_t milliseconds = 0;
    for (const ByteWindow& window : m_bits.windows)
    {
        bytes += window.bytes;
        milliseconds += window.milliseconds;
    }
    return milliseconds == 0 ? 0 : static_cast<uint32_t>(bytes * 8 / milliseconds);
}

void CLiveStatistics::ResetFrameStats(uint32_t now)
{
    const std::scoped_lock lock(m_lock);
    m_frames = {.windowStart = now};
}

void CLiveStatistics::CountFrame(uint32_t frames, uint32_t now)
{
    const std::scoped_lock lock(m_lock);
    const uint32_t count = m_frames.framesSoFar += frames;
    // The frame that closes a window lies beyond its second.
    if (now - m_frames.windowStart > kWindowMs)
        m_frames = {.windowStart = now, .rate = count > 1 ? count - 1 : count};
}

uint32_t CLiveStatistics::GetFrameRate() const
{
    const std::scoped_lock lock(m_lock);
    return m_frames.rate;
}

} // namespace zt
