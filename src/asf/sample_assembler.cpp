#include "asf/sample_assembler.h"

#include <algorithm>
#include <bit>

namespace zt::asf
{

std::optional<Payload> CSampleAssembler::Add(const Payload& payload)
{
    if (payload.bytes.empty())
        return std::nullopt;
    if (payload.offsetInObject == 0 && payload.bytes.size() == payload.objectBytes)
    {
        Reset();
        return payload;
    }

    const bool belongs = payload.offsetInObject == 0 ? Begin(payload) : Continues(payload);
    if (!belongs || payload.bytes.size() > m_first.objectBytes - m_filled)
    {
        Reset();
        return std::nullopt;
    }
    std::ranges::copy(payload.bytes, m_buffer.Data() + m_filled);
    m_filled += static_cast<uint32_t>(payload.bytes.size());
    if (m_filled < m_first.objectBytes)
        return std::nullopt;

    Payload object = m_first;
    object.bytes = m_buffer.Span().first(m_filled);
    Reset();
    return object;
}

bool CSampleAssembler::Begin(const Payload& payload)
{
    m_first = payload;
    m_filled = 0;
    if (payload.objectBytes > m_buffer.Size() && payload.objectBytes <= kMaxFrameBytes)
        m_buffer = CAlignedBuffer<>(std::min(std::bit_ceil(payload.objectBytes), kMaxFrameBytes));
    return payload.objectBytes <= m_buffer.Size();
}

bool CSampleAssembler::Continues(const Payload& payload) const
{
    return payload.offsetInObject == m_filled && payload.objectNumber == m_first.objectNumber &&
           payload.objectBytes == m_first.objectBytes;
}

} // namespace zt::asf
