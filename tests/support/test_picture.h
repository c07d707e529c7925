/*
 * Builds small pictures in memory for tests and hands them out in the two descriptor types of the
 * player. The descriptors point into the picture's own vectors, so the picture must outlive them
 * and its planes must not be resized meanwhile.
 */
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "base/snap_picture.h"
#include "ztplayer/types.h"

namespace zt::test
{

struct Yuv
{
    uint8_t y;
    uint8_t u;
    uint8_t v;
};

/// A 4:2:0 picture whose planes end with their last sample, so that the address sanitizer sees any read past them.
struct TestPicture
{
    // The last row goes without its padding. A 5 x 3 picture with padding 2 has strides 7 and 5,
    // and planes of 7 * 3 - 2 = 19 and 5 * 2 - 2 = 8 bytes.
    TestPicture(int32_t pictureWidth, int32_t pictureHeight, Yuv colour = {}, int32_t padding = 0)
        : width(pictureWidth), height(pictureHeight), strideY(width + padding), strideUV((width + 1) / 2 + padding),
          y(strideY * height - padding, colour.y), u(strideUV * ((height + 1) / 2) - padding, colour.u),
          v(u.size(), colour.v)
    {
    }

    static TestPicture Noise(int32_t width, int32_t height, int32_t padding = 0)
    {
        TestPicture picture(width, height, {}, padding);
        // A fixed seed makes the same size and padding give the same picture again.
        std::minstd_rand random(width * height);
        for (std::vector<uint8_t>* plane : {&picture.y, &picture.u, &picture.v})
        {
            for (uint8_t& sample : *plane)
                sample = static_cast<uint8_t>(random() >> 8);
        }
        return picture;
    }

    Yuv At(int32_t column, int32_t row) const
    {
        const int32_t chroma = row / 2 * strideUV + column / 2;
        return {y[row * strideY + column], u[chroma], v[chroma]};
    }

    // Four pixels share one chroma sample, so setting (3, 3) also changes the U and V of (2, 2).
    void Set(int32_t column, int32_t row, Yuv colour)
    {
        const int32_t chroma = row / 2 * strideUV + column / 2;
        y[row * strideY + column] = colour.y;
        u[chroma] = colour.u;
        v[chroma] = colour.v;
    }

    DecPicture Describe(uint32_t flag = 0)
    {
        return {y.data(),         u.data(), v.data(),          uint32_t(width),
                uint32_t(height), flag,     uint32_t(strideY), uint32_t(strideUV)};
    }

    SnapPicture AsSnapshot()
    {
        return {y.data(), uint32_t(strideY), u.data(), v.data(), uint32_t(strideUV), uint32_t(width), uint32_t(height)};
    }

    // The order counts: strides are computed from the width, and plane sizes from the strides.
    int32_t width;
    int32_t height;
    int32_t strideY;
    int32_t strideUV;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

} // namespace zt::test
