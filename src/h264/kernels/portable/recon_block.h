#pragma once

#include "h264/kernels/kernel_table.h"
#include "h264/kernels/portable/clip.h"

#include <algorithm>

namespace zt
{

/// Adds the residual to `prediction(x, y, p0)`, where p0 is the list-0 sample that the block holds.
template <typename Prediction>
void ReconstructBlock(const H264ReconRequest& request, Prediction prediction)
{
    for (int y = 0; y < 8; ++y)
    {
        uint8_t* row = request.pu8Block + y * request.nStride;
        const int16_t* residual = request.ps16Residual + y * kResidualStride;
        for (int x = 0; x < 8; ++x)
            row[x] = Clip1(prediction(x, y, row[x]) + residual[x]);
    }
    std::fill_n(request.ps16Residual, kResidualBlockSize, int16_t{0});
}

inline int List1Sample(const H264ReconRequest& request, int x, int y)
{
    return request.pu8PredL1[8 * y + x];
}

} // namespace zt
