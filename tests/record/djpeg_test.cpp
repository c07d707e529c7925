// JPEG snapshots as an independent decoder sees them.

#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "record/bmp_snapshot.h"
#include "record/jpeg_snapshot.h"
#include "support/test_files.h"
#include "support/test_picture.h"

namespace zt::test
{
namespace
{

/// The last bytes of what djpeg makes of the snapshot: the pixels without their header. A warning fails the command.
Bytes Decode(TestPicture& picture, uint32_t quality, const std::string& options, size_t bytesPerPixel)
{
    Bytes image(8'000'000);
    auto size = static_cast<int32_t>(image.size());
    EXPECT_EQ(CJpegSnapshot::Encode(picture.AsSnapshot(), image.data(), &size, quality), 0u);

    const CTempDir folder;
    SaveFile(folder.Path("snap.jpg"), std::span(image).first(size));
    Bytes pixels = RunCommand("djpeg -strict -pnm " + options + " " + folder.Path("snap.jpg"));
    const std::string dimensions = std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
    EXPECT_TRUE(std::equal(dimensions.begin(), dimensions.end(), pixels.begin() + 3));
    pixels.erase(pixels.begin(), pixels.end() - picture.width * picture.height * bytesPerPixel);
    return pixels;
}

double Psnr(std::span<const uint8_t> ours, std::span<const uint8_t> expected)
{
    double squares = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        squares += std::pow(ours[i] - expected[i], 2);
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(ours.size()) / squares);
}

// The decoders' pictures are in the video range of ITU-R BT.601; a JFIF reader takes the samples at full scale.
double LumaAtFullScale(int luma)
{
    return std::clamp((luma - 16) * 255.0 / 219, 0.0, 255.0);
}

/// The distance from 128.
double ChromaAtFullScale(int chroma)
{
    return std::clamp((chroma - 128) * 255.0 / 224, -128.0, 127.0);
}

/// ffmpeg's testsrc2 at 352x288.
TestPicture TestPattern()
{
    const Bytes source = LoadFile(MediaPath("record/picture.yuv"));
    TestPicture picture(352, 288);
    const auto lumaEnd = source.begin() + static_cast<ptrdiff_t>(picture.y.size());
    const auto cbEnd = lumaEnd + static_cast<ptrdiff_t>(picture.u.size());
    picture.y.assign(source.begin(), lumaEnd);
    picture.u.assign(lumaEnd, cbEnd);
    picture.v.assign(cbEnd, cbEnd + static_cast<ptrdiff_t>(picture.v.size()));
    return picture;
}

TEST(JpegInDjpeg, TestPatternReachesItsLumaPsnr)
{
    TestPicture picture = TestPattern();
    Bytes expected;
    for (const uint8_t sample : picture.y)
        expected.push_back(static_cast<uint8_t>(std::lround(LumaAtFullScale(sample))));

    // What cjpeg reaches on that luma at the same quality.
    for (const auto& [quality, cjpeg] : {std::pair{50, 36.5}, {75, 40.2}, {90, 46.6}})
    {
        const double psnr = Psnr(Decode(picture, quality, "-grayscale", 1), expected);
        RecordProperty("psnr" + std::to_string(quality), std::to_string(psnr));
        EXPECT_NEAR(psnr, cjpeg, 0.75) << quality;
    }
}

TEST(JpegInDjpeg, TestPatternLooksAsItsBmpDoes)
{
    TestPicture picture = TestPattern();
    constexpr int32_t kRowBytes = 352 * 3;
    Bytes bmp(54 + kRowBytes * 288);
    auto size = static_cast<int32_t>(bmp.size());
    ASSERT_EQ(CBmpSnapshot::Encode(picture.AsSnapshot(), bmp.data(), &size), 0u);
    Bytes expected;
    for (int32_t y = picture.height - 1; y >= 0; --y)
    {
        const uint8_t* const row = bmp.data() + 54 + y * kRowBytes;
        for (const uint8_t* pixel = row; pixel != row + kRowBytes; pixel += 3)
            expected.insert(expected.end(), {pixel[2], pixel[1], pixel[0]});
    }

    // Like the BMP, djpeg -nosmooth gives each chroma sample to its 2x2 pixels alone. cjpeg, given the BMP's pixels at
    // quality 90, reaches 39.25 dB.
    const double psnr = Psnr(Decode(picture, 90, "-nosmooth", 3), expected);
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GT(psnr, 38);
}

TEST(JpegInDjpeg, VideoBlackWhiteAndPrimariesSpanTheFullScale)
{
    struct Case
    {
        Yuv sample;
        std::array<int, 3> rgb;
    };
    // Black, white, luma beyond them, mid grey and the three primaries, in the video range of BT.601.
    constexpr Case kCases[] = {{{16, 128, 128}, {0, 0, 0}},        {{235, 128, 128}, {255, 255, 255}},
                               {{4, 128, 128}, {0, 0, 0}},         {{250, 128, 128}, {255, 255, 255}},
                               {{126, 128, 128}, {128, 128, 128}}, {{81, 90, 240}, {255, 0, 0}},
                               {{145, 54, 34}, {0, 255, 0}},       {{41, 240, 110}, {0, 0, 255}}};
    // Each colour fills a unit of 16x16 pixels, so every block is flat.
    constexpr int32_t kUnit = 16;
    TestPicture picture(kUnit * std::ssize(kCases), kUnit);
    for (int32_t y = 0; y < picture.height; ++y)
    {
        for (int32_t x = 0; x < picture.width; ++x)
            picture.Set(x, y, kCases[x / kUnit].sample);
    }

    const Bytes rgb = Decode(picture, 90, "-nosmooth", 3);
    for (size_t unit = 0; unit < std::size(kCases); ++unit)
    {
        const auto [y, cb, cr] = kCases[unit].sample;
        int worst = 0;
        for (size_t x = unit * kUnit; x < (unit + 1) * kUnit; ++x)
        {
            for (size_t channel = 0; channel < 3; ++channel)
                worst = std::max(worst, std::abs(rgb[3 * x + channel] - kCases[unit].rgb[channel]));
        }
        EXPECT_LE(worst, 3) << "Y " << +y << " Cb " << +cb << " Cr " << +cr;
    }
}

TEST(JpegInDjpeg, AnySizeIsRightToTheLastPixel)
{
    for (const auto& [width, height] : {std::pair{1, 1}, {17, 33}, {350, 281}, {129, 8}, {1920, 1080}})
    {
        TestPicture picture = TestPicture::Noise(width, height, 5);
        const Bytes rgb = Decode(picture, 100, "-nosmooth", 3);
        double worst = 0;
        const uint8_t* next = rgb.data();
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                // The conversion of JFIF.
                const Yuv pixel = picture.At(x, y);
                const double luma = LumaAtFullScale(pixel.y);
                const double cb = ChromaAtFullScale(pixel.u), cr = ChromaAtFullScale(pixel.v);
                for (const double expected : {luma + 1.402 * cr, luma - 0.344 * cb - 0.714 * cr, luma + 1.772 * cb})
                    worst = std::max(worst, std::abs(*next++ - std::clamp(expected, 0.0, 255.0)));
            }
        }
        EXPECT_LE(worst, 12) << width << 'x' << height;
    }
}

TEST(JpegInDjpeg, ExtremeBlocksAreValidAtEveryScale)
{
    // Each block follows the signs of one basis function, which drives that coefficient to its limit.
    TestPicture picture(128, 64);
    const auto wave = [](int32_t at) { return std::cos((2 * (at % 8) + 1) * (at / 8 % 8) * M_PI / 16); };
    for (int32_t y = 0; y < picture.height; ++y)
    {
        for (int32_t x = 0; x < picture.width; ++x)
            picture.y[y * picture.strideY + x] = (wave(x) * wave(y) > 0) == (x < 64) ? 255 : 0;
    }
    for (const uint32_t quality : {1, 10, 51, 99, 100})
    {
        const Bytes luma = Decode(picture, quality, "-grayscale", 1);
        size_t flipped = 0;
        for (uint32_t i = 0; i < luma.size(); ++i)
            flipped += (luma[i] > 127) != (picture.y[i] > 127);
        EXPECT_EQ(flipped, 0u) << quality;
    }
}

} // namespace
} // namespace zt::test
