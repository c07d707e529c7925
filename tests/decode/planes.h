#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/test_files.h"

namespace zt::test
{

/// The size of the images of tests/media/decode.sh.
constexpr uint32_t kImageWidth = 75;
constexpr uint32_t kImageHeight = 53;

inline Bytes LoadImage(const std::string& name)
{
    return LoadFile(MediaPath("decode/jpeg/" + name + ".jpg"));
}

inline Bytes LoadReference(const std::string& name)
{
    return LoadFile(MediaPath("decode/" + name + ".yuv"));
}

/// The samples of a DecPicture or a JpegDecOutput without their padding, plane after plane, as ffmpeg writes them.
template <typename Picture>
Bytes Pack(const Picture& picture, size_t chromaWidth, size_t chromaHeight)
{
    Bytes packed;
    const auto append = [&](const uint8_t* plane, size_t stride, size_t width, size_t height) {
        for (size_t row = 0; row < height; ++row)
            packed.insert(packed.end(), plane + row * stride, plane + row * stride + width);
    };
    append(picture.pu8Y, picture.u32StrideY, picture.u32Width, picture.u32Height);
    append(picture.pu8U, picture.u32StrideUV, chromaWidth, chromaHeight);
    append(picture.pu8V, picture.u32StrideUV, chromaWidth, chromaHeight);
    return packed;
}

template <typename Picture>
Bytes Pack420(const Picture& picture)
{
    return Pack(picture, (picture.u32Width + 1) / 2, (picture.u32Height + 1) / 2);
}

/// More than any two samples can differ by when the sizes differ.
inline int LargestDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

} // namespace zt::test
