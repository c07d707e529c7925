#include "asf/payload_reader.h"

#include <algorithm>

#include "asf/objects.h"

namespace zt::asf
{
namespace
{

uint32_t ReadField(CByteReader& fields, LengthType type)
{
    switch (type)
    {
    case LENGTH_BYTE:
        return fields.U8();
    case LENGTH_WORD:
        return fields.U16();
    case LENGTH_DWORD:
        return fields.U32();
    default:
        return 0;
    }
}

} // namespace

CPayloadReader::CPayloadReader(CReadOnlyFileStream& file, const PacketLayout& layout, uint64_t packet)
    : m_file(&file), m_layout(layout), m_packet(packet)
{
}

std::optional<Payload> CPayloadReader::Next()
{
    for (;; ++m_packet, m_progress = {})
    {
        if (m_progress.next != 0 && m_progress.payloadsLeft == 0 && m_progress.runBytesLeft == 0)
            continue;
        const auto packet = m_file->View(m_layout.firstPacket + m_packet * m_layout.packetBytes, m_layout.packetBytes);
        if (AtEndOfData(packet))
            return std::nullopt;

        Progress progress = m_progress;
        if (std::optional<Payload> payload = Parse(packet, progress))
        {
            m_progress = progress;
            return payload;
        }
        if (packet.size() < m_layout.packetBytes)
            return std::nullopt;
    }
}

// A writer may have been stopped between writing its index and completing its header.
bool CPayloadReader::AtEndOfData(std::span<const uint8_t> packet) const
{
    if (m_layout.packetCount)
        return m_packet >= *m_layout.packetCount;
    CByteReader start(packet);
    return Guid::Read(start) == kSimpleIndexObject;
}

std::optional<Payload> CPayloadReader::Parse(std::span<const uint8_t> packet, Progress& progress) const
{
    if (progress.next == 0)
    {
        CByteReader header(packet);
        if (!ParsePacketHeader(header, progress))
            return std::nullopt;
        progress.next = static_cast<uint32_t>(packet.size() - header.Remaining());
    }

    packet = packet.first(std::min<size_t>(progress.end, packet.size()));
    CByteReader fields(packet);
    fields.Skip(progress.next);
    const auto payload = progress.runBytesLeft > 0 ? ParseSubPayload(fields, progress) : ParsePayload(fields, progress);
    progress.next = static_cast<uint32_t>(packet.size() - fields.Remaining());
    return fields.Ok() ? payload : std::nullopt;
}

// 5.2.1, 5.2.2, and the payload flags of 5.2.3.3.
bool CPayloadReader::ParsePacketHeader(CByteReader& fields, Progress& progress) const
{
    uint8_t flags = fields.U8();
    if (flags & kErrorCorrectionPresent)
    {
        fields.Skip(flags & kErrorCorrectionLengthMask);
        flags = fields.U8();
    }
    progress.propertyFlags = fields.U8();
    const uint32_t statedBytes = ReadField(fields, kPacketLengthField.TypeIn(flags));
    ReadField(fields, kSequenceField.TypeIn(flags));
    const uint32_t paddingBytes = ReadField(fields, kPaddingField.TypeIn(flags));
    progress.sendTime = fields.U32();
    fields.U16(); // duration

    progress.payloadsLeft = 1;
    if (flags & kMultiplePayloads)
    {
        const uint8_t payloadFlags = fields.U8();
        progress.payloadsLeft = payloadFlags & kPayloadCountMask;
        progress.payloadLengthType = kPayloadLengthField.TypeIn(payloadFlags);
    }

    const uint32_t packetBytes = statedBytes != 0 ? statedBytes : m_layout.packetBytes;
    progress.end = packetBytes - paddingBytes;
    return fields.Ok() && kStreamNumberField.TypeIn(progress.propertyFlags) == LENGTH_BYTE &&
           progress.payloadsLeft > 0 && packetBytes <= m_layout.packetBytes && paddingBytes <= packetBytes;
}

// 5.2.3.
std::optional<Payload> CPayloadReader::ParsePayload(CByteReader& fields, Progress& progress) const
{
    const size_t available = fields.Remaining();
    const uint8_t streamByte = fields.U8();
    const uint32_t objectNumber = ReadField(fields, kObjectNumberField.TypeIn(progress.propertyFlags));
    const uint32_t offsetOrTime = ReadField(fields, kObjectOffsetField.TypeIn(progress.propertyFlags));
    CByteReader replicated(fields.Bytes(ReadField(fields, kReplicatedLengthField.TypeIn(progress.propertyFlags))));
    uint32_t length = ReadField(fields, progress.payloadLengthType);
    if (!fields.Ok())
        return std::nullopt;

    // Without a length of its own it runs to the padding, which in a packet that is cut off lies beyond the bytes.
    if (progress.payloadLengthType == LENGTH_ABSENT)
        length = progress.end - progress.next - static_cast<uint32_t>(available - fields.Remaining());
    --progress.payloadsLeft;

    if (replicated.Remaining() == kCompressedPayload)
    {
        progress.runBytesLeft = length;
        progress.runTime = offsetOrTime;
        progress.runTimeStep = replicated.U8();
        progress.runStreamByte = streamByte;
        return ParseSubPayload(fields, progress);
    }
    if (replicated.Remaining() < kReplicatedBytes)
        return offsetOrTime == 0 ? std::optional(WholeObject(streamByte, progress.sendTime, fields.Bytes(length)))
                                 : std::nullopt;

    const uint32_t objectBytes = replicated.U32();
    Payload payload = WholeObject(streamByte, replicated.U32(), fields.Bytes(length));
    payload.objectNumber = objectNumber;
    payload.objectBytes = objectBytes;
    payload.offsetInObject = offsetOrTime;
    return payload;
}

// 5.2.3.2.
std::optional<Payload> CPayloadReader::ParseSubPayload(CByteReader& fields, Progress& progress) const
{
    const uint32_t length = fields.U8();
    if (length >= progress.runBytesLeft)
        return std::nullopt;
    progress.runBytesLeft -= 1 + length;

    const Payload payload = WholeObject(progress.runStreamByte, progress.runTime, fields.Bytes(length));
    progress.runTime += progress.runTimeStep;
    return payload;
}

Payload CPayloadReader::WholeObject(uint8_t streamByte, uint32_t time, std::span<const uint8_t> bytes) const
{
    return {.stream = streamByte & kStreamNumberMask,
            .key = (streamByte & kKeyFrameBit) != 0,
            .objectBytes = static_cast<uint32_t>(bytes.size()),
            .timeMs = time - std::min<uint64_t>(time, m_layout.prerollMs),
            .bytes = bytes};
}

} // namespace zt::asf
