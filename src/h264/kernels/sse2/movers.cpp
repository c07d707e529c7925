// Copies between the picture, the edge block and the intra work areas.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

/// Gives the eight columns of a block in pairs, two to a vector.
[[gnu::always_inline]] inline void Load8Columns(const uint8_t* block, ptrdiff_t stride, Vec (&columns)[4])
{
    for (int y = 0; y < 4; ++y)
        columns[y] = _mm_unpacklo_epi8(Load<8>(block + y * stride), Load<8>(block + (y + 4) * stride));
    Interleave<8>(columns);
    Interleave<8>(columns);
}

// The narrow counterpart of Load8Columns: eight lines of four samples give columns 0 and 1 in the
// first vector, 2 and 3 in the second.
[[gnu::always_inline]] inline void Load4Columns(const uint8_t* block, ptrdiff_t stride, Vec (&columns)[2])
{
    Vec lines[4];
    for (int y = 0; y < 4; ++y)
        lines[y] = _mm_unpacklo_epi8(Load<4>(block + y * stride), Load<4>(block + (y + 4) * stride));
    columns[0] = _mm_unpacklo_epi8(lines[0], lines[2]);
    columns[1] = _mm_unpacklo_epi8(lines[1], lines[3]);
    Interleave<8>(columns);
}

// Row n receives column n of `left` in its first 8 bytes and column n of `right` in its last 8.
// The stores are aligned, so `rows` and kEdgeStride must be multiples of 16.
template <size_t Pairs>
[[gnu::always_inline]] inline void StoreAsRows(const Vec (&left)[Pairs], const Vec (&right)[Pairs], uint8_t* rows)
{
    for (size_t i = 0; i < Pairs; ++i, rows += 2 * kEdgeStride)
    {
        StoreAligned(rows, _mm_unpacklo_epi64(left[i], right[i]));
        StoreAligned(rows + kEdgeStride, _mm_unpackhi_epi64(left[i], right[i]));
    }
}

/// Reads half rows, as the chroma filters write them: a wider load would stall on their stores.
[[gnu::always_inline]] inline void Store4Columns(uint8_t* block, ptrdiff_t stride, const uint8_t* halfRows)
{
    Vec lines[2];
    for (int i = 0; i < 2; ++i, halfRows += 2 * kEdgeStride)
        lines[i] = _mm_unpacklo_epi8(Load<8>(halfRows), Load<8>(halfRows + kEdgeStride));
    Interleave<16>(lines);
    Unroll<2>([&](int half) {
        StorePair<4>(block, block + stride, lines[half]);
        StorePair<4>(block + 2 * stride, block + 3 * stride, _mm_unpackhi_epi64(lines[half], lines[half]));
        // `block` is captured by reference, so the second step continues four lines further down.
        block += 4 * stride;
    });
}

} // namespace

void H264D_Transpose8x8_SSE2(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    Vec left[4];
    Vec right[4];
    Load8Columns(a, stride, left);
    Load8Columns(b, stride, right);
    StoreAsRows(left, right, rows);
}

void H264D_LoadCols4x8T_SSE2(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    Vec left[2];
    Vec right[2];
    Load4Columns(a, stride, left);
    Load4Columns(b, stride, right);
    StoreAsRows(left, right, rows);
}

void H264D_StoreCols4x8T_SSE2(uint8_t* a, uint8_t* b, ptrdiff_t stride, const uint8_t* rows)
{
    // Block `a` lies in the first 8 bytes of each row and `b` in the last 8, as
    // H264D_LoadCols4x8T_SSE2 lays them out.
    Store4Columns(a, stride, rows);
    Store4Columns(b, stride, rows + 8);
}

void H264D_LoadRows2x8_SSE2(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows)
{
    StoreAligned(rows, LoadPair<8>(a, b));
    StoreAligned(rows + kEdgeStride, LoadPair<8>(a + stride, b + stride));
}

void H264D_CopyRow8_SSE2(const uint8_t* source, uint8_t* destination)
{
    Store<8>(destination, Load<8>(source));
}

void H264D_LoadRows4x16_SSE2(const uint8_t* source, ptrdiff_t stride, uint8_t* rows)
{
    CopyBlock<16, 4>(source, stride, rows, kEdgeStride);
}

void H264D_StoreRows3x16_SSE2(uint8_t* destination, ptrdiff_t stride, const uint8_t* rows)
{
    CopyBlock<16, 3>(rows, kEdgeStride, destination, stride);
}

void H264D_StoreMbLuma_SSE2(uint8_t* destination, const uint8_t* work, ptrdiff_t stride)
{
    CopyBlock<kMbSize, kMbSize>(work, kWorkStride, destination, stride);
}

void H264D_StoreMbChroma_SSE2(uint8_t* cb, uint8_t* cr, const uint8_t* workCb, const uint8_t* workCr, ptrdiff_t stride)
{
    CopyBlock<kMbChromaSize, kMbChromaSize>(workCb, kWorkStride, cb, stride);
    CopyBlock<kMbChromaSize, kMbChromaSize>(workCr, kWorkStride, cr, stride);
}

void H264D_Prefetch_SSE2(const uint8_t* luma, ptrdiff_t stride, const uint8_t* cb, const uint8_t* cr)
{
    // A prefetch is only a hint and does not fault, so the addresses need not be readable.
    for (const uint8_t* line : {luma, luma + stride, luma + 2 * stride, luma + 3 * stride, cb, cr})
        _mm_prefetch(line, _MM_HINT_T1);
}

} // namespace zt
