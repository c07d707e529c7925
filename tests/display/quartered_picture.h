#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "support/test_picture.h"
#include "support/test_window.h"

namespace zt::test
{

/// Red and green over blue and grey, by ITU-R BT.601.
constexpr struct
{
    Yuv yuv;
    uint32_t rgb;
} kQuarters[2][2] = {{{{81, 90, 240}, 0xFF0000}, {{145, 54, 34}, 0x00FF00}},
                     {{{41, 240, 110}, 0x0000FF}, {{126, 128, 128}, 0x808080}}};

inline TestPicture QuarteredPicture(int32_t width, int32_t height)
{
    TestPicture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
            picture.Set(x, y, kQuarters[2 * y / height][2 * x / width].yuv);
    }
    return picture;
}

/// Whether the window shows a quartered picture in the given place, to its very edges, and black around it. The seams
/// between the quarters are the scaler's business.
inline testing::AssertionResult ShowsQuarters(const CTestWindow& window, int32_t windowWidth, const Rect& place,
                                              int tolerance = 2)
{
    constexpr int32_t kSeam = 8;

    const std::vector<uint32_t> pixels = window.Read();
    for (int32_t index = 0; index < int32_t(pixels.size()); ++index)
    {
        const int32_t x = index % windowWidth - place.left;
        const int32_t y = index / windowWidth - place.top;
        const bool inside = x >= 0 && x < place.width && y >= 0 && y < place.height;
        if (inside && (std::abs(x - place.width / 2) < kSeam || std::abs(y - place.height / 2) < kSeam))
            continue;

        const uint32_t expected = inside ? kQuarters[2 * y / place.height][2 * x / place.width].rgb : 0;
        for (const int shift : {0, 8, 16})
        {
            if (std::abs(uint8_t(pixels[index] >> shift) - uint8_t(expected >> shift)) > tolerance)
                return testing::AssertionFailure() << (testing::Message() << "at " << x << ", " << y << ": " << std::hex
                                                                          << pixels[index] << ", not " << expected);
        }
    }
    return testing::AssertionSuccess();
}

} // namespace zt::test
