// Intra prediction (H.264 clause 8.3). The 4x4 and 8x8 modes share their formulas; they differ in
// that an 8x8 block smooths its reference samples first.
#include "h264/kernels/intra_common.h"
#include "h264/kernels/portable/clip.h"
#include "h264/kernels/portable/kernels.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace zt
{
namespace
{

constexpr int Average(int a, int b)
{
    return (a + b + 1) >> 1;
}

constexpr int Smooth(int a, int b, int c)
{
    return (a + 2 * b + c + 2) >> 2;
}

/// The samples around an NxN block: Top(x) is p[x, -1] and Left(y) is p[-1, y], both from -1.
template <int N>
class CReference
{
public:
    // Copies the frame of the block, so that later writes to the block cannot disturb the
    // prediction. Samples are fetched whether or not they are available; it is up to the mode to
    // use only those that are.
    CReference(const uint8_t* block, uint32_t avail)
    {
        // Without the top right block, its N samples repeat the last one above: for N = 4, Top(4)
        // to Top(7) all equal Top(3).
        const int lastTop = (avail & kAvailTopRight) != 0 ? 2 * N - 1 : N - 1;
        for (int x = -1; x < 2 * N; ++x)
            m_samples[kCorner + 1 + x] = block[std::min(x, lastTop) - kWorkStride];
        for (int y = 0; y < N; ++y)
            m_samples[kCorner - 1 - y] = block[y * kWorkStride - 1];
        // Only an 8x8 block is filtered; a 4x4 block predicts from the raw samples.
        if constexpr (N == 8)
            Filter((avail & kAvailTopLeft) != 0);
    }

    int Top(int x) const { return m_samples[kCorner + 1 + x]; }
    int Left(int y) const { return m_samples[kCorner - 1 - y]; }

    /// Centred on the given sample; at the corner both turn on to the other side.
    int SmoothTop(int x) const { return Smooth(Top(x - 1), Top(x), Top(std::min(x + 1, 2 * N - 1))); }
    // Left(-2) is Top(0), since both sides share one array. Past the far end the last sample
    // counts again, which gives (a + 3 * b + 2) >> 2.
    int SmoothLeft(int y) const { return Smooth(Left(y - 1), Left(y), Left(std::min(y + 1, N - 1))); }

private:
    // The corner's index has the N left samples below it and the 2 * N top samples above. For N =
    // 4, Left(3) is entry 0, the corner entry 4 and Top(7) entry 12.
    static constexpr int kCorner = N;

    /// Clause 8.3.2.2.1.
    void Filter(bool hasCorner)
    {
        // Every smoothed sample needs its unsmoothed neighbours, so the filter reads from a copy;
        // in place it would take in values already filtered.
        const CReference raw = *this;
        for (int x = -1; x < 2 * N; ++x)
            m_samples[kCorner + 1 + x] = raw.SmoothTop(x);
        for (int y = 0; y < N; ++y)
            m_samples[kCorner - 1 - y] = raw.SmoothLeft(y);
        // With no corner to lean on, the first sample of each side stands in for it, giving (3 *
        // p0 + p1 + 2) >> 2. The corner entry then has no meaning, and a mode that reads it must
        // set kAvailTopLeft.
        if (!hasCorner)
        {
            m_samples[kCorner + 1] = Smooth(raw.Top(0), raw.Top(0), raw.Top(1));
            m_samples[kCorner - 1] = Smooth(raw.Left(0), raw.Left(0), raw.Left(1));
        }
    }

    int m_samples[3 * N + 1]; // up the left side, round the corner and along the top
};

// Adds the residual to the prediction, clips, and clears each residual entry as it is read. The
// block is overwritten as it goes, so `prediction` may read the frame around the block but no
// sample inside it.
template <int N, typename Prediction>
void Reconstruct(uint8_t* block, int16_t* residual, Prediction prediction)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            block[y * kWorkStride + x] = Clip1(prediction(x, y) + std::exchange(residual[ResidualIndex(x, y)], 0));
}

template <int N>
void H264D_IntraPredNxN_Vertical_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    Reconstruct<N>(block, residual, [&](int x, int) { return p.Top(x); });
}

template <int N>
void H264D_IntraPredNxN_Horizontal_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    Reconstruct<N>(block, residual, [&](int, int y) { return p.Left(y); });
}

template <int N>
void H264D_IntraPredNxN_DC_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    int topSum = 0;
    int leftSum = 0;
    for (int i = 0; i < N; ++i)
    {
        topSum += p.Top(i);
        leftSum += p.Left(i);
    }
    // Both sums are taken whatever is available; avail goes along with them to IntraDc.
    Reconstruct<N>(block, residual, [dc = IntraDc<N>(topSum, leftSum, avail)](int, int) { return dc; });
}

template <int N>
void H264D_IntraPredNxN_DiagDownLeft_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    // The last sample asks for SmoothTop(2 * N - 1), whose right neighbour lies past the end and
    // is replaced by the sample itself.
    Reconstruct<N>(block, residual, [&](int x, int y) { return p.SmoothTop(x + y + 1); });
}

// The three modes that lean on the corner sample take it for granted.

template <int N>
void H264D_IntraPredNxN_DiagDownRight_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    // The added flag makes the 8x8 filter use the real corner; for 4x4 it changes nothing.
    const CReference<N> p(block, avail | kAvailTopLeft);
    // An index below -1 runs on down the left side. On the main diagonal it is -1, centred on the
    // corner; for N = 4, sample (0, 3) gives -4, centred on Left(2).
    Reconstruct<N>(block, residual, [&](int x, int y) { return p.SmoothTop(x - y - 1); });
}

template <int N>
void H264D_IntraPredNxN_VerticalRight_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail | kAvailTopLeft);
    // Samples whose slope meets the left side are smoothed from there: (0, 3) takes SmoothLeft(1).
    // The rest project onto the top row, even lines halfway between two samples and odd lines on
    // one. Sample (0, 1) has column 0 and so is centred on the corner.
    Reconstruct<N>(block, residual, [&](int x, int y) {
        if (2 * x - y < -1)
            return p.SmoothLeft(y - 2 * x - 2);
        const int column = x - y / 2;
        return y % 2 == 0 ? Average(p.Top(column - 1), p.Top(column)) : p.SmoothTop(column - 1);
    });
}

template <int N>
void H264D_IntraPredNxN_HorizontalDown_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail | kAvailTopLeft);
    // The mirror image of VerticalRight, with x and y, and top and left, exchanged: (3, 0) takes
    // SmoothTop(1).
    Reconstruct<N>(block, residual, [&](int x, int y) {
        if (2 * y - x < -1)
            return p.SmoothTop(x - 2 * y - 2);
        const int row = y - x / 2;
        return x % 2 == 0 ? Average(p.Left(row - 1), p.Left(row)) : p.SmoothLeft(row - 1);
    });
}

template <int N>
void H264D_IntraPredNxN_VerticalLeft_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    Reconstruct<N>(block, residual, [&](int x, int y) {
        // The column reaches beyond the block into the top right samples: for N = 4, sample (3, 3)
        // has column 4 and takes SmoothTop(5).
        const int column = x + y / 2;
        return y % 2 == 0 ? Average(p.Top(column), p.Top(column + 1)) : p.SmoothTop(column + 1);
    });
}

template <int N>
void H264D_IntraPredNxN_HorizontalUp_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CReference<N> p(block, avail);
    Reconstruct<N>(block, residual, [&](int x, int y) {
        const int row = y + x / 2;
        // There is nothing below the last left sample, so it fills the rest of the block. Without
        // this test Left(row + 1) would index before the start of the array.
        if (row >= N - 1)
            return p.Left(N - 1);
        return x % 2 == 0 ? Average(p.Left(row), p.Left(row + 1)) : p.SmoothLeft(row + 1);
    });
}

// The modes that span a macroblock: N is 16 for luma and 8 for chroma.

template <int N>
void H264D_IntraPredMb_Vertical_C(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    // The frame is read directly, without a copy, as the writes never reach the row above or the
    // column to the left.
    Reconstruct<N>(block, residual, [&](int x, int) { return block[x - kWorkStride]; });
}

template <int N>
void H264D_IntraPredMb_Horizontal_C(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    Reconstruct<N>(block, residual, [&](int, int y) { return block[y * kWorkStride - 1]; });
}

template <int N>
void H264D_IntraPredMb_Plane_C(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    const IntraPlane plane = FitIntraPlane<N>(block);
    Reconstruct<N>(block, residual, [&](int x, int y) {
        // The plane can leave the sample range, so it is clipped here before the residual is
        // added, and Reconstruct clips the sum again. A single clip at the end would give other
        // samples.
        return Clip1((plane.origin + x * plane.stepX + y * plane.stepY) >> IntraPlane::kShift);
    });
}

/// The DC of the N by N square at (x, y), from the samples above and to the left of the macroblock.
template <int N>
int MbDc(const uint8_t* block, int x, int y, uint32_t avail)
{
    // Only x shifts the top samples and only y the left ones: the square at (4, 4) uses columns 4
    // to 7 above the macroblock and rows 4 to 7 beside it.
    const uint8_t* top = block + x - kWorkStride;
    return IntraDc<N>(std::accumulate(top, top + N, 0), LeftSum<N>(block + y * kWorkStride), avail);
}

void H264D_IntraPred16x16_DC_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    Reconstruct<kMbSize>(block, residual, [dc = MbDc<kMbSize>(block, 0, 0, avail)](int, int) { return dc; });
}

void H264D_IntraPredChroma_DC_C(uint8_t* block, int16_t* residual, uint32_t avail)
{
    // Each 4x4 square has its own DC and its own availability. All four are found before any
    // sample is written; sample (5, 2) then takes dc[0][1].
    int dc[2][2];
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            dc[row][column] = MbDc<4>(block, 4 * column, 4 * row, ChromaDcAvail(column, row, avail));
    Reconstruct<kMbChromaSize>(block, residual, [&](int x, int y) { return dc[y / 4][x / 4]; });
}

// The position is the standard's mode number, 0 to 8, so the order must not change.
template <int N>
constexpr H264IntraNxNKernels kNxNKernels = {
    H264D_IntraPredNxN_Vertical_C<N>,
    H264D_IntraPredNxN_Horizontal_C<N>,
    H264D_IntraPredNxN_DC_C<N>,
    H264D_IntraPredNxN_DiagDownLeft_C<N>,
    H264D_IntraPredNxN_DiagDownRight_C<N>,
    H264D_IntraPredNxN_VerticalRight_C<N>,
    H264D_IntraPredNxN_HorizontalDown_C<N>,
    H264D_IntraPredNxN_VerticalLeft_C<N>,
    H264D_IntraPredNxN_HorizontalUp_C<N>,
};

} // namespace

constexpr H264IntraNxNKernels g_apfnIntraPred4x4_C = kNxNKernels<4>;
constexpr H264IntraNxNKernels g_apfnIntraPred8x8_C = kNxNKernels<8>;

constexpr H264IntraMbKernels g_apfnIntraPred16x16_C = {
    H264D_IntraPredMb_Vertical_C<kMbSize>,
    H264D_IntraPredMb_Horizontal_C<kMbSize>,
    H264D_IntraPred16x16_DC_C,
    H264D_IntraPredMb_Plane_C<kMbSize>,
};

// Chroma numbers its modes differently from 16x16 luma: DC is 0 and vertical 2 here, where luma
// has vertical 0 and DC 2.
constexpr H264IntraMbKernels g_apfnIntraPredChroma_C = {
    H264D_IntraPredChroma_DC_C,
    H264D_IntraPredMb_Horizontal_C<kMbChromaSize>,
    H264D_IntraPredMb_Vertical_C<kMbChromaSize>,
    H264D_IntraPredMb_Plane_C<kMbChromaSize>,
};

} // namespace zt
