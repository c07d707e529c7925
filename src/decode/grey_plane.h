#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/mem_util.h"

namespace zt
{

constexpr uint8_t kMidGrey = 0x80;

/// A plane with room for the largest picture, whose samples are mid-grey until they are written.
/// The grey is laid only as far as pictures have reached, so the rest of the room costs no memory.
class CGreyPlane
{
public:
    /// False when memory is short.
    bool Allocate(size_t capacity)
    {
        m_samples = CAlignedBuffer<>(capacity);
        m_used = 0;
        return static_cast<bool>(m_samples);
    }

    /// Readies the first size samples, which must lie within the capacity.
    void Extend(size_t size)
    {
        if (size <= m_used)
            return;
        std::ranges::fill(m_samples.Span().subspan(m_used, size - m_used), kMidGrey);
        m_used = size;
    }

    uint8_t* Data() const { return m_samples.Data(); }

private:
    CAlignedBuffer<> m_samples;
    size_t m_used = 0;
};

} // namespace zt
