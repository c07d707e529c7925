#include "base/stream_formats.h"

namespace zt
{
namespace
{

constexpr size_t kResolutionAndPaletteBytes = 16;

} // namespace

BitmapFormat BitmapFormat::Read(CByteReader& reader)
{
    BitmapFormat format;
    reader.U32(); // size
    format.u32Width = reader.U32();
    format.u32Height = reader.U32();
    reader.U16(); // planes
    format.u16BitCount = reader.U16();
    format.u32Compression = reader.U32();
    format.u32ImageBytes = reader.U32();
    reader.Skip(kResolutionAndPaletteBytes);
    return format;
}

void BitmapFormat::Write(CByteWriter& writer) const
{
    writer.U32(kBytes);
    writer.U32(u32Width);
    writer.U32(u32Height);
    writer.U16(1); // planes
    writer.U16(u16BitCount);
    writer.U32(u32Compression);
    writer.U32(u32ImageBytes);
    writer.Zeros(kResolutionAndPaletteBytes);
}

WaveFormat WaveFormat::Read(CByteReader& reader)
{
    return {reader.U16(), reader.U16(), reader.U32(), reader.U32(), reader.U16(), reader.U16()};
}

void WaveFormat::Write(CByteWriter& writer) const
{
    writer.U16(u16FormatTag);
    writer.U16(u16Channels);
    writer.U32(u32SampleRate);
    writer.U32(u32BytesPerSecond);
    writer.U16(u16BlockAlign);
    writer.U16(u16BitsPerSample);
    writer.U16(0); // bytes of codec data
}

} // namespace zt
