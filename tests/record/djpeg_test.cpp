// JPEG snapshots as an independent decoder sees them.

#include <cmath>

#include <gtest/gtest.h>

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

TEST(JpegInDjpeg, TestPatternReachesItsLumaPsnr)
{
    const Bytes source = LoadFile(MediaPath("record/picture.yuv"));
    constexpr uint32_t kSamples = 352 * 288;
    TestPicture picture(352, 288);
    picture.y.assign(source.begin(), source.begin() + kSamples);

    for (const auto& [quality, expected] : {std::pair{50, 37.0}, {75, 40.5}, {90, 46.5}})
    {
        const Bytes luma = Decode(picture, quality, "-grayscale", 1);
        double squares = 0;
        for (uint32_t i = 0; i < kSamples; ++i)
            squares += std::pow(luma[i] - source[i], 2);
        const double psnr = 10 * std::log10(255.0 * 255.0 * kSamples / squares);
        RecordProperty("psnr" + std::to_string(quality), std::to_string(psnr));
        EXPECT_NEAR(psnr, expected, 0.75) << quality;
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
                const double luma = pixel.y, cb = pixel.u - 128, cr = pixel.v - 128;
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
