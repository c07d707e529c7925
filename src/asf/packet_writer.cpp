#include "asf/packet_writer.h"

#include <algorithm>
#include <tuple>

#include "asf/packet.h"
#include "base/bytes.h"

namespace zt::asf
{
namespace
{

/// Enough for nearly every frame to reach the file in one write.
constexpr size_t kBatchPackets = 16;

// The one form of packet that is written: two unused bytes of error correction data, no length and no sequence.
constexpr uint8_t kErrorCorrectionBytes = 2;
constexpr uint8_t kLengthTypeFlags = kMultiplePayloads | kPaddingField.Flags(LENGTH_WORD);
constexpr uint8_t kPropertyFlags = kReplicatedLengthField.Flags(LENGTH_BYTE) | kObjectOffsetField.Flags(LENGTH_DWORD) |
                                   kObjectNumberField.Flags(LENGTH_BYTE) | kStreamNumberField.Flags(LENGTH_BYTE);
constexpr uint32_t kPacketHeadBytes = 14;
constexpr uint32_t kPayloadHeadBytes = 9 + kReplicatedBytes;

} // namespace

bool CPacketWriter::Fill::HasRoom() const
{
    return bytes + kPayloadHeadBytes < kPacketBytes && payloads < kPayloadCountMask;
}

CPacketWriter::CPacketWriter() : m_batch(kBatchPackets * kPacketBytes) {}

void CPacketWriter::Attach(IFile& file, uint64_t start)
{
    m_file = &file;
    m_start = start;
}

std::optional<PacketRun> CPacketWriter::Write(const MediaObject& object)
{
    PacketRun run{m_last.HasRoom() ? m_packetCount - 1 : m_packetCount};
    Fill fill = m_last;
    size_t slots = 0;
    for (size_t offset = 0; offset < object.bytes.size();)
    {
        for (slots = 0; slots < kBatchPackets && offset < object.bytes.size(); ++slots)
        {
            if (!fill.HasRoom())
                fill = NewPacket(object);
            offset += AddPayload(Slot(slots), fill, object, offset);
        }
        if (!m_file->WriteAt(OffsetOf(run.first + run.count), {m_batch.data(), slots * kPacketBytes}))
        {
            TakeBackFailedObject();
            return std::nullopt;
        }
        run.count += slots;
    }

    if (slots > 1)
        std::ranges::copy(Slot(slots - 1).first(fill.bytes), m_batch.begin());
    m_last = fill;
    m_packetCount = run.first + run.count;
    return run;
}

CPacketWriter::Fill CPacketWriter::NewPacket(const MediaObject& object) const
{
    // Send times never decrease, even where one stream lags behind the other.
    return {.bytes = kPacketHeadBytes, .sendTimeMs = std::max(object.sendTimeMs, m_last.sendTimeMs)};
}

/// Puts as much of the object from the offset on into the packet as fits, and gives the count.
size_t CPacketWriter::AddPayload(std::span<uint8_t> packet, Fill& fill, const MediaObject& object, size_t offset)
{
    CByteWriter payload(packet.subspan(fill.bytes));
    const size_t length = std::min(object.bytes.size() - offset, payload.Remaining() - kPayloadHeadBytes);
    payload.U8(object.stream | (object.isKey ? kKeyFrameBit : 0));
    payload.U8(object.number);
    payload.U32(static_cast<uint32_t>(offset));
    payload.U8(kReplicatedBytes);
    payload.U32(static_cast<uint32_t>(object.bytes.size()));
    payload.U32(object.presentationTimeMs);
    payload.U16(static_cast<uint16_t>(length));
    payload.Bytes(object.bytes.subspan(offset, length));

    const int64_t sinceFirstMs = int64_t{object.sendTimeMs} - fill.sendTimeMs;
    fill.durationMs = static_cast<uint16_t>(std::clamp<int64_t>(sinceFirstMs, fill.durationMs, UINT16_MAX));
    fill.bytes += static_cast<uint32_t>(payload.Size());
    ++fill.payloads;
    WriteHeadAndPadding(packet, fill);
    return length;
}

void CPacketWriter::WriteHeadAndPadding(std::span<uint8_t> packet, const Fill& fill)
{
    const std::span<uint8_t> padding = packet.subspan(fill.bytes);
    std::ranges::fill(padding, uint8_t{0});

    CByteWriter head(packet.first(kPacketHeadBytes));
    head.U8(kErrorCorrectionPresent | kErrorCorrectionBytes);
    head.Zeros(kErrorCorrectionBytes);
    head.U8(kLengthTypeFlags);
    head.U8(kPropertyFlags);
    head.U16(static_cast<uint16_t>(padding.size()));
    head.U32(fill.sendTimeMs);
    head.U16(fill.durationMs);
    head.U8(kPayloadLengthField.Flags(LENGTH_WORD) | fill.payloads);
}

// The earlier payloads of the last packet are still in the file, but perhaps no longer in the batch: only its head and
// its padding are restored, and it takes no more. What a failing disk refuses of this too cannot be helped.
void CPacketWriter::TakeBackFailedObject()
{
    std::ignore = m_file->Truncate(End());
    if (!m_last.HasRoom())
        return;
    const std::span<uint8_t> packet = Slot(0);
    const uint64_t offset = OffsetOf(m_packetCount - 1);
    WriteHeadAndPadding(packet, m_last);
    std::ignore = m_file->WriteAt(offset, packet.first(kPacketHeadBytes));
    std::ignore = m_file->WriteAt(offset + m_last.bytes, packet.subspan(m_last.bytes));
    m_last.bytes = kPacketBytes;
}

} // namespace zt::asf
