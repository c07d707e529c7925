// Copies between the picture, the edge block and the intra work areas.
#include "h264/kernels/portable/kernels.h"

#include <cstring>

namespace zt
{
namespace
{

// An edge-block row holds two 8-sample halves: the first source or destination, a, uses the left
// one and b the right one.
constexpr int kHalfRow = 8;

// Copies row by row with a separate stride for each side. The rows must not overlap, as memcpy
// requires.
template <int Width, int Height>
void CopyBlock(const uint8_t* source, ptrdiff_t sourceStride, uint8_t* destination, ptrdiff_t destinationStride)
{
    for (int y = 0; y < Height; ++y)
        std::memcpy(destination + y * destinationStride, source + y * sourceStride, Width);
}

/// Width and Height are those of the source.
template <int Width, int Height>
void TransposeBlock(const uint8_t* source, ptrdiff_t sourceStride, uint8_t* destination, ptrdiff_t destinationStride)
{
    // Row and column swap places: the sample at column 3 of row 5 lands at column 5 of row 3.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            destination[x * destinationStride + y] = source[y * sourceStride + x];
}

} // namespace

// Turns the columns beside a vertical edge into rows, which the row-based edge filters can then
// process. The result is eight rows of 16 samples.
void H264D_Transpose8x8_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    TransposeBlock<8, 8>(a, stride, rows, kEdgeStride);
    TransposeBlock<8, 8>(b, stride, rows + kHalfRow, kEdgeStride);
}

// Four columns of eight samples from each source become four rows of 16.
void H264D_LoadCols4x8T_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    TransposeBlock<4, 8>(a, stride, rows, kEdgeStride);
    TransposeBlock<4, 8>(b, stride, rows + kHalfRow, kEdgeStride);
}

// Undoes H264D_LoadCols4x8T_C: the template sizes are swapped because the source is now 8 wide and
// 4 high. Four columns are written at each destination, so a and b must point at the first column
// to replace, not at the edge.
void H264D_StoreCols4x8T_C(uint8_t* a, uint8_t* b, ptrdiff_t stride, const uint8_t* rows)
{
    TransposeBlock<8, 4>(rows, kEdgeStride, a, stride);
    TransposeBlock<8, 4>(rows + kHalfRow, kEdgeStride, b, stride);
}

// Two rows per plane are all that the chroma filters read on one side of an edge.
void H264D_LoadRows2x8_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    CopyBlock<8, 2>(a, stride, rows, kEdgeStride);
    CopyBlock<8, 2>(b, stride, rows + kHalfRow, kEdgeStride);
}

void H264D_CopyRow8_C(const uint8_t* source, uint8_t* destination)
{
    std::memcpy(destination, source, kHalfRow);
}

void H264D_LoadRows4x16_C(const uint8_t* source, ptrdiff_t stride, uint8_t* rows)
{
    CopyBlock<16, 4>(source, stride, rows, kEdgeStride);
}

// Stores one row fewer than H264D_LoadRows4x16_C loads: the strong luma filter reads four samples
// on a side but changes no more than three. The rows pointer must name the first row to store.
void H264D_StoreRows3x16_C(uint8_t* destination, ptrdiff_t stride, const uint8_t* rows)
{
    CopyBlock<16, 3>(rows, kEdgeStride, destination, stride);
}

void H264D_StoreMbLuma_C(uint8_t* destination, const uint8_t* work, ptrdiff_t stride)
{
    CopyBlock<kMbSize, kMbSize>(work, kWorkStride, destination, stride);
}

// Both planes share one stride in the picture and kWorkStride in the work areas.
void H264D_StoreMbChroma_C(uint8_t* cb, uint8_t* cr, const uint8_t* workCb, const uint8_t* workCr, ptrdiff_t stride)
{
    CopyBlock<kMbChromaSize, kMbChromaSize>(workCb, kWorkStride, cb, stride);
    CopyBlock<kMbChromaSize, kMbChromaSize>(workCr, kWorkStride, cr, stride);
}

/// The processors that need this set have no instruction for it.
void H264D_Prefetch_C(const uint8_t* /*luma*/, ptrdiff_t /*stride*/, const uint8_t* /*cb*/, const uint8_t* /*cr*/) {}

} // namespace zt
