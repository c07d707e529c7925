// Chroma sample interpolation (H.264 clause 8.4.2.2.2), Cb and Cr together.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

/// A row of both planes in 16-bit lanes. Four samples of each fit the first vector, and the second is then unused.
struct Row
{
    Vec first;
    Vec second;
};

// At a width of 4, one vector holds Cb in its low half and Cr in its high half, so both planes
// share the arithmetic.
template <int Width>
Row LoadRow(const uint8_t* cb, const uint8_t* cr)
{
    if constexpr (Width == 8)
        return {WidenLow(Load<8>(cb)), WidenLow(Load<8>(cr))};
    else
        return {WidenLow(LoadPair<4>(cb, cr)), _mm_setzero_si128()};
}

template <int Width, int Shift>
void StoreRow(uint8_t* cb, uint8_t* cr, const Row& row)
{
    // Adds half the divisor before the shift: 4 for a shift of 3, 32 for a shift of 6. At a width
    // of 4 `first` is packed twice, as `second` holds nothing to store.
    const auto round = [](Vec sum) { return ShiftRight(Add(sum, Words(1 << (Shift - 1))), Shift); };
    const Vec first = round(row.first);
    StorePair<Width>(cb, cr, _mm_packus_epi16(first, Width == 8 ? round(row.second) : first));
}

/// The weights of two neighbouring samples, which add up to 8.
struct Weights
{
    // `further` has to be declared before `nearer`, whose initialiser reads it. A fraction of 3
    // gives the weights 5 and 3.
    explicit Weights(int fraction) : further(Words(fraction)), nearer(Sub(Words(8), further)) {}

    // Two blends in a row reach at most 64 * 255 = 16320, which fits a 16-bit lane, so nothing is
    // rounded in between.
    Vec Blend(Vec a, Vec b) const { return Add(_mm_mullo_epi16(a, nearer), _mm_mullo_epi16(b, further)); }
    Row Blend(const Row& a, const Row& b) const { return {Blend(a.first, b.first), Blend(a.second, b.second)}; }

    Vec further;
    Vec nearer;
};

// Blends along the rows, then between them. With fractions 2 and 4, the samples 10, 20 over 30, 40
// give the sums 100 and 260, then 4 * 100 + 4 * 260 = 1440, and (1440 + 32) >> 6 = 23. Hor reads
// one column beyond Width, and Ver one row beyond Height.
template <int Width, int Height, bool Hor, bool Ver>
void Interpolate(const H264McRequest& request)
{
    const Weights horizontal(request.s32ChromaDx);
    const Weights vertical(request.s32ChromaDy);
    const uint8_t* const cb = request.pu8SrcCb;
    const uint8_t* const cr = request.pu8SrcCr;
    const ptrdiff_t stride = request.nChromaStride;
    const auto sourceRow = [&](ptrdiff_t y) {
        const Row row = LoadRow<Width>(cb + y * stride, cr + y * stride);
        return Hor ? horizontal.Blend(row, LoadRow<Width>(cb + y * stride + 1, cr + y * stride + 1)) : row;
    };

    uint8_t* const destinationCb = request.pu8DstCb;
    uint8_t* const destinationCr = request.pu8DstCr;
    // The request gives the stride of the luma destination, and a chroma plane has half of it.
    const ptrdiff_t destinationStride = request.nDstStride >> 1;
    Row upper = Ver ? sourceRow(0) : Row{};
    for (ptrdiff_t y = 0; y < Height; ++y)
    {
        const Row lower = sourceRow(Ver ? y + 1 : y);
        StoreRow<Width, (Hor && Ver ? 6 : 3)>(destinationCb + y * destinationStride,
                                              destinationCr + y * destinationStride,
                                              Ver ? vertical.Blend(upper, lower) : lower);
        // Kept for the next line, so that each source row is loaded and blended horizontally once.
        upper = lower;
    }
}

template <int Width, int Height, bool Hor, bool Ver>
[[gnu::flatten]] void H264D_ChromaMc_SSE2(const H264McRequest& request)
{
    if constexpr (Hor || Ver)
    {
        Interpolate<Width, Height, Hor, Ver>(request);
    }
    else
    {
        CopyBlock<Width, Height>(request.pu8SrcCb, request.nChromaStride, request.pu8DstCb, request.nDstStride >> 1);
        CopyBlock<Width, Height>(request.pu8SrcCr, request.nChromaStride, request.pu8DstCr, request.nDstStride >> 1);
    }
}

// The index is 1 for a horizontal fraction plus 2 for a vertical one.
template <int Width, int Height>
constexpr H264ChromaMcKernels kKernels = {
    H264D_ChromaMc_SSE2<Width, Height, false, false>,
    H264D_ChromaMc_SSE2<Width, Height, true, false>,
    H264D_ChromaMc_SSE2<Width, Height, false, true>,
    H264D_ChromaMc_SSE2<Width, Height, true, true>,
};

} // namespace

constexpr H264ChromaMcKernels g_apfnChromaMc4x2_SSE2 = kKernels<4, 2>;
constexpr H264ChromaMcKernels g_apfnChromaMc4x4_SSE2 = kKernels<4, 4>;
constexpr H264ChromaMcKernels g_apfnChromaMc4x8_SSE2 = kKernels<4, 8>;
constexpr H264ChromaMcKernels g_apfnChromaMc8x4_SSE2 = kKernels<8, 4>;
constexpr H264ChromaMcKernels g_apfnChromaMc8x8_SSE2 = kKernels<8, 8>;

} // namespace zt
