/*
 * Converts a pair of rows in blocks of 16 columns with SSE2. For each block it loads eight samples
 * of both chroma planes and 16 luma samples per row; packed YUV is merely interleaved, while RGB
 * goes through chroma terms, luma and a store routine for its layout. The arithmetic repeats the
 * portable code's in 16-bit lanes and must give the same bytes. Columns beyond the last whole
 * block are left to the caller.
 */
#include <emmintrin.h>

#include <cstring>

#include "pixel/row_pair.h"

namespace zt
{
namespace
{

using enum PixelLayout;

constexpr int32_t kBlockWidth = 16;

/// Sixteen bytes of each channel, or eight 16-bit terms.
struct Rgb
{
    __m128i red;
    __m128i green;
    __m128i blue;
};

// Reads exactly eight bytes at any alignment and clears the upper half, so a chroma load stays
// within the block's own samples.
__m128i Load8(const uint8_t* bytes)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

__m128i Load16(const uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

void Store8(uint8_t* bytes, __m128i value)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), value);
}

void Store16(uint8_t* bytes, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value);
}

// Writes 32 bytes in the order first[0], second[0], first[1], second[1] and so on.
void StoreInterleavedBytes(uint8_t* dst, __m128i first, __m128i second)
{
    Store16(dst, _mm_unpacklo_epi8(first, second));
    Store16(dst + 16, _mm_unpackhi_epi8(first, second));
}

void StoreInterleavedWords(uint8_t* dst, __m128i first, __m128i second)
{
    Store16(dst, _mm_unpacklo_epi16(first, second));
    Store16(dst + 16, _mm_unpackhi_epi16(first, second));
}

__m128i MaskBytes(__m128i value, uint8_t mask)
{
    return _mm_and_si128(value, _mm_set1_epi8(static_cast<char>(mask)));
}

// Keeps the high word of each signed product, which equals a shift by 16 that rounds down. The
// shifted samples run from -1024 to 1912 and so fit a signed word.
__m128i Term(__m128i samples, int16_t factor)
{
    return _mm_mulhi_epi16(_mm_slli_epi16(samples, bt601::kSampleShift), _mm_set1_epi16(factor));
}

// Widens the low eight bytes to words before subtracting 128, since the differences are signed.
Rgb ChromaTerms(__m128i u, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(u, zero), _mm_set1_epi16(bt601::kChromaZero));
    const __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(v, zero), _mm_set1_epi16(bt601::kChromaZero));
    return {.red = Term(cr, bt601::kCrToRed),
            .green = _mm_add_epi16(Term(cb, bt601::kCbToGreen), Term(cr, bt601::kCrToGreen)),
            .blue = Term(cb, bt601::kCbToBlue)};
}

// Gives 16 pixels from 16 luma bytes and eight chroma terms per channel.
Rgb AddLuma(const Rgb& chroma, __m128i y)
{
    // The saturating subtraction stops at zero, so luma below 16 becomes black instead of wrapping
    // to a bright value.
    const __m128i aboveBlack = _mm_subs_epu8(y, _mm_set1_epi8(bt601::kBlackLevel));
    const __m128i left = Term(_mm_unpacklo_epi8(aboveBlack, _mm_setzero_si128()), bt601::kLumaGain);
    const __m128i right = Term(_mm_unpackhi_epi8(aboveBlack, _mm_setzero_si128()), bt601::kLumaGain);
    // Unpacking the terms with themselves doubles each one, t0 t0 t1 t1, to serve two neighbouring
    // pixels. The pack then clamps the signed sums to 0 to 255, as the portable table does.
    const auto add = [&](__m128i terms) {
        return _mm_packus_epi16(_mm_add_epi16(left, _mm_unpacklo_epi16(terms, terms)),
                                _mm_add_epi16(right, _mm_unpackhi_epi16(terms, terms)));
    };
    return {add(chroma.red), add(chroma.green), add(chroma.blue)};
}

void StoreRgb32(uint8_t* dst, const Rgb& pixels)
{
    const __m128i zero = _mm_setzero_si128();
    // Words of blue and green alternate with words of red and zero, which leaves B, G, R, 0 in
    // memory.
    StoreInterleavedWords(dst, _mm_unpacklo_epi8(pixels.blue, pixels.green), _mm_unpacklo_epi8(pixels.red, zero));
    StoreInterleavedWords(dst + 32, _mm_unpackhi_epi8(pixels.blue, pixels.green), _mm_unpackhi_epi8(pixels.red, zero));
}

/// SSE2 cannot shuffle bytes, but two pixels are three words: B0 G0, R0 B1, G1 R1. Padded to four words they transpose
/// readily, and each pair is then stored over the padding of the one before it.
void StoreRgb24(uint8_t* dst, const Rgb& pixels)
{
    constexpr int kPairBytes = 6;
    // Selects the low byte of each word, which belongs to the even pixel of a pair; the high byte
    // belongs to the odd one.
    const __m128i even = _mm_set1_epi16(0x00FF);
    const __m128i first = _mm_or_si128(_mm_and_si128(even, pixels.blue), _mm_slli_epi16(pixels.green, 8));
    const __m128i second = _mm_or_si128(_mm_and_si128(even, pixels.red), _mm_andnot_si128(even, pixels.blue));
    const __m128i third = _mm_or_si128(_mm_srli_epi16(pixels.green, 8), _mm_andnot_si128(even, pixels.red));

    const __m128i leftHeads = _mm_unpacklo_epi16(first, second);
    // The third word is doubled merely to fill the fourth place, so a pair becomes first, second,
    // third, third.
    const __m128i leftTails = _mm_unpacklo_epi16(third, third);
    const __m128i rightHeads = _mm_unpackhi_epi16(first, second);
    const __m128i rightTails = _mm_unpackhi_epi16(third, third);

    // Each store writes eight bytes of which six count, so the pairs must be stored in ascending
    // order. Pair 0 spills into bytes 6 and 7, which pair 1 then overwrites.
    const auto storeTwoPairs = [dst](int pair, __m128i words) {
        Store8(dst + pair * kPairBytes, words);
        Store8(dst + (pair + 1) * kPairBytes, _mm_unpackhi_epi64(words, words));
    };
    storeTwoPairs(0, _mm_unpacklo_epi32(leftHeads, leftTails));
    storeTwoPairs(2, _mm_unpackhi_epi32(leftHeads, leftTails));
    storeTwoPairs(4, _mm_unpacklo_epi32(rightHeads, rightTails));

    // The padding of the last pair must not leave the block.
    const __m128i last = _mm_unpackhi_epi32(rightHeads, rightTails);
    const __m128i lastPair = _mm_unpackhi_epi64(last, last);
    // Covers bytes 36 to 43 and so must come before the copy, which fills 42 to 47, the end of the
    // 48-byte block.
    Store8(dst + 6 * kPairBytes, last);
    std::memcpy(dst + 7 * kPairBytes, &lastPair, kPairBytes);
}

/// Builds the low and the high bytes of the words apart; the masks drop what a word shift brings in from a neighbour.
template <PixelLayout Layout>
void StoreRgb16(uint8_t* dst, const Rgb& pixels)
{
    constexpr int kTopFiveBits = 0xF8;
    constexpr int kDown = Layout == Rgb555 ? 1 : 0; // How far red and green lie below their places in 5:6:5.
    // SSE2 has no byte shifts, so whole words are shifted. A negative count shifts right, and the
    // mask moves along with the bits: for 3 to the left it is 0xF8 << 3, cut to 0xC0.
    const auto shifted = [](__m128i channel, int left) {
        return left >= 0 ? MaskBytes(_mm_slli_epi16(channel, left), static_cast<uint8_t>(kTopFiveBits << left))
                         : MaskBytes(_mm_srli_epi16(channel, -left), kTopFiveBits >> -left);
    };
    // Green straddles the two bytes. In 5:6:5, white gives 0xC0 | 0x1F = 0xDF here and 0xF8 | 0x07
    // = 0xFF in the high byte, the same 0xFFDF as in the portable code.
    const __m128i low = _mm_or_si128(shifted(pixels.green, 3 - kDown), shifted(pixels.blue, -3));
    const __m128i high = _mm_or_si128(shifted(pixels.red, -kDown), shifted(pixels.green, -5 - kDown));
    StoreInterleavedBytes(dst, low, high);
}

template <PixelLayout Layout>
void ConvertBlock(uint8_t* dst, __m128i y, __m128i u, __m128i v)
{
    if constexpr (Layout == Yuy2)
        StoreInterleavedBytes(dst, y, _mm_unpacklo_epi8(u, v));
    else if constexpr (Layout == Uyvy)
        StoreInterleavedBytes(dst, _mm_unpacklo_epi8(u, v), y);
    else if constexpr (Layout == Rgb32)
        StoreRgb32(dst, AddLuma(ChromaTerms(u, v), y));
    else if constexpr (Layout == Rgb24)
        StoreRgb24(dst, AddLuma(ChromaTerms(u, v), y));
    else
        StoreRgb16<Layout>(dst, AddLuma(ChromaTerms(u, v), y));
}

} // namespace

// Flattened, the two rows visibly share their chroma terms, which are then worked out once.
template <PixelLayout Layout>
[[gnu::flatten]] int32_t ConvertRowPair_SSE2(RowPair rows, int32_t width)
{
    int32_t x = 0;
    // Stops before a block that would pass the width: 50 columns give 48, and fewer than 16 give
    // 0.
    for (; x + kBlockWidth <= width; x += kBlockWidth)
    {
        const __m128i u = Load8(rows.pu8U + x / 2);
        const __m128i v = Load8(rows.pu8V + x / 2);
        ConvertBlock<Layout>(rows.apu8Dst[0] + x * kBytesPerPixel<Layout>, Load16(rows.apu8Y[0] + x), u, v);
        ConvertBlock<Layout>(rows.apu8Dst[1] + x * kBytesPerPixel<Layout>, Load16(rows.apu8Y[1] + x), u, v);
    }
    return x;
}

// The portable file instantiates the same six layouts; a new one must be added to both, since the
// converter refers to both templates for each layout.
template int32_t ConvertRowPair_SSE2<Yuy2>(RowPair, int32_t);
template int32_t ConvertRowPair_SSE2<Uyvy>(RowPair, int32_t);
template int32_t ConvertRowPair_SSE2<Rgb32>(RowPair, int32_t);
template int32_t ConvertRowPair_SSE2<Rgb24>(RowPair, int32_t);
template int32_t ConvertRowPair_SSE2<Rgb565>(RowPair, int32_t);
template int32_t ConvertRowPair_SSE2<Rgb555>(RowPair, int32_t);

} // namespace zt
