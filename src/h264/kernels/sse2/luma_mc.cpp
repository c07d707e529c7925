// Luma sample interpolation (H.264 clause 8.4.2.2.1). Letters name the samples of Figure 8-4.
//
// A block is predicted in strips as wide as a vector of 16-bit sums. Going down a strip, each row is read and filtered
// horizontally once, and the six rows that the vertical filter needs stay in registers.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

#include <algorithm>

namespace zt
{
namespace
{

using namespace sse2;

/// The inputs of the six-tap filter, for all lanes.
struct Taps
{
    Vec tap[6];

    void Push(Vec next)
    {
        for (int i = 0; i < 5; ++i)
            tap[i] = tap[i + 1];
        tap[5] = next;
    }

    Vec Outer() const { return Add(tap[0], tap[5]); }
    Vec Middle() const { return Add(tap[1], tap[4]); }
    Vec Inner() const { return Add(tap[2], tap[3]); }

    /// outer - 5 * middle + 20 * inner, which fits 16 bits when the taps are samples.
    Vec Sum() const { return Add(Outer(), _mm_mullo_epi16(Sub(_mm_slli_epi16(Inner(), 2), Middle()), Words(5))); }
};

template <int Width>
Vec RowSum(const uint8_t* source)
{
    Taps taps;
    for (int i = 0; i < 6; ++i)
        taps.tap[i] = WidenLow(Load<Width>(source + i - 2));
    return taps.Sum();
}

/// b, h, m or s
Vec HalfSample(Vec sum)
{
    const Vec sample = ShiftRight(Add(sum, Words(16)), 5);
    return _mm_packus_epi16(sample, sample);
}

/// j. The sum of sums needs 20 bits, so a sixteenth of it is formed in steps whose truncations cancel. The one addition
/// that can overflow saturates, and only where the sample is clipped anyway.
Vec CentreSample(const Taps& sums)
{
    const Vec quarter = Sub(ShiftRight(Sub(sums.Outer(), sums.Middle()), 2), sums.Middle());
    const Vec sixteenth = Add(ShiftRight(_mm_adds_epi16(quarter, sums.Inner()), 2), sums.Inner());
    const Vec sample = ShiftRight(Add(sixteenth, Words(32)), 6);
    return _mm_packus_epi16(sample, sample);
}

template <int Width, int FracX, int FracY>
class CStrip
{
public:
    CStrip(const uint8_t* source, ptrdiff_t stride) : m_source(source), m_stride(stride)
    {
        for (int y = -2; y < 3; ++y)
            TakeRow(source + y * stride);
    }

    Vec NextRow()
    {
        TakeRow(m_source + 3 * m_stride);
        const Vec row = Interpolate();
        m_source += m_stride;
        return row;
    }

private:
    static constexpr bool kUsesCentre = FracX != 0 && FracY != 0 && (FracX == 2 || FracY == 2);
    static constexpr bool kUsesColumns = FracY != 0 && FracX != 2;

    // At three quarters the nearer samples are those to the right, or below.
    static constexpr int kNearX = FracX / 3;
    static constexpr int kNearY = FracY / 3;

    void TakeRow(const uint8_t* row)
    {
        if constexpr (kUsesColumns)
            m_columns.Push(WidenLow(Load<Width>(row + kNearX)));
        if constexpr (kUsesCentre)
            m_rowSums.Push(RowSum<Width>(row));
    }

    Vec Full() const { return Load<Width>(m_source + kNearY * m_stride + kNearX); }
    Vec Vertical() const { return HalfSample(m_columns.Sum()); }

    Vec Horizontal() const
    {
        return HalfSample(kUsesCentre ? m_rowSums.tap[2 + kNearY] : RowSum<Width>(m_source + kNearY * m_stride));
    }

    Vec Interpolate() const
    {
        if constexpr (FracY == 0)
            return FracX == 2 ? Horizontal() : _mm_avg_epu8(Horizontal(), Full());
        else if constexpr (FracX == 0)
            return FracY == 2 ? Vertical() : _mm_avg_epu8(Vertical(), Full());
        else if constexpr (!kUsesCentre)
            return _mm_avg_epu8(Horizontal(), Vertical());
        else if constexpr (FracX == FracY)
            return CentreSample(m_rowSums);
        else
            return _mm_avg_epu8(CentreSample(m_rowSums), FracX == 2 ? Horizontal() : Vertical());
    }

    const uint8_t* m_source;
    ptrdiff_t m_stride;
    Taps m_columns{};
    Taps m_rowSums{};
};

/// Not inlined: all shapes share the code of a position, and with it their place in the instruction cache.
template <int StripWidth, int FracX, int FracY>
[[gnu::noinline, gnu::flatten]] void PredictStrips(const H264McRequest& request, int width, int height)
{
    const ptrdiff_t destinationStride = request.nDstStride;
    for (int x = 0; x < width; x += StripWidth)
    {
        CStrip<StripWidth, FracX, FracY> strip(request.pu8SrcY + x, request.nLumaStride);
        uint8_t* destination = request.pu8DstY + x;
        for (int y = 0; y < height; ++y, destination += destinationStride)
            Store<StripWidth>(destination, strip.NextRow());
    }
}

template <int Width, int Height, int FracX, int FracY>
void H264D_LumaMc_SSE2(const H264McRequest& request)
{
    if constexpr (FracX == 0 && FracY == 0)
        CopyBlock<Width, Height>(request.pu8SrcY, request.nLumaStride, request.pu8DstY, request.nDstStride);
    else
        PredictStrips<std::min(Width, 8), FracX, FracY>(request, Width, Height);
}

template <int Width, int Height>
constexpr H264LumaMcKernels kKernels = []<int... Position>(std::integer_sequence<int, Position...>)
{
    return H264LumaMcKernels{H264D_LumaMc_SSE2<Width, Height, Position / 4, Position % 4>...};
}
(std::make_integer_sequence<int, 16>());

} // namespace

constexpr H264LumaMcKernels g_apfnLumaMc4x4_SSE2 = kKernels<4, 4>;
constexpr H264LumaMcKernels g_apfnLumaMc4x8_SSE2 = kKernels<4, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc8x4_SSE2 = kKernels<8, 4>;
constexpr H264LumaMcKernels g_apfnLumaMc8x8_SSE2 = kKernels<8, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc8x16_SSE2 = kKernels<8, 16>;
constexpr H264LumaMcKernels g_apfnLumaMc16x8_SSE2 = kKernels<16, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc16x16_SSE2 = kKernels<16, 16>;

} // namespace zt
