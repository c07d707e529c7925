// Intra prediction (H.264 clause 8.3). In a directional mode every row is a window on one or two runs of filtered
// reference samples, so the runs are computed once and the rows are shifted out of them.
#include "h264/kernels/intra_common.h"
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

/// The run from sample First on.
template <int First>
Vec From(Vec run)
{
    return _mm_srli_si128(run, First);
}

/// The first Count samples of `head`, then `tail`.
template <int Count>
Vec Join(Vec head, Vec tail)
{
    // Shifting `head` up and down again clears what follows its first Count samples, so that the
    // OR finds only `tail` there.
    return From<16 - Count>(_mm_slli_si128(head, 16 - Count)) | _mm_slli_si128(tail, Count);
}

/// The successor of each of Count samples; the last is its own.
template <int Count>
Vec Successors(Vec run)
{
    // For a Count of 8 this gives samples 1 to 7, then 7 again. What follows is not meant to be
    // used.
    return Join<Count - 1>(From<1>(run), From<Count - 1>(run));
}

Vec Sample(const uint8_t* sample)
{
    // The other bytes are zero, so more samples can be joined on with an OR.
    return _mm_cvtsi32_si128(*sample);
}

/// N samples that lie `step` apart.
template <int N>
Vec Gather(const uint8_t* first, ptrdiff_t step)
{
    // A column is not contiguous, so it is put together byte by byte, the first sample lowest. A
    // negative step gathers upwards.
    if constexpr (N == 4)
        return _mm_cvtsi32_si128(first[0] | first[step] << 8 | first[2 * step] << 16 | first[3 * step] << 24);
    else
        return _mm_unpacklo_epi32(Gather<4>(first, step), Gather<4>(first + 4 * step, step));
}

/// The sum of the first N samples, 4 or 8.
template <int N>
int Total(Vec run)
{
    // The shift pushes all but the first N samples out of the low half, and only the sum of that
    // half is read.
    return _mm_cvtsi128_si32(_mm_sad_epu8(_mm_slli_epi64(run, 64 - 8 * N), _mm_setzero_si128()));
}

/// The first step of clause 8.3.2.2.1 on a run that starts beside the corner.
Vec FilterRun(Vec run, Vec successors, const uint8_t* block, uint32_t avail)
{
    // Without a corner the first sample is its own predecessor: 10 followed by 20 becomes (10 + 2
    // * 10 + 20 + 2) >> 2 = 13.
    const Vec first = (avail & kAvailTopLeft) != 0 ? Sample(block - kWorkStride - 1) : run;
    return Smooth(Join<1>(first, run), run, successors);
}

/// p[0..2N-1, -1], filtered for an 8x8 block.
template <int N>
Vec TopRun(const uint8_t* block, uint32_t avail)
{
    const uint8_t* top = block - kWorkStride;
    // Where there are no samples to the right, the last one above the block is repeated in their
    // place.
    const Vec right = (avail & kAvailTopRight) != 0 ? Load<N>(top + N) : Bytes(top[N - 1]);
    const Vec run = Load<N>(top) | _mm_slli_si128(right, N);
    return N == 4 ? run : FilterRun(run, Successors<2 * N>(run), block, avail);
}

/// p[-1, 0..N-1], filtered for an 8x8 block.
template <int N>
Vec LeftRun(const uint8_t* block, uint32_t avail)
{
    const Vec run = Gather<N>(block - 1, kWorkStride);
    return N == 4 ? run : FilterRun(run, Successors<N>(run), block, avail);
}

/// Along the samples from p[-1, N-1] up to the corner and on to p[N-1, -1], the means of two and of three.
struct CornerRuns
{
    // Entry i covers samples i and i + 1 here, and i to i + 2 in `threes`, with double weight on
    // the middle one. The corner is sample N.
    Vec twos;
    Vec threes;
};

template <int N>
CornerRuns LoadCornerRuns(const uint8_t* block, uint32_t avail)
{
    const uint8_t* top = block - kWorkStride;
    const Vec left = Gather<N>(block + (N - 1) * kWorkStride - 1, -kWorkStride);
    const Vec cornerAndTop = Sample(top - 1) | _mm_slli_si128(Load<N>(top), 1);
    Vec run = left | _mm_slli_si128(cornerAndTop, N);
    // Not simply `run` shifted by one: for 8x8 the seventeen samples exceed a register, and `run`
    // loses the last one above the block, which `next` still holds.
    Vec next = From<1>(left) | _mm_slli_si128(cornerAndTop, N - 1);
    if constexpr (N == 8)
    {
        const Vec beyond = Sample(top + ((avail & kAvailTopRight) != 0 ? N : N - 1));
        const Vec filtered = Smooth(Join<1>(run, run), run, next);
        // Has to come before `run` is replaced, because it filters the unfiltered samples too.
        // `beyond` is the successor of the last one.
        next = Smooth(run, next, From<1>(next) | _mm_slli_si128(beyond, 15));
        run = filtered;
    }
    // For 8x8 the last byte of `threes` takes in a zero, but no mode here reads that far.
    return {_mm_avg_epu8(run, next), Smooth(run, next, From<1>(next))};
}

/// Adds the residual to the rows that `prediction(y)` gives as bytes, y being a compile-time constant.
template <int N, typename Prediction>
void Reconstruct(uint8_t* block, int16_t* residual, Prediction prediction)
{
    Unroll<N / 2>([&](auto pair) {
        constexpr int kY = 2 * pair;
        // `upper` has to be asked for before `lower`, as the plane mode moves its state on by a
        // row with each call.
        const Vec upper = prediction(std::integral_constant<int, kY>());
        const Vec lower = prediction(std::integral_constant<int, kY + 1>());
        int16_t* first = residual + ResidualIndex(0, kY);
        int16_t* second = first + kResidualStride;
        uint8_t* row = block + kY * kWorkStride;
        if constexpr (N == 4)
        {
            // Both rows share one vector. The accesses touch four residuals of each row and leave
            // the rest of the row alone; what was read is zeroed.
            const Vec sum = Add(WidenLow(_mm_unpacklo_epi32(upper, lower)), LoadPair<8>(first, second));
            StorePair<8>(first, second, _mm_setzero_si128());
            StorePair<4>(row, row + kWorkStride, _mm_packus_epi16(sum, sum));
        }
        else if constexpr (N == 8)
        {
            StorePair<8>(
                row, row + kWorkStride,
                _mm_packus_epi16(Add(WidenLow(upper), TakeWords(first)), Add(WidenLow(lower), TakeWords(second))));
        }
        else
        {
            // The residuals of the right eight columns lie kResidualBlockSize entries after those
            // of the left, not beside them.
            const auto sum = [](Vec samples, int16_t* left) {
                return _mm_packus_epi16(Add(WidenLow(samples), TakeWords(left)),
                                        Add(WidenHigh(samples), TakeWords(left + kResidualBlockSize)));
            };
            StoreAligned(row, sum(upper, first));
            StoreAligned(row + kWorkStride, sum(lower, second));
        }
    });
}

/// Sample Y of a run of 8, eight times over.
template <int Y>
Vec Repeat(Vec run)
{
    // Doubled samples form 16-bit lanes, and the shuffle copies one lane to four. For Y = 6 the
    // shift brings samples 4 to 7 down, and 2 * 0x55 picks the third of them.
    const Vec pairs = _mm_unpacklo_epi8(run, run);
    return _mm_shufflelo_epi16(From<Y / 4 * 8>(pairs), Y % 4 * 0x55);
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_Vertical_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    // The 8x8 filter needs the neighbour to the right of the last sample, so it goes through
    // TopRun. A 4x4 block takes its four samples as they are.
    const Vec top = N == 4 ? Load<4>(block - kWorkStride) : TopRun<N>(block, avail);
    Reconstruct<N>(block, residual, [&](auto) { return top; });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_Horizontal_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec left = LeftRun<N>(block, avail);
    Reconstruct<N>(block, residual, [&](auto y) { return Repeat<y>(left); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_DC_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec top = N == 4 ? Load<4>(block - kWorkStride) : TopRun<N>(block, avail);
    // Both sums are formed whatever `avail` says, so the row above and the column to the left must
    // be readable in any case.
    const Vec dc = Bytes(IntraDc<N>(Total<N>(top), Total<N>(LeftRun<N>(block, avail)), avail));
    Reconstruct<N>(block, residual, [&](auto) { return dc; });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_DiagDownLeft_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec top = TopRun<N>(block, avail);
    const Vec next = Successors<2 * N>(top);
    // Row y starts at entry y. The last entry used is 2N - 2, where the last sample serves as its
    // own successor.
    const Vec threes = Smooth(top, next, From<1>(next));
    Reconstruct<N>(block, residual, [&](auto y) { return From<y>(threes); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_DiagDownRight_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec threes = LoadCornerRuns<N>(block, avail).threes;
    // Entry N - 1 is centred on the corner, and row 0 starts there. Each row below starts one
    // entry earlier, further down the left side.
    Reconstruct<N>(block, residual, [&](auto y) { return From<N - 1 - y>(threes); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_VerticalRight_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    // Every second row moves one sample to the right, and takes in every second sample from the left side.
    const CornerRuns runs = LoadCornerRuns<N>(block, avail);
    // Even entries go to the low half, odd ones to the high half.
    const Vec parted = _mm_packus_epi16(runs.threes & Words(UINT8_MAX), _mm_srli_epi16(runs.threes, 8));
    // For N = 8 this is `threes` 0, 2, 4, 6, then `twos` from 8 on. Row 0 starts at position 4,
    // with the mean of the corner and the first sample above; row 2 starts at position 3, with
    // `threes` 6.
    const Vec evenRows = Join<N / 2>(parted, From<N>(runs.twos));
    const Vec oddRows = Join<N / 2>(From<8>(parted), From<N>(runs.threes));
    Reconstruct<N>(block, residual, [&](auto y) { return From<N / 2 - (y + 1) / 2>(y % 2 == 0 ? evenRows : oddRows); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_HorizontalDown_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const CornerRuns runs = LoadCornerRuns<N>(block, avail);
    const Vec lowerRows = _mm_unpacklo_epi8(runs.twos, runs.threes);
    // The whole run would not fit a register for 8x8, so the upper rows get a part of their own,
    // from entry 4 on. Row 0 starts at position 6 with `twos` 7, `threes` 7 and `threes` 8, and
    // each row below starts one pair earlier.
    const Vec upperRows = Join<N>(From<N>(lowerRows), From<N>(runs.threes));
    Reconstruct<N>(block, residual,
                   [&](auto y) { return From<N - 2 - 2 * (y % (N / 2))>(y < N / 2 ? upperRows : lowerRows); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_VerticalLeft_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec top = TopRun<N>(block, avail);
    // The end needs no padding: the last row of an 8x8 block reaches entry 3 + 7 = 10, which reads
    // no further than sample 12 of 0 to 15.
    const Vec twos = _mm_avg_epu8(top, From<1>(top));
    const Vec threes = Smooth(top, From<1>(top), From<2>(top));
    Reconstruct<N>(block, residual, [&](auto y) { return From<y / 2>(y % 2 == 0 ? twos : threes); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredNxN_HorizontalUp_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec run = LeftRun<N>(block, avail);
    // The lower rows run past the end of the left side, where the last sample has to be repeated.
    // Row 7 of an 8x8 block reaches entry 10, which reads up to sample 12.
    const Vec left = Join<N>(run, Repeat<N - 1>(run));
    const Vec twos = _mm_avg_epu8(left, From<1>(left));
    const Vec threes = Smooth(left, From<1>(left), From<2>(left));
    const Vec upperRows = _mm_unpacklo_epi8(twos, threes);
    // Starts at pair N / 2, because row y begins with pair y and the register for the upper rows
    // ends too early for the rest.
    const Vec lowerRows = _mm_unpacklo_epi8(From<N / 2>(twos), From<N / 2>(threes));
    Reconstruct<N>(block, residual, [&](auto y) { return From<2 * (y % (N / 2))>(y < N / 2 ? upperRows : lowerRows); });
}

// The modes that span a macroblock: N is 16 for luma and 8 for chroma.

template <int N>
[[gnu::flatten]] void H264D_IntraPredMb_Vertical_SSE2(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    const Vec top = Load<N>(block - kWorkStride);
    Reconstruct<N>(block, residual, [&](auto) { return top; });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredMb_Horizontal_SSE2(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    // The column to the left lies outside the block, so rows already written do not disturb it.
    Reconstruct<N>(block, residual, [&](int y) { return Bytes(block[y * kWorkStride - 1]); });
}

template <int N>
[[gnu::flatten]] void H264D_IntraPredMb_Plane_SSE2(uint8_t* block, int16_t* residual, uint32_t /*avail*/)
{
    const IntraPlane plane = FitIntraPlane<N>(block);
    const Vec toRightHalf = Words(8 * plane.stepX);
    const Vec toNextRow = Words(plane.stepY);
    // Holds the unshifted values of the current row. Nothing is added before the shift, so
    // `plane.origin` has to carry the rounding term.
    Vec left = Add(Words(plane.origin), _mm_mullo_epi16(Words(plane.stepX), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)));
    Reconstruct<N>(block, residual, [&](auto) {
        // A chroma row is complete in the low eight bytes, so `left` just fills both halves.
        const Vec right = N == kMbSize ? Add(left, toRightHalf) : left;
        const Vec row = _mm_packus_epi16(ShiftRight(left, IntraPlane::kShift), ShiftRight(right, IntraPlane::kShift));
        left = Add(left, toNextRow);
        return row;
    });
}

[[gnu::flatten]] void H264D_IntraPred16x16_DC_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const Vec top = LoadAligned(block - kWorkStride);
    // Total takes at most eight samples, so the row is summed in two halves.
    const int topSum = Total<8>(top) + Total<8>(From<8>(top));
    const Vec dc = Bytes(IntraDc<kMbSize>(topSum, LeftSum<kMbSize>(block), avail));
    Reconstruct<kMbSize>(block, residual, [&](auto) { return dc; });
}

[[gnu::flatten]] void H264D_IntraPredChroma_DC_SSE2(uint8_t* block, int16_t* residual, uint32_t avail)
{
    const auto quarter = [&](int column, int row) {
        // Both rows of quarters use the samples above the macroblock, not those right above the
        // quarter, while the left sum moves down with `row`.
        const int topSum = Total<4>(Load<4>(block - kWorkStride + 4 * column));
        return Bytes(IntraDc<4>(topSum, LeftSum<4>(block + 4 * row * kWorkStride), ChromaDcAvail(column, row, avail)));
    };
    // Interleaving by four bytes puts four samples of the left quarter before four of the right,
    // which makes a full row.
    const Vec upper = _mm_unpacklo_epi32(quarter(0, 0), quarter(1, 0));
    const Vec lower = _mm_unpacklo_epi32(quarter(0, 1), quarter(1, 1));
    Reconstruct<kMbChromaSize>(block, residual, [&](int y) { return y < 4 ? upper : lower; });
}

// The entries follow the standard's numbering of the 4x4 and 8x8 modes, 0 to 8, so their order
// matters.
template <int N>
constexpr H264IntraNxNKernels kNxNKernels = {
    H264D_IntraPredNxN_Vertical_SSE2<N>,
    H264D_IntraPredNxN_Horizontal_SSE2<N>,
    H264D_IntraPredNxN_DC_SSE2<N>,
    H264D_IntraPredNxN_DiagDownLeft_SSE2<N>,
    H264D_IntraPredNxN_DiagDownRight_SSE2<N>,
    H264D_IntraPredNxN_VerticalRight_SSE2<N>,
    H264D_IntraPredNxN_HorizontalDown_SSE2<N>,
    H264D_IntraPredNxN_VerticalLeft_SSE2<N>,
    H264D_IntraPredNxN_HorizontalUp_SSE2<N>,
};

} // namespace

constexpr H264IntraNxNKernels g_apfnIntraPred4x4_SSE2 = kNxNKernels<4>;
constexpr H264IntraNxNKernels g_apfnIntraPred8x8_SSE2 = kNxNKernels<8>;

// In the order of Intra16x16PredMode, which starts with vertical.
constexpr H264IntraMbKernels g_apfnIntraPred16x16_SSE2 = {
    H264D_IntraPredMb_Vertical_SSE2<kMbSize>,
    H264D_IntraPredMb_Horizontal_SSE2<kMbSize>,
    H264D_IntraPred16x16_DC_SSE2,
    H264D_IntraPredMb_Plane_SSE2<kMbSize>,
};

// In the order of intra_chroma_pred_mode, which differs from luma: DC comes first, and horizontal
// before vertical.
constexpr H264IntraMbKernels g_apfnIntraPredChroma_SSE2 = {
    H264D_IntraPredChroma_DC_SSE2,
    H264D_IntraPredMb_Horizontal_SSE2<kMbChromaSize>,
    H264D_IntraPredMb_Vertical_SSE2<kMbChromaSize>,
    H264D_IntraPredMb_Plane_SSE2<kMbChromaSize>,
};

} // namespace zt
