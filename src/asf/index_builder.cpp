#include "asf/index_builder.h"

#include <algorithm>

#include "base/frame_desc.h"

namespace zt::asf
{
namespace
{

constexpr uint32_t kFirstIntervalMs = 1000;

constexpr size_t OffsetOfEntry(size_t entry)
{
    return kSimpleIndexBytes + entry * kSimpleIndexEntryBytes;
}

} // namespace

CIndexBuilder::CIndexBuilder() : m_intervalMs(kFirstIntervalMs)
{
    m_object.reserve(OffsetOfEntry(kMaxEntries));
    m_object.resize(OffsetOfEntry(0));
}

void CIndexBuilder::AddKeyFrame(uint32_t timeMs, const PacketRun& packets)
{
    // The entries ahead of the first key frame lead to it as well.
    if (!m_lastKeyFrame)
        m_lastKeyFrame = packets;
    FillBefore(timeMs);
    m_lastKeyFrame = packets;
}

std::span<const uint8_t> CIndexBuilder::Finish(const Guid& fileId, uint32_t endTimeMs)
{
    if (m_lastKeyFrame)
        FillBefore(uint64_t{endTimeMs} + 1);

    CByteWriter head(m_object);
    kSimpleIndexObject.Write(head);
    head.U64(m_object.size());
    fileId.Write(head);
    head.U64(m_intervalMs * kTicksPerMs);
    head.U32(m_maxPacketCount);
    head.U32(EntryCount());
    return m_object;
}

void CIndexBuilder::FillBefore(uint64_t timeMs)
{
    const PacketRun keyFrame = m_lastKeyFrame.value_or(PacketRun{});
    const auto packetCount = static_cast<uint16_t>(std::min<uint64_t>(keyFrame.count, UINT16_MAX));
    while (uint64_t{EntryCount()} * m_intervalMs < timeMs)
    {
        // An even count is halved, so the entry that is due keeps its time.
        if (EntryCount() == kMaxEntries)
            DropEveryOtherEntry();
        m_object.resize(m_object.size() + kSimpleIndexEntryBytes);
        CByteWriter entry(std::span{m_object}.last(kSimpleIndexEntryBytes));
        entry.U32(LowWord(keyFrame.first));
        entry.U16(packetCount);
        m_maxPacketCount = std::max(m_maxPacketCount, packetCount);
    }
}

void CIndexBuilder::DropEveryOtherEntry()
{
    const size_t kept = EntryCount() / 2;
    for (size_t entry = 1; entry < kept; ++entry)
        std::copy_n(&m_object[OffsetOfEntry(2 * entry)], kSimpleIndexEntryBytes, &m_object[OffsetOfEntry(entry)]);
    m_object.resize(OffsetOfEntry(kept));
    m_intervalMs *= 2;
}

uint32_t CIndexBuilder::EntryCount() const
{
    return static_cast<uint32_t>((m_object.size() - kSimpleIndexBytes) / kSimpleIndexEntryBytes);
}

} // namespace zt::asf
