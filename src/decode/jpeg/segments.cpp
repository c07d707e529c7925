/*
 * Turns the payloads of marker segments into state in the shared JpegDecContext. The frame header
 * sets the size, format, strides and component list and readies the current planes; the scan
 * header is then checked against that list and links each component to its Huffman tables, so it
 * must come second. Components point at table slots in the context instead of holding copies, so a
 * table segment that arrives later still changes how the following blocks decode.
 */
#include "decode/jpeg/segments.h"

#include <algorithm>
#include <numeric>

#include "base/bytes.h"

namespace zt
{
namespace
{

constexpr uint8_t kSampleBits = 8;

/// Ss, Se and the successive approximation, which mean nothing in a sequential scan.
constexpr size_t kProgressionBytes = 3;

/// Many fields of a segment share a byte in pairs.
struct Nibbles
{
    uint32_t high;
    uint32_t low;

    bool operator==(const Nibbles&) const = default;
};

Nibbles ReadNibbles(CByteReader& reader)
{
    // The byte 0x21 gives high 2 and low 1, which as sampling factors means two blocks across and
    // one down.
    const uint32_t byte = reader.U8();
    return {byte >> 4, byte & 0x0F};
}

/// Sampling factors are the blocks of a component in one MCU: across, and down.
constexpr Nibbles kOneBlock{1, 1};

// The luma factors alone decide the format, because ReadComponents has already refused any chroma
// that is not one block per MCU.
JpegChromaFormat FormatOf(uint32_t components, Nibbles lumaSampling)
{
    if (components == 1)
        return lumaSampling == kOneBlock ? JPEG_FMT_GRAY : JPEG_FMT_NONE;
    // Four luma blocks and two chroma blocks make six, the most that an MCU may hold in scan.cpp.
    if (lumaSampling == Nibbles{2, 2})
        return JPEG_FMT_420;
    if (lumaSampling == Nibbles{2, 1})
        return JPEG_FMT_422;
    if (lumaSampling == Nibbles{1, 2})
        return JPEG_FMT_440;
    return lumaSampling == kOneBlock ? JPEG_FMT_444 : JPEG_FMT_NONE;
}

/// Reads the components of a frame header; false for a table or a chroma sampling that is not supported.
bool ReadComponents(JpegDecContext& context, CByteReader& reader, Nibbles& lumaSampling)
{
    for (uint32_t index = 0; index < context.u32Components; ++index)
    {
        const uint8_t id = reader.U8();
        const Nibbles sampling = ReadNibbles(reader);
        const uint8_t quantTable = reader.U8();
        // Tested before the table's address is taken below, so pstQuant cannot point outside
        // au8Quant.
        if (quantTable >= kJpegQuantTables || (index != 0 && sampling != kOneBlock))
            return false;
        if (index == 0)
            lumaSampling = sampling;
        // Replaces the whole component, so the Huffman tables of an earlier frame are dropped
        // until JPGD_ParseSos links new ones.
        context.astComponents[index] = {.u8Id = id, .pstQuant = &context.au8Quant[quantTable]};
    }
    // Surplus bytes are refused as well as missing ones: a one-component header is exactly 6 + 3 =
    // 9 bytes.
    return reader.Ok() && reader.Remaining() == 0;
}

// Sizes are rounded up to whole MCUs because the scan writes whole blocks even at the edges. A
// 4:2:0 frame of 1920x1080 has MCUs of 16x16, so 120 columns and 68 rows, 8160 MCUs, and strides
// of 1920 and 960.
void LayOutFrame(JpegDecContext& context, Nibbles lumaSampling)
{
    // FormatOf must have accepted the factors first: that makes them 1 or 2, so the divisions
    // below never see zero.
    const uint32_t mcuWidth = lumaSampling.high * kJpegBlockSide;
    const uint32_t mcuHeight = lumaSampling.low * kJpegBlockSide;
    context.u32McuCols = RoundUp(context.u32Width, mcuWidth) / mcuWidth;
    const uint32_t mcuRows = RoundUp(context.u32Height, mcuHeight) / mcuHeight;
    context.u32McuTotal = context.u32McuCols * mcuRows;
    context.u32StrideY = context.u32McuCols * mcuWidth;
    // A grey frame leaves the old chroma stride in place; its MCU decoder touches no chroma plane.
    if (context.u32Format != JPEG_FMT_GRAY)
        context.u32StrideUV = context.u32McuCols * kJpegBlockSide;
}

/// Only the current set may move: the other one holds the picture that the caller still has.
JpegStatus ReadyPlanes(JpegDecContext& context, Nibbles lumaSampling)
{
    for (uint32_t index = 0; index < context.u32Components; ++index)
    {
        const Nibbles sampling = index == 0 ? lumaSampling : kOneBlock;
        // Blocks per MCU times samples per block. For 8160 MCUs of 4:2:0, luma takes 8160 * 4 * 64
        // = 2088960 bytes, which is 1920 x 1088.
        const size_t size = size_t{context.u32McuTotal} * sampling.high * sampling.low * kJpegBlockSize;
        CGreyPlane& plane = context.astPlanes[context.u32CurSet][index];
        if (!plane.Reserve(size))
            return JPGD_NO_MEMORY;
        plane.Extend(size);
    }
    return JPGD_OK;
}

JpegStatus JPGD_BuildHuffTables(JpegDecContext& context, CByteReader reader)
{
    // One segment may carry several tables back to back, each with its own class and id byte.
    while (reader.Remaining() != 0)
    {
        const auto [tableClass, id] = ReadNibbles(reader);
        const auto counts = reader.Bytes(kJpegMaxCodeLength);
        // The sixteen counts say how many codes there are of each length, so their sum is the
        // number of symbols that follow. With 12 symbols the table takes 1 + 16 + 12 = 29 bytes.
        const auto symbols = reader.Bytes(std::accumulate(counts.begin(), counts.end(), 0u));
        // Must precede the use of counts and id below: a short read would leave fewer counts than
        // first() requires.
        if (!reader.Ok() || tableClass > 1 || id >= kJpegHuffTablesPerClass)
            return JPGD_BAD_HUFF_TABLE;

        JpegHuffTable& table = tableClass == 0 ? context.astHuffDc[id] : context.astHuffAc[id];
        if (!JPGD_BuildHuffTable({counts.first<kJpegMaxCodeLength>(), symbols}, table))
            return JPGD_BAD_HUFF_TABLE;
    }
    return JPGD_OK;
}

// Tables in the context are kept in the order in which a DQT segment sends them, so that the scan
// can index them by zigzag position. The built-in tables are row by row and need this reordering.
JpegQuantTable InZigzagOrder(const std::array<uint8_t, kJpegBlockSize>& rowMajor)
{
    JpegQuantTable table;
    std::ranges::transform(kJpegZigzag, table.begin(), [&](uint8_t index) { return rowMajor[index]; });
    return table;
}

} // namespace

JpegStatus JPGD_ParseSof0(JpegDecContext& context, std::span<const uint8_t> segment)
{
    CByteReader reader(segment);
    const uint8_t precision = reader.U8();
    // The header gives the height before the width. Both are stored before they are checked; a
    // refusal ends the walk before any scan can use them.
    context.u32Height = reader.U16Be();
    context.u32Width = reader.U16Be();
    context.u32Components = reader.U8();

    // A height of 0 would leave the real one to a later DNL segment, at which the marker walk
    // fails, so it is refused here.
    const bool sizeFits = context.u32Width != 0 && context.u32Width <= context.u32MaxWidth && context.u32Height != 0 &&
                          context.u32Height <= context.u32MaxHeight;
    const bool greyOrColour = context.u32Components == 1 || context.u32Components == kJpegMaxComponents;
    Nibbles lumaSampling{};
    // ReadComponents stands last because it loops over the component count, which greyOrColour has
    // to vouch for first.
    if (precision != kSampleBits || !sizeFits || !greyOrColour || !ReadComponents(context, reader, lumaSampling))
        return JPGD_BAD_SEGMENT;

    context.u32Format = FormatOf(context.u32Components, lumaSampling);
    if (context.u32Format == JPEG_FMT_NONE)
        return JPGD_BAD_SEGMENT;
    LayOutFrame(context, lumaSampling);
    return ReadyPlanes(context, lumaSampling);
}

JpegStatus JPGD_ParseSos(JpegDecContext& context, std::span<const uint8_t> segment)
{
    CByteReader reader(segment);
    if (reader.U8() != context.u32Components)
        return JPGD_BAD_SCAN_HEADER;

    for (JpegComponent& component : std::span(context.astComponents).first(context.u32Components))
    {
        const uint8_t id = reader.U8();
        const auto [dcTable, acTable] = ReadNibbles(reader);
        // Matching ids in order means that one scan carries the whole frame, interleaved as
        // DecodeMcu expects.
        if (id != component.u8Id || dcTable >= kJpegHuffTablesPerClass || acTable >= kJpegHuffTablesPerClass)
            return JPGD_BAD_SCAN_HEADER;
        component.pstDc = &context.astHuffDc[dcTable];
        component.pstAc = &context.astHuffAc[acTable];
    }
    // JPGD_DecodeScan moves this on by one interval per call, so each scan has to start it from
    // the first MCU.
    context.u32McuCounter = 0;
    return reader.Remaining() == kProgressionBytes ? JPGD_OK : JPGD_BAD_SCAN_HEADER;
}

JpegStatus JPGD_ParseDri(JpegDecContext& context, std::span<const uint8_t> segment)
{
    if (segment.size() != sizeof(uint16_t))
        return JPGD_BAD_SEGMENT;
    // Zero is valid and means no restarts: JPGD_DecodeScan then takes the whole frame as one
    // interval.
    context.u32RestartInterval = CByteReader(segment).U16Be();
    return JPGD_OK;
}

JpegStatus JPGD_ParseDqt(JpegDecContext& context, std::span<const uint8_t> segment)
{
    for (CByteReader reader(segment); reader.Remaining() != 0;)
    {
        const auto [wideEntries, id] = ReadNibbles(reader);
        const auto entries = reader.Bytes(kJpegBlockSize);
        // A nonzero high nibble announces 16-bit entries, which are not taken. The id is checked
        // here because it indexes au8Quant next.
        if (!reader.Ok() || wideEntries != 0 || id >= kJpegQuantTables)
            return JPGD_BAD_SEGMENT;
        // The entries arrive in zigzag order and stay so. Each table uses 65 bytes, so a segment
        // with two has 130.
        std::ranges::copy(entries, context.au8Quant[id].begin());
    }
    return JPGD_OK;
}

JpegStatus JPGD_ParseDht(JpegDecContext& context, std::span<const uint8_t> segment)
{
    return JPGD_BuildHuffTables(context, CByteReader(segment));
}

void JPGD_SetDefaultTables(JpegDecContext& context)
{
    // Assigns the whole array, so whatever earlier DQT segments installed is gone.
    context.au8Quant = {InZigzagOrder(kJpegLumaQuant), InZigzagOrder(kJpegChromaQuant)};
    JPGD_BuildHuffTable(kJpegLumaDc, context.astHuffDc[0]);
    JPGD_BuildHuffTable(kJpegChromaDc, context.astHuffDc[1]);
    JPGD_BuildHuffTable(kJpegLumaAc, context.astHuffAc[0]);
    JPGD_BuildHuffTable(kJpegChromaAc, context.astHuffAc[1]);
}

} // namespace zt
