#pragma once

#include <cstdint>

#include "base/bytes.h"

// The objects of the Advanced Systems Format (ASF, revision 01.20) that the reader and the writer share. Clause
// numbers are that document's. Durations are ticks of 100 ns unless a name says otherwise.

namespace zt::asf
{

/// A GUID in the groups of its usual text form, the last two joined.
struct Guid
{
    static constexpr uint32_t kBytes = 16;

    uint32_t u32Data1 = 0;
    uint16_t u16Data2 = 0;
    uint16_t u16Data3 = 0;
    uint64_t u64Data4 = 0;

    bool operator==(const Guid&) const = default;

    static Guid Read(CByteReader& reader)
    {
        return {reader.U32(), reader.U16(), reader.U16(), SwapBytes(reader.U64())};
    }

    void Write(CByteWriter& writer) const
    {
        writer.U32(u32Data1);
        writer.U16(u16Data2);
        writer.U16(u16Data3);
        writer.U64(SwapBytes(u64Data4));
    }
};

// Top-level objects (10.1).
constexpr Guid kHeaderObject{0x75B22630, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C};
constexpr Guid kDataObject{0x75B22636, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C};
constexpr Guid kSimpleIndexObject{0x33000890, 0xE5B1, 0x11CF, 0x89F4'00A0C90349CB};

// Objects of the header (10.2) and of its extension (10.3).
constexpr Guid kFilePropertiesObject{0x8CABDCA1, 0xA947, 0x11CF, 0x8EE4'00C00C205365};
constexpr Guid kStreamPropertiesObject{0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE6'00C00C205365};
constexpr Guid kHeaderExtensionObject{0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE3'00C00C205365};
constexpr Guid kExtendedStreamPropertiesObject{0x14E6A5CB, 0xC672, 0x4332, 0x8399'A96952065B5A};
constexpr Guid kLanguageListObject{0x7C4346A9, 0xEFE0, 0x4BFC, 0xB229'393EDE415C85};
constexpr Guid kMetadataObject{0xC5F8CBEA, 0x5BAF, 0x4877, 0x8467'AA8C44FA4CCA};

// Values of fields (10.4 to 10.6).
constexpr Guid kAudioMedia{0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B};
constexpr Guid kVideoMedia{0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B};
constexpr Guid kNoErrorCorrection{0x20FB5700, 0x5B55, 0x11CF, 0xA8FD'00805F5C442B};
constexpr Guid kHeaderExtensionReserved{0xABD3D211, 0xA9BA, 0x11CF, 0x8EE6'00C00C205365};

/// Every object begins with its GUID and its size, these bytes included.
constexpr uint32_t kObjectHeadBytes = Guid::kBytes + 8;

// The bytes of an object ahead of its children, packets or entries, the head included.
constexpr uint32_t kHeaderObjectBytes = kObjectHeadBytes + 6;
constexpr uint32_t kHeaderExtensionBytes = kObjectHeadBytes + Guid::kBytes + 6;
constexpr uint32_t kDataObjectBytes = kObjectHeadBytes + Guid::kBytes + 10;
constexpr uint32_t kSimpleIndexBytes = kObjectHeadBytes + Guid::kBytes + 16;

/// A packet number and a packet count. Entry n leads to the last key frame at or before n intervals, preroll included.
constexpr uint32_t kSimpleIndexEntryBytes = 6;

/// In the flags of the stream properties and in the first byte of a payload.
constexpr uint32_t kStreamNumberMask = 0x7F;

// Each Read and Write below covers the body of its object: what follows the head.

/// The File Properties Object (3.2).
struct FileProperties
{
    static constexpr uint32_t kBytes = kObjectHeadBytes + 80;
    static constexpr uint32_t kBroadcast = 0x01; ///< Still being written: sizes, counts and durations are not valid.
    static constexpr uint32_t kSeekable = 0x02;

    Guid stFileId;
    uint64_t u64FileBytes = 0;
    uint64_t u64CreationTime = 0; ///< Ticks since 1601.
    uint64_t u64PacketCount = 0;
    uint64_t u64PlayDuration = 0; ///< The preroll is included.
    uint64_t u64SendDuration = 0;
    uint64_t u64PrerollMs = 0; ///< Every presentation time is later by this much.
    uint32_t u32Flags = 0;
    uint32_t u32PacketBytes = 0; ///< The minimum and the maximum, which must be equal; read as 0 when they are not.
    uint32_t u32MaxBitRate = 0;

    static FileProperties Read(CByteReader& reader);
    void Write(CByteWriter& writer) const;
};

/// The Extended Stream Properties Object (4.1), up to the stream names that follow it.
struct ExtendedStreamProperties
{
    static constexpr uint32_t kBytes = kObjectHeadBytes + 64;
    static constexpr uint32_t kSeekable = 0x02;

    uint32_t u32BitRate = 0;        ///< Written as the alternate bit rate too.
    uint32_t u32BufferWindowMs = 0; ///< Written as the alternate buffer size too.
    uint32_t u32MaxObjectBytes = 0;
    uint32_t u32Flags = 0;
    uint16_t u16StreamNumber = 0;
    uint64_t u64TimePerFrame = 0;
    uint16_t u16NameCount = 0;
    uint16_t u16ExtensionSystemCount = 0;

    static ExtendedStreamProperties Read(CByteReader& reader);
    void Write(CByteWriter& writer) const;
};

} // namespace zt::asf
