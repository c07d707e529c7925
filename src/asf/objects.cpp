#include "asf/objects.h"

namespace zt::asf
{

FileProperties FileProperties::Read(CByteReader& reader)
{
    FileProperties file;
    file.stFileId = Guid::Read(reader);
    file.u64FileBytes = reader.U64();
    file.u64CreationTime = reader.U64();
    file.u64PacketCount = reader.U64();
    file.u64PlayDuration = reader.U64();
    file.u64SendDuration = reader.U64();
    file.u64PrerollMs = reader.U64();
    file.u32Flags = reader.U32();
    const uint32_t minPacketBytes = reader.U32();
    file.u32PacketBytes = reader.U32() == minPacketBytes ? minPacketBytes : 0;
    file.u32MaxBitRate = reader.U32();
    return file;
}

void FileProperties::Write(CByteWriter& writer) const
{
    stFileId.Write(writer);
    writer.U64(u64FileBytes);
    writer.U64(u64CreationTime);
    writer.U64(u64PacketCount);
    writer.U64(u64PlayDuration);
    writer.U64(u64SendDuration);
    writer.U64(u64PrerollMs);
    writer.U32(u32Flags);
    writer.U32(u32PacketBytes);
    writer.U32(u32PacketBytes);
    writer.U32(u32MaxBitRate);
}

ExtendedStreamProperties ExtendedStreamProperties::Read(CByteReader& reader)
{
    ExtendedStreamProperties stream;
    reader.Skip(2 * sizeof(uint64_t)); // start and end time
    stream.u32BitRate = reader.U32();
    stream.u32BufferWindowMs = reader.U32();
    reader.Skip(4 * sizeof(uint32_t)); // initial fullness, and the alternates of all three
    stream.u32MaxObjectBytes = reader.U32();
    stream.u32Flags = reader.U32();
    stream.u16StreamNumber = reader.U16();
    reader.U16(); // language
    stream.u64TimePerFrame = reader.U64();
    stream.u16NameCount = reader.U16();
    stream.u16ExtensionSystemCount = reader.U16();
    return stream;
}

void ExtendedStreamProperties::Write(CByteWriter& writer) const
{
    const auto writeBucket = [&] {
        writer.U32(u32BitRate);
        writer.U32(u32BufferWindowMs);
        writer.U32(0); // initial fullness
    };
    writer.Zeros(2 * sizeof(uint64_t)); // start and end time
    writeBucket();
    writeBucket();
    writer.U32(u32MaxObjectBytes);
    writer.U32(u32Flags);
    writer.U16(u16StreamNumber);
    writer.U16(0); // language
    writer.U64(u64TimePerFrame);
    writer.U16(u16NameCount);
    writer.U16(u16ExtensionSystemCount);
}

} // namespace zt::asf
