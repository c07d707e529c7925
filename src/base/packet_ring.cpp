#include "base/packet_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

// Offsets and sizes are all multiples of this, so the end of the buffer never splits a length word.
constexpr uint32_t kWordBytes = sizeof(RingRecord::u32Length);

constexpr uint64_t RecordSize(uint32_t length)
{
    return kWordBytes + RoundUp<uint64_t>(length, kWordBytes);
}

} // namespace

uint32_t CPacketRing::Allocate(uint32_t size)
{
    if (size == 0 || size % kWordBytes != 0)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_lock);
    ClearLocked();
    m_buffer = {};
    m_buffer = CAlignedBuffer<>(size);
    return m_buffer ? 0 : ERR_NULL_POINTER;
}

uint32_t CPacketRing::Grow(uint32_t size)
{
    if (size % kWordBytes != 0)
        return ERR_INVALID_PARAM;
    // Taken before the lock, and freed after it, so that the consumer waits only for the copy.
    CAlignedBuffer<> larger(size);
    const std::scoped_lock lock(m_lock);
    if (size <= SizeLocked())
        return 0;
    if (!larger || !m_buffer)
        return ERR_NULL_POINTER;

    const uint32_t used = UsedBytesLocked();
    CopyOut(m_readOffset, larger.Data(), used);
    std::swap(m_buffer, larger);
    m_readOffset = 0;
    m_writeOffset = used;
    return 0;
}

void CPacketRing::Free()
{
    const std::scoped_lock lock(m_lock);
    ClearLocked();
    m_buffer = {};
}

void CPacketRing::Reset()
{
    const std::scoped_lock lock(m_lock);
    ClearLocked();
}

uint32_t CPacketRing::Put(const uint8_t* payload, uint32_t length, uint32_t attr1, uint32_t attr2, uint32_t* recordSize)
{
    if (length > UINT32_MAX - RingRecord::kAttributeBytes)
        return ERR_NO_BUFFER;
    const RingRecord head{length + RingRecord::kAttributeBytes, attr1, attr2};
    const uint64_t size = RecordSize(head.u32Length);

    const std::scoped_lock lock(m_lock);
    // A record must be strictly smaller than the free space, so equal offsets always mean "empty".
    if (size >= SizeLocked() - UsedBytesLocked())
        return ERR_OPERATE_FAILED;

    CopyIn(m_writeOffset, &head, sizeof head);
    if (length != 0)
        CopyIn(Advance(m_writeOffset, sizeof head), payload, length);
    m_writeOffset = Advance(m_writeOffset, size);
    ++m_recordCount;
    if (recordSize)
        *recordSize = static_cast<uint32_t>(size);
    return 0;
}

uint32_t CPacketRing::Get(uint8_t* buffer, uint32_t capacity, uint32_t* length)
{
    const std::scoped_lock lock(m_lock);
    if (m_recordCount == 0)
        return ERR_NO_BUFFER;

    *length = HeadLengthLocked();
    if (*length > capacity)
        return ERR_OPERATE_FAILED;
    CopyOut(Advance(m_readOffset, kWordBytes), buffer, *length);
    DropHeadLocked();
    return 0;
}

uint32_t CPacketRing::DropHead()
{
    const std::scoped_lock lock(m_lock);
    if (m_recordCount == 0)
        return ERR_OPERATE_FAILED;
    DropHeadLocked();
    return 0;
}

uint32_t CPacketRing::RecordCount() const
{
    const std::scoped_lock lock(m_lock);
    return m_recordCount;
}

uint32_t CPacketRing::FreeBytes() const
{
    const std::scoped_lock lock(m_lock);
    return SizeLocked() - UsedBytesLocked();
}

uint32_t CPacketRing::UsedBytes() const
{
    const std::scoped_lock lock(m_lock);
    return UsedBytesLocked();
}

uint32_t CPacketRing::Size() const
{
    const std::scoped_lock lock(m_lock);
    return SizeLocked();
}

uint32_t CPacketRing::UsedPercent() const
{
    const std::scoped_lock lock(m_lock);
    if (!m_buffer)
        return 0;
    return static_cast<uint32_t>(uint64_t{UsedBytesLocked()} * 100 / SizeLocked()) * 100;
}

uint32_t CPacketRing::UsedBytesLocked() const
{
    return m_writeOffset - m_readOffset + (m_writeOffset < m_readOffset ? SizeLocked() : 0);
}

uint32_t CPacketRing::HeadLengthLocked() const
{
    return LoadLe<uint32_t>(&m_buffer[m_readOffset]);
}

void CPacketRing::DropHeadLocked()
{
    m_readOffset = Advance(m_readOffset, RecordSize(HeadLengthLocked()));
    // Starting over whenever the ring runs empty keeps a consumer that keeps up within the first few pages.
    if (--m_recordCount == 0)
        ClearLocked();
}

void CPacketRing::ClearLocked()
{
    m_readOffset = m_writeOffset = m_recordCount = 0;
}

uint32_t CPacketRing::Advance(uint32_t offset, uint64_t distance) const
{
    return static_cast<uint32_t>((offset + distance) % SizeLocked());
}

void CPacketRing::CopyIn(uint32_t offset, const void* from, uint32_t count)
{
    const uint32_t beforeEnd = std::min(count, SizeLocked() - offset);
    std::memcpy(&m_buffer[offset], from, beforeEnd);
    std::memcpy(m_buffer.Data(), static_cast<const uint8_t*>(from) + beforeEnd, count - beforeEnd);
}

void CPacketRing::CopyOut(uint32_t offset, uint8_t* to, uint32_t count) const
{
    const uint32_t beforeEnd = std::min(count, SizeLocked() - offset);
    std::memcpy(to, &m_buffer[offset], beforeEnd);
    std::memcpy(to + beforeEnd, m_buffer.Data(), count - beforeEnd);
}

} // namespace zt
