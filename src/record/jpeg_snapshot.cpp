#include "record/jpeg_snapshot.h"

#include <algorithm>
#include <array>

#include "record/jpeg_block_coder.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kBlockSide = kJpegBlockSide;
constexpr uint32_t kMcuSide = 2 * kBlockSide;

// The numbers of the quantisation and Huffman tables, and the class of an AC table in a DHT segment.
constexpr uint8_t kLumaTables = 0;
constexpr uint8_t kChromaTables = 1;
constexpr uint8_t kAcClass = 0x10;

struct Component
{
    uint8_t id;
    uint8_t sampling; ///< Horizontal and vertical factor, a nibble each.
    uint8_t tables;
};

constexpr Component kComponents[] = {{1, 0x22, kLumaTables}, {2, 0x11, kChromaTables}, {3, 0x11, kChromaTables}};
constexpr uint8_t kComponentCount = std::size(kComponents);

constexpr CJpegCodeTable kLumaDcCodes(kJpegLumaDc);
constexpr CJpegCodeTable kLumaAcCodes(kJpegLumaAc);
constexpr CJpegCodeTable kChromaDcCodes(kJpegChromaDc);
constexpr CJpegCodeTable kChromaAcCodes(kJpegChromaAc);

struct Quantisers
{
    JpegQuantiser luma;
    JpegQuantiser chroma;
};

/// What each 8-bit sample value becomes in the file.
using SampleMap = std::array<uint8_t, 256>;

/// A component's range in ITU-R BT.601 video levels, which the pictures, the display and the BMP use: `steps` levels
/// from the lowest to the highest, with `zero` as black for luma and as no colour for chroma. JFIF (ITU-T T.871) takes
/// its samples at full scale, so each component is stretched over 0 to 255, `zero` going to `fullZero`.
struct VideoRange
{
    int32_t zero;
    int32_t fullZero;
    int32_t steps;
};

constexpr VideoRange kVideoLuma{16, 0, 235 - 16};
constexpr VideoRange kVideoChroma{128, 128, 240 - 16};

constexpr SampleMap MapToFullScale(const VideoRange& range)
{
    constexpr int32_t kFullSteps = UINT8_MAX;
    SampleMap map{};
    for (int32_t sample = 0; sample <= UINT8_MAX; ++sample)
    {
        // Rounded half away from zero, so that chroma stays symmetric about no colour. Beyond the range it clips.
        const int32_t offset = (sample - range.zero) * kFullSteps;
        const int32_t magnitude = (2 * (offset < 0 ? -offset : offset) + range.steps) / (2 * range.steps);
        const int32_t value = range.fullZero + (offset < 0 ? -magnitude : magnitude);
        map[sample] = static_cast<uint8_t>(std::clamp(value, 0, kFullSteps));
    }
    return map;
}

constexpr SampleMap kFullScaleLuma = MapToFullScale(kVideoLuma);
constexpr SampleMap kFullScaleChroma = MapToFullScale(kVideoChroma);

struct Plane
{
    const uint8_t* samples;
    size_t stride;
    uint32_t width;
    uint32_t height;
    const SampleMap& fullScale;
};

void WriteMarker(CByteWriter& output, JpegMarker marker)
{
    output.U8(JPEG_MARKER_PREFIX);
    output.U8(marker);
}

void BeginSegment(CByteWriter& output, JpegMarker marker, size_t contentBytes)
{
    WriteMarker(output, marker);
    output.U16Be(static_cast<uint16_t>(sizeof(uint16_t) + contentBytes));
}

void WriteJfifHeader(CByteWriter& output)
{
    // Version 1.01; no unit of density, and square pixels; no thumbnail.
    constexpr uint8_t kContent[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    BeginSegment(output, JPEG_MARKER_APP0, sizeof kContent);
    output.Bytes(kContent);
}

/// B.2.4.1
void WriteQuantTable(CByteWriter& output, uint8_t number, const JpegQuantiser& quantiser)
{
    BeginSegment(output, JPEG_MARKER_DQT, 1 + kJpegBlockSize);
    output.U8(number);
    for (const uint8_t index : kJpegZigzag)
        output.U8(quantiser.steps[index]);
}

/// B.2.2
void WriteFrameHeader(CByteWriter& output, const SnapPicture& picture)
{
    constexpr uint8_t kSampleBits = 8;
    BeginSegment(output, JPEG_MARKER_SOF0, 6 + 3 * kComponentCount);
    output.U8(kSampleBits);
    output.U16Be(static_cast<uint16_t>(picture.u32Height));
    output.U16Be(static_cast<uint16_t>(picture.u32Width));
    output.U8(kComponentCount);
    for (const Component& component : kComponents)
    {
        output.U8(component.id);
        output.U8(component.sampling);
        output.U8(component.tables);
    }
}

/// B.2.4.2
void WriteHuffmanTable(CByteWriter& output, uint8_t classAndNumber, const JpegHuffLists& lists)
{
    BeginSegment(output, JPEG_MARKER_DHT, 1 + lists.counts.size() + lists.symbols.size());
    output.U8(classAndNumber);
    output.Bytes(lists.counts);
    output.Bytes(lists.symbols);
}

/// B.2.3
void WriteScanHeader(CByteWriter& output)
{
    BeginSegment(output, JPEG_MARKER_SOS, 4 + 2 * kComponentCount);
    output.U8(kComponentCount);
    for (const Component& component : kComponents)
    {
        output.U8(component.id);
        output.U8(static_cast<uint8_t>(component.tables << 4 | component.tables));
    }
    output.U8(0);                  // first coefficient
    output.U8(kJpegBlockSize - 1); // last coefficient
    output.U8(0);                  // successive approximation
}

/// Beyond the plane's edges its last column and row are repeated, which costs few bits and does not ring.
JpegEncBlock LoadBlock(const Plane& plane, uint32_t x, uint32_t y)
{
    JpegEncBlock block;
    for (uint32_t row = 0; row < kBlockSide; ++row)
    {
        const uint8_t* const samples = plane.samples + std::min(y + row, plane.height - 1) * plane.stride;
        int32_t* const values = &block[row * kBlockSide];
        if (x + kBlockSide <= plane.width)
        {
            for (size_t column = 0; column < kBlockSide; ++column)
                values[column] = plane.fullScale[samples[x + column]] - kJpegLevelShift;
        }
        else
        {
            for (uint32_t column = 0; column < kBlockSide; ++column)
                values[column] = plane.fullScale[samples[std::min(x + column, plane.width - 1)]] - kJpegLevelShift;
        }
    }
    return block;
}

void JPGE_EncodeScan(CByteWriter& output, const SnapPicture& picture, const Quantisers& quantisers)
{
    const Plane lumaPlane{picture.pu8Y, picture.u32StrideY, picture.u32Width, picture.u32Height, kFullScaleLuma};
    const Plane cbPlane{picture.pu8U, picture.u32StrideUV, (picture.u32Width + 1) / 2, (picture.u32Height + 1) / 2,
                        kFullScaleChroma};
    const Plane crPlane{picture.pu8V, cbPlane.stride, cbPlane.width, cbPlane.height, kFullScaleChroma};
    JpegComponentCoder luma{quantisers.luma, kLumaDcCodes, kLumaAcCodes};
    JpegComponentCoder cb{quantisers.chroma, kChromaDcCodes, kChromaAcCodes};
    JpegComponentCoder cr = cb;

    JpegBitWriter bits{output};
    const auto encode = [&bits](JpegComponentCoder& coder, JpegEncBlock block) {
        JPGE_EncodeBlock(bits, coder, block);
    };
    for (uint32_t y = 0; y < picture.u32Height && output.Ok(); y += kMcuSide)
    {
        for (uint32_t x = 0; x < picture.u32Width; x += kMcuSide)
        {
            encode(luma, LoadBlock(lumaPlane, x, y));
            encode(luma, LoadBlock(lumaPlane, x + kBlockSide, y));
            encode(luma, LoadBlock(lumaPlane, x, y + kBlockSide));
            encode(luma, LoadBlock(lumaPlane, x + kBlockSide, y + kBlockSide));
            encode(cb, LoadBlock(cbPlane, x / 2, y / 2));
            encode(cr, LoadBlock(crPlane, x / 2, y / 2));
        }
    }
    JPGE_FlushBits(bits);
}

void JPGE_EncodePicture(CByteWriter& output, const SnapPicture& picture, const Quantisers& quantisers)
{
    WriteMarker(output, JPEG_MARKER_SOI);
    WriteJfifHeader(output);
    WriteQuantTable(output, kLumaTables, quantisers.luma);
    WriteQuantTable(output, kChromaTables, quantisers.chroma);
    WriteFrameHeader(output, picture);
    WriteHuffmanTable(output, kLumaTables, kJpegLumaDc);
    WriteHuffmanTable(output, kChromaTables, kJpegChromaDc);
    WriteHuffmanTable(output, kAcClass | kLumaTables, kJpegLumaAc);
    WriteHuffmanTable(output, kAcClass | kChromaTables, kJpegChromaAc);
    WriteScanHeader(output);
    JPGE_EncodeScan(output, picture, quantisers);
    WriteMarker(output, JPEG_MARKER_EOI);
}

} // namespace

uint32_t CJpegSnapshot::Encode(const SnapPicture& picture, uint8_t* buffer, int32_t* size, uint32_t quality)
{
    const Quantisers quantisers{JPGE_SetQuality(kJpegLumaQuant, quality), JPGE_SetQuality(kJpegChromaQuant, quality)};
    CByteWriter output({buffer, static_cast<size_t>(std::max(*size, 0))});
    JPGE_EncodePicture(output, picture, quantisers);
    if (!output.Ok())
        return ERR_NO_BUFFER;
    *size = static_cast<int32_t>(output.Size());
    return 0;
}

} // namespace zt
