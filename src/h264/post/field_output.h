// Turns a picture that was coded as two fields into a progressive frame. The top field is kept; the lines between are
// interpolated along edges where there is motion, and taken from the last two bottom fields where there has been none.
#pragma once

#include "base/mem_util.h"
#include "h264/kernels/kernel_table.h"
#include "h264/picture_record.h"

namespace zt
{

/// What the stage remembers from picture to picture.
struct H264FieldOutputState
{
    H264FieldOutputState(size_t lumaBytes, const H264KernelTable& kernels);

    const H264KernelTable& stKernels;
    CAlignedBuffer<> previousLuma;
    CAlignedBuffer<> motionMap; ///< a row per pair of lines: for how many pictures each column has been still
};

/// Writes the progressive frame into `spare` and points the picture there. A picture coded as a frame is copied.
void H264D_FieldOutput(H264FieldOutputMode mode, const H264Planes& spare, H264FieldOutputState& state,
                       DecOutputPicture& picture);

} // namespace zt
