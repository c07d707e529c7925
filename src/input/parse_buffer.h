#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/mem_util.h"

namespace zt
{

/// The bytes of a stream that have arrived and are not yet consumed, in one piece at the start of a buffer.
/// Only as much of the buffer is ever touched as the longest run of such bytes needs.
class CParseBuffer
{
public:
    CParseBuffer() = default;

    /// Capacity() is 0 when memory is short.
    explicit CParseBuffer(size_t capacity) : m_buffer(capacity) {}

    size_t Capacity() const { return m_buffer.Size(); }
    bool Full() const { return m_fill == Capacity(); }
    std::span<const uint8_t> Held() const { return m_buffer.Span().first(m_fill); }

    /// Takes as many of the bytes as fit, and gives that count.
    size_t Append(std::span<const uint8_t> bytes);

    /// Drops the oldest bytes.
    void Consume(size_t count);

    /// Moves the bytes held into a larger buffer. False, with nothing changed, when memory is short.
    bool Grow(size_t capacity);

private:
    CAlignedBuffer<> m_buffer;
    size_t m_fill = 0;
};

} // namespace zt
