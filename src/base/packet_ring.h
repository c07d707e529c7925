#pragma once

#include <cstdint>
#include <mutex>

#include "base/mem_util.h"

namespace zt
{

/// The head of a record in a CPacketRing. The payload follows, padded to a multiple of 4 bytes.
struct RingRecord
{
    /// The two attributes, which CPacketRing::Get delivers ahead of the payload.
    static constexpr uint32_t kAttributeBytes = 8;

    uint32_t u32Length; ///< Attributes and payload.
    uint32_t u32Attr1;
    uint32_t u32Attr2;
};

/// A queue of packets of any length in one circular buffer.
///
/// One thread puts and one gets; any thread may reset the ring or read its fill. Every operation holds m_lock for
/// its whole run, the copy included.
class CPacketRing
{
public:
    /// Replaces the buffer by an empty one. The size is a multiple of 4.
    uint32_t Allocate(uint32_t size);
    void Free();

    /// Moves the records, in order, into a larger buffer of this size, a multiple of 4; a size that is not larger
    /// changes nothing. ERR_NULL_POINTER, with the ring as it was, when memory is short or there is no buffer.
    uint32_t Grow(uint32_t size);

    /// Discards every record.
    void Reset();

    /// ERR_OPERATE_FAILED when there is no room. recordSize, if given, receives the ring bytes taken.
    uint32_t Put(const uint8_t* payload, uint32_t length, uint32_t attr1, uint32_t attr2,
                 uint32_t* recordSize = nullptr);

    /// Moves the oldest record into the buffer: attr1, attr2, payload; length receives their size together.
    /// ERR_NO_BUFFER when the ring is empty. A record longer than the capacity stays at the head with
    /// ERR_OPERATE_FAILED: the caller may take it into a larger buffer, or drop it.
    uint32_t Get(uint8_t* buffer, uint32_t capacity, uint32_t* length);

    /// Discards the oldest record; ERR_OPERATE_FAILED when there is none.
    uint32_t DropHead();

    uint32_t RecordCount() const;
    uint32_t FreeBytes() const;
    uint32_t UsedBytes() const;
    uint32_t Size() const;

    /// The fill in hundredths of a percent, in steps of a whole percent.
    uint32_t UsedPercent() const;

private:
    uint32_t SizeLocked() const { return static_cast<uint32_t>(m_buffer.Size()); }
    uint32_t UsedBytesLocked() const;
    uint32_t HeadLengthLocked() const;
    void DropHeadLocked();
    void ClearLocked();

    uint32_t Advance(uint32_t offset, uint64_t distance) const;
    void CopyIn(uint32_t offset, const void* from, uint32_t count);
    void CopyOut(uint32_t offset, uint8_t* to, uint32_t count) const;

    mutable std::mutex m_lock;
    CAlignedBuffer<> m_buffer;
    uint32_t m_writeOffset = 0;
    uint32_t m_readOffset = 0;
    uint32_t m_recordCount = 0;
};

} // namespace zt
