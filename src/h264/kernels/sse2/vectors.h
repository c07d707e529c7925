// What the SSE2 kernels are built from. Loads and stores touch exactly the bytes they name: the samples
// beside a block may be outside the picture, or in the hands of another thread.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zt::sse2
{

using Vec = __m128i;

/// The other lanes become zero.
template <int Bytes>
inline Vec Load(const void* source)
{
    if constexpr (Bytes == 4)
    {
        int32_t word = 0;
        std::memcpy(&word, source, sizeof word);
        return _mm_cvtsi32_si128(word);
    }
    else if constexpr (Bytes == 8)
        return _mm_loadu_si64(source);
    else
        return _mm_loadu_si128(static_cast<const Vec*>(source));
}

template <int Bytes>
inline void Store(void* destination, Vec value)
{
    if constexpr (Bytes == 4)
    {
        const int32_t word = _mm_cvtsi128_si32(value);
        std::memcpy(destination, &word, sizeof word);
    }
    else if constexpr (Bytes == 8)
        _mm_storeu_si64(destination, value);
    else
        _mm_storeu_si128(static_cast<Vec*>(destination), value);
}

inline Vec LoadAligned(const void* source)
{
    return _mm_load_si128(static_cast<const Vec*>(source));
}

inline void StoreAligned(void* destination, Vec value)
{
    _mm_store_si128(static_cast<Vec*>(destination), value);
}

/// Two runs of 4 or 8 bytes, one after the other.
template <int Bytes>
inline Vec LoadPair(const void* first, const void* second)
{
    if constexpr (Bytes == 4)
        return _mm_unpacklo_epi32(Load<4>(first), Load<4>(second));
    else
        return _mm_unpacklo_epi64(Load<8>(first), Load<8>(second));
}

template <int Bytes>
inline void StorePair(void* first, void* second, Vec value)
{
    Store<Bytes>(first, value);
    if constexpr (Bytes == 4)
        Store<4>(second, _mm_srli_epi64(value, 32));
    else
        _mm_storeh_pi(static_cast<__m64*>(second), _mm_castsi128_ps(value));
}

template <int Width, int Height>
inline void CopyBlock(const uint8_t* source, ptrdiff_t sourceStride, uint8_t* destination, ptrdiff_t destinationStride)
{
    for (int y = 0; y < Height; ++y)
        Store<Width>(destination + y * destinationStride, Load<Width>(source + y * sourceStride));
}

/// Loads eight aligned values and leaves zeros in their place.
inline Vec TakeWords(int16_t* words)
{
    const Vec taken = LoadAligned(words);
    StoreAligned(words, _mm_setzero_si128());
    return taken;
}

/// Eight bytes become 16-bit lanes.
inline Vec WidenLow(Vec bytes)
{
    return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
}

inline Vec WidenHigh(Vec bytes)
{
    return _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
}

inline Vec Bytes(int value)
{
    return _mm_set1_epi8(static_cast<char>(value));
}

inline Vec Words(int value)
{
    return _mm_set1_epi16(static_cast<int16_t>(value));
}

// Arithmetic in 16-bit lanes, wrapping.

template <typename... More>
inline Vec Add(Vec sum, More... more)
{
    ((sum = _mm_add_epi16(sum, more)), ...);
    return sum;
}

inline Vec Sub(Vec a, Vec b)
{
    return _mm_sub_epi16(a, b);
}

inline Vec ShiftRight(Vec value, int bits)
{
    return _mm_srai_epi16(value, bits);
}

/// (a + b) >> 1 in byte lanes; the instruction rounds up.
inline Vec AverageDown(Vec a, Vec b)
{
    return _mm_sub_epi8(_mm_avg_epu8(a, b), (a ^ b) & Bytes(1));
}

/// (a + 2 * b + c + 2) >> 2 in byte lanes.
inline Vec Smooth(Vec a, Vec b, Vec c)
{
    return _mm_avg_epu8(AverageDown(a, c), b);
}

/// Calls `step` with 0 to Count - 1 as compile-time constants, which byte shifts need.
template <int Count, typename Step>
[[gnu::always_inline]] inline void Unroll(Step step)
{
    [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
    {
        (step(std::integral_constant<int, I>()), ...);
    }
    (std::make_integer_sequence<int, Count>());
}

/// Interleaves vector i with vector i + Count / 2, in lanes of Bits bits, into vectors 2i and 2i + 1. Repeated, this
/// transposes.
template <int Bits, size_t Count>
[[gnu::always_inline]] inline void Interleave(Vec (&rows)[Count])
{
    Vec mixed[Count];
    for (size_t i = 0; i < Count / 2; ++i)
    {
        const Vec a = rows[i];
        const Vec b = rows[i + Count / 2];
        mixed[2 * i] = Bits == 8 ? _mm_unpacklo_epi8(a, b) : _mm_unpacklo_epi16(a, b);
        mixed[2 * i + 1] = Bits == 8 ? _mm_unpackhi_epi8(a, b) : _mm_unpackhi_epi16(a, b);
    }
    for (size_t i = 0; i < Count; ++i)
        rows[i] = mixed[i];
}

} // namespace zt::sse2
