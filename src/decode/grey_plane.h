#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/mem_util.h"

namespace zt
{

constexpr uint8_t kMidGrey = 0x80;

/// A plane whose samples are mid-grey until they are written.
/// The grey is laid only as far as pictures have reached, so room beyond that costs no memory.
class CGreyPlane
{
public:
    /// Makes room for that many samples, which may move the plane. False, with nothing changed, when memory is short.
    [[nodiscard]] bool Reserve(size_t capacity)
    {
        if (capacity <= m_samples.Size())
            return true;
        CAlignedBuffer<> larger(capacity);
        if (!larger)
            return false;
        std::copy_n(m_samples.Data(), m_used, larger.Data());
        m_samples = std::move(larger);
        return true;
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
