// The inverse transforms (H.264 clauses 8.5.12.2 and 8.5.13.2). A pass works across the vectors, on all lines at once.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

[[gnu::always_inline]] inline void Transform(Vec (&d)[4])
{
    const Vec e0 = Add(d[0], d[2]);
    const Vec e1 = Sub(d[0], d[2]);
    const Vec e2 = Sub(ShiftRight(d[1], 1), d[3]);
    const Vec e3 = Add(d[1], ShiftRight(d[3], 1));
    d[0] = Add(e0, e3);
    d[1] = Add(e1, e2);
    d[2] = Sub(e1, e2);
    d[3] = Sub(e0, e3);
}

[[gnu::always_inline]] inline void Transform(Vec (&d)[8])
{
    Vec even[4] = {d[0], d[2], d[4], d[6]};
    Transform(even);

    const Vec e1 = Sub(d[5], Add(d[3], d[7], ShiftRight(d[7], 1)));
    const Vec e3 = Sub(Add(d[1], d[7]), Add(d[3], ShiftRight(d[3], 1)));
    const Vec e5 = Sub(Add(d[7], d[5], ShiftRight(d[5], 1)), d[1]);
    const Vec e7 = Add(d[3], d[5], d[1], ShiftRight(d[1], 1));
    const Vec odd[4] = {Sub(e7, ShiftRight(e1, 2)), Sub(ShiftRight(e3, 2), e5), Add(e3, ShiftRight(e5, 2)),
                        Add(e1, ShiftRight(e7, 2))};

    for (int i = 0; i < 4; ++i)
    {
        d[i] = Add(even[i], odd[i]);
        d[7 - i] = Sub(even[i], odd[i]);
    }
}

/// Takes a 4x4 block in two vectors and gives its columns in the low halves of four.
[[gnu::always_inline]] inline void SpreadColumns(Vec (&block)[2], Vec (&columns)[4])
{
    Interleave<16>(block);
    Interleave<16>(block);
    columns[0] = block[0];
    columns[1] = _mm_unpackhi_epi64(block[0], block[0]);
    columns[2] = block[1];
    columns[3] = _mm_unpackhi_epi64(block[1], block[1]);
}

[[gnu::always_inline]] inline void Transpose(Vec (&rows)[8])
{
    Interleave<16>(rows);
    Interleave<16>(rows);
    Interleave<16>(rows);
}

/// (h + 32) >> 6, in two steps so that the sum cannot overflow.
Vec Round(Vec h)
{
    return ShiftRight(Add(ShiftRight(h, 1), Words(16)), 5);
}

} // namespace

void H264D_Idct4x4_SSE2(int16_t* coefficients, int16_t* residual)
{
    Vec block[2] = {TakeWords(coefficients), TakeWords(coefficients + 8)};
    Vec lines[4];
    SpreadColumns(block, lines);
    Transform(lines);

    block[0] = _mm_unpacklo_epi64(lines[0], lines[1]);
    block[1] = _mm_unpacklo_epi64(lines[2], lines[3]);
    SpreadColumns(block, lines);
    Transform(lines);

    for (int y = 0; y < 4; y += 2)
        StorePair<8>(residual + y * kResidualStride, residual + (y + 1) * kResidualStride,
                     Round(_mm_unpacklo_epi64(lines[y], lines[y + 1])));
}

void H264D_Idct8x8_SSE2(int16_t* coefficients, int16_t* residual)
{
    Vec lines[8];
    // As a loop, the clearing becomes a slow memset.
    Unroll<8>([&](int y) { lines[y] = TakeWords(coefficients + 8 * y); });
    Transpose(lines);
    Transform(lines);
    Transpose(lines);
    Transform(lines);
    for (int y = 0; y < 8; ++y)
        StoreAligned(residual + y * kResidualStride, Round(lines[y]));
}

} // namespace zt
