/*
 * Checks the I420 converters byte for byte against a floating-point model of the same arithmetic.
 * For each row of kFormats, Model builds the image that a TestPicture should give, and Convert
 * runs the real routine into a buffer of that size filled with kUntouched. As the model puts a
 * kUntouched byte after every row, one comparison finds both wrong pixels and writes past a row's
 * end. Two further tests use fixed colours and a small picture with full-height chroma, so they do
 * not rest on the model.
 */
#include "pixel/color_converter.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "base/cpu_level.h"
#include "support/test_files.h"
#include "support/test_picture.h"

namespace zt::test
{
namespace
{

using C = CColorConverter;

constexpr uint8_t kUntouched = 0xA5;

Bytes ModelBgr(Yuv pixel)
{
    // Each product is rounded down on its own, negative ones too, before the sum. For {81, 90,
    // 240} luma is 75 and the blue term -76.96 becomes -77, so blue is -2 and clamps to 0; red is
    // 75 + 179 = 254.
    const auto term = [](int sample, int factor) { return int(std::floor(sample * 8.0 * factor / 65536)); };
    const int luma = term(std::max(pixel.y - 16, 0), 0x2568);
    const auto channel = [&](int chroma) { return uint8_t(std::clamp(luma + chroma, 0, 255)); };
    return {channel(term(pixel.u - 128, 0x40CF)), channel(term(pixel.u - 128, -3218) + term(pixel.v - 128, -6686)),
            channel(term(pixel.v - 128, 0x3343))};
}

Bytes ModelWord(Yuv pixel, int redShift, int greenShift)
{
    const Bytes bgr = ModelBgr(pixel);
    // Each channel keeps its top five bits, green too in the 565 layout, where bit 5 stays clear.
    // White gives 0xF800 | 0x07C0 | 0x1F = 0xFFDF, stored low byte first as DF FF.
    const int word = (bgr[2] & 0xF8) << redShift | (bgr[1] & 0xF8) << greenShift | bgr[0] >> 3;
    return {uint8_t(word), uint8_t(word >> 8)};
}

struct Format
{
    const char* name;
    PixelConverter* convert;
    // The format writes two pixels at a time, so an odd width is rounded up: 15 columns give 16
    // pixels.
    bool wholePairs;
    // Gives the bytes of one pixel; oddColumn matters to the packed YUV formats, where even
    // columns carry U and odd ones V.
    Bytes (*model)(Yuv pixel, bool oddColumn);
};

const Format kFormats[] = {
    {"Yuy2", C::CSC_I420ToYuy2_MMX, true,
     [](Yuv p, bool odd) {
         return Bytes{p.y, odd ? p.v : p.u};
     }},
    {"Uyvy", C::CSC_I420ToUyvy_MMX, true,
     [](Yuv p, bool odd) {
         return Bytes{odd ? p.v : p.u, p.y};
     }},
    {"Rgb32", C::CSC_I420ToRgb32_MMX, false,
     [](Yuv p, bool) {
         const Bytes bgr = ModelBgr(p);
         return Bytes{bgr[0], bgr[1], bgr[2], 0};
     }},
    {"Rgb24", C::CSC_I420ToRgb24_MMX, false, [](Yuv p, bool) { return ModelBgr(p); }},
    {"Rgb565", C::CSC_I420ToRgb565_MMX, false, [](Yuv p, bool) { return ModelWord(p, 8, 3); }},
    {"Rgb555", C::CSC_I420ToRgb555_MMX, false, [](Yuv p, bool) { return ModelWord(p, 7, 2); }},
};

/// Each row is followed by a guard byte.
Bytes Model(const Format& format, const TestPicture& picture, bool bottomUp)
{
    Bytes image;
    for (int32_t row = 0; row < picture.height; ++row)
    {
        for (int32_t x = 0; x < picture.width + (format.wholePairs ? picture.width % 2 : 0); ++x)
        {
            // The extra column of an odd width repeats the last one. A bottom-up image begins with
            // the picture's last row.
            const Yuv pixel = picture.At(std::min(x, picture.width - 1), bottomUp ? picture.height - 1 - row : row);
            std::ranges::copy(format.model(pixel, x % 2 != 0), std::back_inserter(image));
        }
        image.push_back(kUntouched);
    }
    return image;
}

Bytes Convert(PixelConverter* convert, const TestPicture& picture, size_t size, bool bottomUp = false)
{
    Bytes image(size, kUntouched);
    // The row stride is derived from the size, which must therefore be a multiple of the height:
    // Yuy2 at 17x3 has 18 * 2 + 1 = 37 bytes a row, 111 in all. A negative height asks for the
    // bottom-up image.
    convert(picture.y.data(), picture.strideY, picture.u.data(), picture.v.data(), picture.strideUV, image.data(),
            picture.width, bottomUp ? -picture.height : picture.height, int32_t(size) / picture.height);
    return image;
}

TEST(ColorConverter, WritesExactlyThePictureAtAnySizeOnBothPaths)
{
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {15, 2}, {16, 1}, {17, 3}, {34, 4}, {63, 5}, {128, 64}};
    for (const Format& format : kFormats)
    {
        for (const auto& [width, height] : sizes)
        {
            const TestPicture picture = TestPicture::Noise(width, height, /*padding*/ 3);
            for (const bool bottomUp : {false, true})
            {
                const Bytes expected = Model(format, picture, bottomUp);
                for (const CpuLevel level : {CPU_LEVEL_NONE, CPU_LEVEL_SSE2})
                {
                    // The cap has to live until the conversion is done. Both levels are held to
                    // the same expected bytes, so they must also agree with each other.
                    const CCpuLevelCap cap(level);
                    ASSERT_EQ(Convert(format.convert, picture, expected.size(), bottomUp), expected)
                        << format.name << " " << width << "x" << height << " level " << level << " up " << bottomUp;
                }
            }
        }
    }
}

TEST(ColorConverter, GivesTheWorkedColours)
{
    const std::pair<Yuv, Bytes> colours[] = {{{16, 128, 128}, {0, 0, 0}},
                                             {{0, 128, 128}, {0, 0, 0}},
                                             {{235, 128, 128}, {255, 255, 255}},
                                             {{255, 128, 128}, {255, 255, 255}},
                                             {{81, 90, 240}, {0, 0, 254}}};
    for (const auto& [yuv, bgr] : colours)
        EXPECT_EQ(Convert(CSC_I420ToRgb24Bmp_MMX, TestPicture(1, 1, yuv), 3), bgr);
    EXPECT_EQ(Convert(C::CSC_I420ToRgb565_MMX, TestPicture(1, 1, {235, 128, 128}), 2), (Bytes{0xDF, 0xFF}));
}

TEST(ColorConverter, FullHeightChromaTakesARowEachAndWholePairsOnly)
{
    const uint8_t y[] = {1, 2, 3, 4, 5, 6};
    const uint8_t u[] = {10, 11, 12, 13};
    const uint8_t v[] = {20, 21, 22, 23};
    // With three columns only the first pair is written, so the last two bytes of each row keep
    // their 0. The second row takes its own chroma, 12 and 22; at half height it would share 10
    // and 20.
    Bytes image(12, 0);
    C::CSC_I422ToYuy2_C(y, 3, u, v, 2, image.data(), 3, 2, 6);
    EXPECT_EQ(image, (Bytes{1, 10, 2, 20, 0, 0, 4, 12, 5, 22, 0, 0}));
}

} // namespace
} // namespace zt::test
