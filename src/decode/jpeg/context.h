#pragma once

#include <array>
#include <cstdint>

#include "base/jpeg_tables.h"
#include "base/mem_util.h"
#include "decode/grey_plane.h"
#include "decode/jpeg/decoder.h"
#include "decode/jpeg/huffman.h"
#include "decode/jpeg/idct.h"

namespace zt
{

constexpr size_t kJpegMaxComponents = 3;
constexpr size_t kJpegQuantTables = 4;
constexpr size_t kJpegHuffTablesPerClass = 2;

/// The results of the segment parsers and of the scan decoder.
enum JpegStatus : uint32_t
{
    JPGD_OK = 0,
    JPGD_BAD_SEGMENT = 1,
    JPGD_BAD_SCAN_HEADER = 2,
    JPGD_BAD_DATA = 3,
    JPGD_BAD_HUFF_TABLE = 5,
    JPGD_NO_MEMORY = 6
};

/// In zigzag order.
using JpegQuantTable = std::array<uint8_t, kJpegBlockSize>;

/// Y, Cb and Cr.
using JpegPlaneSet = std::array<CGreyPlane, kJpegMaxComponents>;

/// One component, as the frame header and the scan header describe it.
struct JpegComponent
{
    uint8_t u8Id = 0;
    const JpegQuantTable* pstQuant = nullptr;
    const JpegHuffTable* pstDc = nullptr;
    const JpegHuffTable* pstAc = nullptr;
};

struct JpegDecContext
{
    // Fixed at creation.
    uint32_t u32MaxWidth = 0;
    uint32_t u32MaxHeight = 0;
    uint32_t u32WorkBufSize = 0; ///< The most that the work buffer may grow to.
    JpegIdct pfnIdct = nullptr;

    // Kept from frame to frame. The buffers grow with the frames, and never shrink.
    CAlignedBuffer<> pu8WorkBuf; ///< The current entropy-coded interval, without its byte stuffing.
    std::array<JpegPlaneSet, 2> astPlanes;
    uint32_t u32CurSet = 0; ///< The plane set that receives the next frame.
    std::array<JpegQuantTable, kJpegQuantTables> au8Quant{};
    std::array<JpegHuffTable, kJpegHuffTablesPerClass> astHuffDc{};
    std::array<JpegHuffTable, kJpegHuffTablesPerClass> astHuffAc{};

    // The current frame.
    JpegChromaFormat u32Format = JPEG_FMT_NONE;
    uint32_t u32Components = 0;
    std::array<JpegComponent, kJpegMaxComponents> astComponents;
    uint32_t u32Width = 0;
    uint32_t u32Height = 0;
    uint32_t u32StrideY = 0;
    uint32_t u32StrideUV = 0;
    uint32_t u32McuCols = 0;
    uint32_t u32McuTotal = 0;
    uint32_t u32RestartInterval = 0; ///< MCUs per interval; 0 makes the whole frame one interval.
    uint32_t u32McuCounter = 0;      ///< The first MCU of the next interval; at most u32McuTotal.
};

} // namespace zt
