#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/file.h"

namespace zt::asf
{

/// A frame on its way into packets.
struct MediaObject
{
    uint8_t stream;
    uint8_t number; ///< Counts the objects of its stream, and wraps.
    bool isKey;
    uint32_t sendTimeMs;
    uint32_t presentationTimeMs;
    std::span<const uint8_t> bytes;
};

/// The packets in which an object lies.
struct PacketRun
{
    uint64_t first = 0;
    uint64_t count = 0;
};

/// Cuts objects into data packets of one size, with multiple payloads (5.2).
///
/// Nothing is held back: the last packet of an object goes to the file at once, padded, and is written again when the
/// next object takes the place of the padding. So the file is always a run of whole packets and whole objects, and
/// still next to nothing of it is padding.
class CPacketWriter
{
public:
    static constexpr uint32_t kPacketBytes = 4096;

    /// Takes the buffer, and throws std::bad_alloc without it.
    CPacketWriter();

    /// Names the file and the place of its first packet.
    void Attach(IFile& file, uint64_t start);

    /// The object is not empty. When it cannot be written, the file is put back as it was.
    std::optional<PacketRun> Write(const MediaObject& object);

    uint64_t PacketCount() const { return m_packetCount; }
    uint64_t End() const { return OffsetOf(m_packetCount); }

private:
    /// How far a packet is filled. The default is a packet that takes no more.
    struct Fill
    {
        uint32_t bytes = kPacketBytes;
        uint8_t payloads = 0;
        uint32_t sendTimeMs = 0;
        uint16_t durationMs = 0;

        bool HasRoom() const;
    };

    Fill NewPacket(const MediaObject& object) const;
    static size_t AddPayload(std::span<uint8_t> packet, Fill& fill, const MediaObject& object, size_t offset);
    static void WriteHeadAndPadding(std::span<uint8_t> packet, const Fill& fill);
    void TakeBackFailedObject();

    std::span<uint8_t> Slot(size_t index) { return std::span(m_batch).subspan(index * kPacketBytes, kPacketBytes); }
    uint64_t OffsetOf(uint64_t packet) const { return m_start + packet * kPacketBytes; }

    IFile* m_file = nullptr;
    uint64_t m_start = 0;
    uint64_t m_packetCount = 0;
    Fill m_last;                  ///< Of the file's last packet.
    std::vector<uint8_t> m_batch; ///< The packets of one write. Between objects, the first is the file's last.
};

} // namespace zt::asf
