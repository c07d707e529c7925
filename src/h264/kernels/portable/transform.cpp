// The inverse transforms (H.264 clauses 8.5.12.2 and 8.5.13.2).
//
// A conforming stream keeps every intermediate value within 16 bits. In a damaged one the values wrap,
// as they do in vector lanes, so that both kernel sets give the same picture even then.
#include "h264/kernels/portable/kernels.h"

#include <algorithm>
#include <array>

namespace zt
{
namespace
{

template <size_t Size>
using Line = std::array<int, Size>;

constexpr int16_t Wrap(int value)
{
    return static_cast<int16_t>(value);
}

Line<4> Transform(const Line<4>& d)
{
    const int e0 = d[0] + d[2];
    const int e1 = d[0] - d[2];
    const int e2 = (d[1] >> 1) - d[3];
    const int e3 = d[1] + (d[3] >> 1);
    return {e0 + e3, e1 + e2, e1 - e2, e0 - e3};
}

Line<8> Transform(const Line<8>& d)
{
    const Line<4> even = Transform(Line<4>{d[0], d[2], d[4], d[6]});

    const int e1 = Wrap(-d[3] + d[5] - d[7] - (d[7] >> 1));
    const int e3 = Wrap(d[1] + d[7] - d[3] - (d[3] >> 1));
    const int e5 = Wrap(-d[1] + d[7] + d[5] + (d[5] >> 1));
    const int e7 = Wrap(d[3] + d[5] + d[1] + (d[1] >> 1));
    const int f1 = e1 + (e7 >> 2);
    const int f3 = e3 + (e5 >> 2);
    const int f5 = (e3 >> 2) - e5;
    const int f7 = e7 - (e1 >> 2);

    return {even[0] + f7, even[1] + f5, even[2] + f3, even[3] + f1,
            even[3] - f1, even[2] - f3, even[1] - f5, even[0] - f7};
}

template <size_t Size>
void InverseTransform(int16_t* coefficients, int16_t* residual)
{
    std::array<Line<Size>, Size> columns;
    for (size_t y = 0; y < Size; ++y)
    {
        Line<Size> row;
        std::copy_n(coefficients + y * Size, Size, row.begin());
        row = Transform(row);
        for (size_t x = 0; x < Size; ++x)
            columns[x][y] = Wrap(row[x]);
    }
    for (size_t x = 0; x < Size; ++x)
    {
        const Line<Size> column = Transform(columns[x]);
        for (size_t y = 0; y < Size; ++y)
            residual[y * kResidualStride + x] = Wrap((Wrap(column[y]) + 32) >> 6);
    }
    std::fill_n(coefficients, Size * Size, int16_t{0});
}

} // namespace

void H264D_Idct4x4_C(int16_t* coefficients, int16_t* residual)
{
    InverseTransform<4>(coefficients, residual);
}

void H264D_Idct8x8_C(int16_t* coefficients, int16_t* residual)
{
    InverseTransform<8>(coefficients, residual);
}

} // namespace zt
