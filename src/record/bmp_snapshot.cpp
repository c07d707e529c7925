#include "record/bmp_snapshot.h"

#include <algorithm>
#include <utility>

#include "base/bytes.h"
#include "base/mem_util.h"
#include "base/stream_formats.h"
#include "pixel/color_converter.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kPixelOffset = kFileHeaderBytes + BitmapFormat::kBytes;
constexpr uint32_t kBytesPerPixel = 3;
constexpr uint32_t kRowAlignment = 4;
constexpr uint32_t kUncompressed = 0;

void WriteHeaders(uint8_t* buffer, const SnapPicture& picture, uint32_t imageBytes)
{
    CByteWriter writer({buffer, kPixelOffset});
    writer.U8('B');
    writer.U8('M');
    writer.U32(kPixelOffset + imageBytes);
    writer.U32(0); // reserved
    writer.U32(kPixelOffset);
    BitmapFormat{picture.u32Width, picture.u32Height, 8 * kBytesPerPixel, kUncompressed, imageBytes}.Write(writer);
}

} // namespace

uint32_t CBmpSnapshot::Encode(const SnapPicture& picture, uint8_t* buffer, int32_t* size)
{
    const uint32_t pixelBytes = picture.u32Width * kBytesPerPixel;
    const uint32_t rowBytes = RoundUp(pixelBytes, kRowAlignment);
    const uint64_t imageBytes = uint64_t{rowBytes} * picture.u32Height;
    if (std::cmp_greater(kPixelOffset + imageBytes, *size))
        return ERR_NO_BUFFER;

    WriteHeaders(buffer, picture, LowWord(imageBytes));
    uint8_t* const rows = buffer + kPixelOffset;
    const auto height = static_cast<int32_t>(picture.u32Height);
    CSC_I420ToRgb24Bmp_MMX(picture.pu8Y, picture.u32StrideY, picture.pu8U, picture.pu8V, picture.u32StrideUV, rows,
                           picture.u32Width, -height, rowBytes);
    for (uint8_t* row = rows; row != rows + imageBytes; row += rowBytes)
        std::fill(row + pixelBytes, row + rowBytes, uint8_t{0});

    *size = static_cast<int32_t>(kPixelOffset + imageBytes);
    return 0;
}

} // namespace zt
