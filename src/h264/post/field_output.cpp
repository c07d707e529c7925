/*
 * Writes each output picture into spare planes, either deinterlaced or copied, and redirects the
 * picture to them. Between pictures the state keeps the last luma as it came in and a map of
 * motion counters, which the deinterlacing kernel receives and frame pictures raise. Pictures must
 * therefore pass through in output order with the same layout.
 */
#include "h264/post/field_output.h"

#include <algorithm>

#include "h264/allocate.h"
#include "h264/kernels/field_output.h"

namespace zt
{
namespace
{

/// Lines 2 * pair and 2 * pair + 1 of the destination both become the source's top-field line.
void DoubleLine(const uint8_t* source, uint8_t* destination, size_t pitch, size_t pair)
{
    const size_t offset = 2 * pair * pitch;
    std::copy_n(source + offset, pitch, destination + offset);
    std::copy_n(source + offset, pitch, destination + offset + pitch);
}

void Deinterlace(const DecOutputPicture& picture, const H264Planes& spare, H264FieldOutputState& state)
{
    // Chroma has half the lines of luma, hence a quarter as many pairs as the height. Both lines
    // of a pair come from the top field, without regard to motion.
    for (size_t pair = 0; pair < picture.u32Height / 4; ++pair)
    {
        DoubleLine(picture.pu8U, spare.pu8Cb, picture.u32StrideUV, pair);
        DoubleLine(picture.pu8V, spare.pu8Cr, picture.u32StrideUV, pair);
    }

    const size_t pitch = picture.u32StrideY;
    // The first and last luma pairs are doubled and do not go through the kernel. At height 8 the
    // pairs are 0 to 3, and the kernel gets 1 and 2.
    const size_t lastPair = picture.u32Height / 2 - 1;
    DoubleLine(picture.pu8Y, spare.pu8Y, pitch, 0);
    for (size_t pair = 1; pair < lastPair; ++pair)
    {
        // The map has one row for each pair of lines, so its offset is half the luma offset.
        const size_t offset = 2 * pair * pitch;
        state.stKernels.pfnDeinterlaceField(&state.motionMap[pair * pitch], &state.previousLuma[offset],
                                            picture.pu8Y + offset, spare.pu8Y + offset, picture.u32StrideY);
    }
    DoubleLine(picture.pu8Y, spare.pu8Y, pitch, lastPair);
}

/// A picture coded as a frame counts as still everywhere.
void PassFrame(const DecOutputPicture& picture, const H264Planes& spare, H264FieldOutputState& state)
{
    const size_t chromaBytes = size_t{picture.u32StrideUV} * picture.u32Height / 2;
    std::copy_n(picture.pu8Y, size_t{picture.u32StrideY} * picture.u32Height, spare.pu8Y);
    std::copy_n(picture.pu8U, chromaBytes, spare.pu8Cb);
    std::copy_n(picture.pu8V, chromaBytes, spare.pu8Cr);

    const size_t pitch = picture.u32StrideY;
    // These are the map rows that Deinterlace hands to the kernel: at height 8, two rows starting
    // at row 1. Counters stop at kSettledCount, so a long run of frames cannot make them overflow.
    for (uint8_t& counter : state.motionMap.Span().subspan(pitch, (picture.u32Height / 2 - 2) * pitch))
        counter = std::min<uint8_t>(counter + 1, kSettledCount);
}

} // namespace

// The map needs half the luma size because one counter serves a column of two lines.
H264FieldOutputState::H264FieldOutputState(size_t lumaBytes, const H264KernelTable& kernels)
    : stKernels(kernels), previousLuma(H264D_AlignedCalloc(lumaBytes)), motionMap(H264D_AlignedCalloc(lumaBytes / 2))
{
}

void H264D_FieldOutput(H264FieldOutputMode mode, const H264Planes& spare, H264FieldOutputState& state,
                       DecOutputPicture& picture)
{
    if (mode == H264FieldOutputMode::Fields)
        Deinterlace(picture, spare, state);
    else
        PassFrame(picture, spare, state);
    // The copy comes after Deinterlace, which still needs the previous picture, and before the
    // pointers change, so that it holds the input and not the result.
    std::copy_n(picture.pu8Y, size_t{picture.u32StrideY} * picture.u32Height, state.previousLuma.Data());

    picture.pu8Y = spare.pu8Y;
    picture.pu8U = spare.pu8Cb;
    picture.pu8V = spare.pu8Cr;
}

} // namespace zt
