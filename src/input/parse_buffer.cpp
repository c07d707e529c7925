#include "input/parse_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zt
{

size_t CParseBuffer::Append(std::span<const uint8_t> bytes)
{
    const size_t count = std::min(bytes.size(), Capacity() - m_fill);
    std::copy_n(bytes.data(), count, m_buffer.Data() + m_fill);
    m_fill += count;
    return count;
}

void CParseBuffer::Consume(size_t count)
{
    m_fill -= std::min(count, m_fill);
    if (count > 0 && m_fill > 0)
        std::memmove(m_buffer.Data(), m_buffer.Data() + count, m_fill);
}

bool CParseBuffer::Grow(size_t capacity)
{
    CAlignedBuffer<> larger(capacity);
    if (!larger || capacity < m_fill)
        return false;
    std::copy_n(m_buffer.Data(), m_fill, larger.Data());
    m_buffer = std::move(larger);
    return true;
}

} // namespace zt
