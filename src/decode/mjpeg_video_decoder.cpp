/*
 * Decodes each Motion-JPEG frame through one JPGD context and delivers it as a 4:2:0 picture. Luma
 * is passed on untouched; chroma of any other format is averaged down, or filled with grey, into
 * m_chroma, and the image is redirected there. The delivered planes are not copies, so they hold
 * only until the decoder or the next conversion reuses that memory. Open must succeed before
 * Decode.
 */
#include "decode/mjpeg_video_decoder.h"

#include <algorithm>

#include "base/bytes.h"
#include "decode/grey_plane.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr JpegDecParams kLargestImage{.u32MaxWidth = 4096, .u32MaxHeight = 2304};

/// Brings one chroma plane down to 4:2:0: each sample is the mean of Across x Down samples. At an odd edge some of
/// those are the padding of the last MCU, which continues the picture (T.81, A.2.4).
template <size_t Across, size_t Down>
void Shrink(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, size_t rows)
{
    for (size_t row = 0; row < rows; ++row, from += Down * fromStride, to += toStride)
    {
        // With Down = 1 this is the same row, and with Across = 1 left and right are the same
        // column, so one sum of four serves every case. A pair 10 and 13 is counted twice: (46 +
        // 2) / 4 = 12, the mean of 11.5 rounded up.
        const uint8_t* const below = from + (Down - 1) * fromStride;
        for (size_t x = 0; x < toStride; ++x)
        {
            const size_t left = x * Across;
            const size_t right = left + Across - 1;
            to[x] = static_cast<uint8_t>((from[left] + from[right] + below[left] + below[right] + 2) / 4);
        }
    }
}

void ConvertPlane(const JpegDecOutput& image, const uint8_t* from, uint8_t* to, size_t toStride, size_t rows)
{
    switch (image.u32Format)
    {
    case JPEG_FMT_422:
        return Shrink<1, 2>(from, image.u32StrideUV, to, toStride, rows);
    case JPEG_FMT_440:
        return Shrink<2, 1>(from, image.u32StrideUV, to, toStride, rows);
    case JPEG_FMT_444:
        return Shrink<2, 2>(from, image.u32StrideUV, to, toStride, rows);
    default:
        // Grey images have no chroma to read; a constant plane keeps the picture colourless.
        std::fill_n(to, rows * toStride, kMidGrey);
    }
}

} // namespace

uint32_t CMjpegVideoDecoder::Open(const VideoInfo*)
{
    // Lets Open be repeated: the former context and chroma buffer go first.
    Close();
    m_context.reset(JPGD_Create(&kLargestImage));
    return m_context ? 0 : ERR_NULL_POINTER;
}

uint32_t CMjpegVideoDecoder::Close()
{
    m_context.reset();
    m_chroma = {};
    return 0;
}

uint32_t CMjpegVideoDecoder::Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags)
{
    if (!input || !output || !m_context)
        return ERR_NULL_POINTER;
    // No picture is ever held back here, so a flush has nothing to give. The error also ends a
    // caller's loop that asks for more.
    if (flags == DECODE_FLAG_FLUSH)
        return ERR_DEC_NO_OUTPUT;

    const FrameInfo& frame = input->info;
    JpegDecOutput image;
    // The time travels through the decoder as two words and comes back in u32UserLow and
    // u32UserHigh.
    if (JPGD_Decode(m_context.get(), frame.pu8Data, frame.u32Length, LowWord(frame.s64Time), HighWord(frame.s64Time),
                    &image) != 0)
        return ERR_UNSPECIFIED;
    if (image.u32Format != JPEG_FMT_420 && !ConvertChroma(image))
        return ERR_UNSPECIFIED;

    output->picture = {.pu8Y = image.pu8Y,
                       .pu8U = image.pu8U,
                       .pu8V = image.pu8V,
                       .u32Width = image.u32Width,
                       .u32Height = image.u32Height,
                       .u32StrideY = image.u32StrideY,
                       .u32StrideUV = image.u32StrideUV,
                       .u32TimeLow = image.u32UserLow,
                       .u32TimeHigh = image.u32UserHigh};
    output->info.s64Time = frame.s64Time;
    // Marks a whole frame, which CVideoDecodeStage copies instead of deinterlacing.
    output->info.u32KeyFlag = FIELD_SIGNAL_FRAME;
    output->info.u32Show = frame.u32Show;
    DeliverPicture(&output->picture, 0);
    return 0;
}

bool CMjpegVideoDecoder::ConvertChroma(JpegDecOutput& image)
{
    const uint32_t stride = image.u32StrideY / 2;
    // Rounds up so that an odd last luma line keeps its chroma: 1079 lines need 540 rows.
    const size_t rows = (image.u32Height + 1) / 2;
    const size_t planeBytes = stride * rows;
    // The buffer only grows. If the allocation fails it is left empty, so the next image tries
    // again.
    if (m_chroma.Size() < 2 * planeBytes)
        m_chroma = CAlignedBuffer<>(2 * planeBytes);
    if (!m_chroma)
        return false;

    uint8_t* const cb = m_chroma.Data();
    uint8_t* const cr = cb + planeBytes;
    ConvertPlane(image, image.pu8U, cb, stride, rows);
    ConvertPlane(image, image.pu8V, cr, stride, rows);
    image.pu8U = cb;
    image.pu8V = cr;
    image.u32StrideUV = stride;
    image.u32Format = JPEG_FMT_420;
    return true;
}

} // namespace zt
