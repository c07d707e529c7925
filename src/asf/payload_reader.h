#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "asf/header_reader.h"
#include "asf/packet.h"
#include "base/bytes.h"
#include "base/read_only_file_stream.h"

namespace zt::asf
{

/// A whole media object, or a fragment of one.
struct Payload
{
    uint32_t stream = 0;
    bool key = false;
    uint32_t objectNumber = 0;
    uint32_t objectBytes = 0;
    uint32_t offsetInObject = 0;
    uint64_t timeMs = 0;            ///< The presentation time, without the preroll.
    std::span<const uint8_t> bytes; ///< Valid until the next view of the file.
};

/// Walks the payloads of the data packets in file order. A copy is a bookmark: it goes on from the same place.
class CPayloadReader
{
public:
    /// Starts at the packet of this number. The file outlives the reader.
    CPayloadReader(CReadOnlyFileStream& file, const PacketLayout& layout, uint64_t packet = 0);

    /// The rest of a damaged packet is passed over. Nothing at the end of the data, or when the file has failed; a
    /// payload that is cut off stays the next, for the time when the file has grown.
    std::optional<Payload> Next();

private:
    /// How far the current packet has been parsed. Offsets count from its start.
    struct Progress
    {
        uint32_t next = 0; ///< 0 until the packet's header has been read.
        uint32_t end = 0;  ///< Where the padding begins.
        uint32_t sendTime = 0;
        uint32_t payloadsLeft = 0;
        uint8_t propertyFlags = 0;
        LengthType payloadLengthType = LENGTH_ABSENT;

        // Within a compressed payload.
        uint32_t runBytesLeft = 0;
        uint32_t runTime = 0;
        uint32_t runTimeStep = 0;
        uint8_t runStreamByte = 0;
    };

    bool AtEndOfData(std::span<const uint8_t> packet) const;
    std::optional<Payload> Parse(std::span<const uint8_t> packet, Progress& progress) const;
    bool ParsePacketHeader(CByteReader& fields, Progress& progress) const;
    std::optional<Payload> ParsePayload(CByteReader& fields, Progress& progress) const;
    std::optional<Payload> ParseSubPayload(CByteReader& fields, Progress& progress) const;
    Payload WholeObject(uint8_t streamByte, uint32_t time, std::span<const uint8_t> bytes) const;

    CReadOnlyFileStream* m_file;
    PacketLayout m_layout;
    uint64_t m_packet;
    Progress m_progress;
};

} // namespace zt::asf
