#pragma once

#include "input/input_fixture.h"

// NAL units and pictures with just enough in them for a frame parser.

namespace zt::test
{

inline Bytes Nal(uint8_t header, size_t bodyBytes, uint32_t seed = 0)
{
    return Join({{0, 0, 1, header}, Filler(bodyBytes, seed)});
}

// The filler's first bit is 1, which reads as first_mb_in_slice 0.
inline Bytes Idr(size_t bodyBytes = 20, uint32_t seed = 0)
{
    return Nal(0x65, bodyBytes, seed);
}

inline Bytes PSlice(size_t bodyBytes = 10, uint32_t seed = 0)
{
    return Nal(0x41, bodyBytes, seed);
}

/// A slice of an I picture that is no IDR picture: first_mb_in_slice 0, slice_type 7.
inline Bytes ISlice(size_t bodyBytes = 10)
{
    return Join({{0, 0, 1, 0x41, 0x88}, Filler(bodyBytes)});
}

inline Bytes Sps(size_t bodyBytes = 12)
{
    return Nal(0x67, bodyBytes);
}

inline Bytes Pps(uint32_t seed = 0)
{
    return Nal(0x68, 4, seed);
}

inline Bytes Sei(size_t bodyBytes)
{
    return Nal(0x06, bodyBytes);
}

inline Bytes Jpeg(size_t bodyBytes, uint32_t seed = 0)
{
    return Join({{0xFF, 0xD8}, Filler(bodyBytes, seed), {0xFF, 0xD9}});
}

} // namespace zt::test
