#pragma once

#include <atomic>
#include <cstdint>

namespace zt
{

/// Counts presented frames over windows of just over a second. One thread counts; any may read the rate.
class CFrameRateMeter
{
public:
    void ResetFrameRate(uint32_t nowMs)
    {
        m_rate = 0;
        m_count = 0;
        m_windowStartMs = nowMs;
    }

    void CountFrame(uint32_t nowMs)
    {
        if (nowMs - m_windowStartMs <= kWindowMs)
        {
            ++m_count;
            return;
        }
        // The frame that closes a window lies outside its second.
        m_rate = m_count;
        m_count = 0;
        m_windowStartMs = nowMs;
    }

    uint32_t Rate() const { return m_rate; }

private:
    static constexpr uint32_t kWindowMs = 1000;

    std::atomic<uint32_t> m_rate = 0;
    uint32_t m_count = 0;
    uint32_t m_windowStartMs = 0;
};

} // namespace zt
