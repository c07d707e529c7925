#include <gtest/gtest.h>

#include "base/bytes.h"
#include "record/bmp_snapshot.h"
#include "record/jpeg_block_coder.h"
#include "record/jpeg_snapshot.h"
#include "support/test_files.h"
#include "support/test_picture.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

constexpr uint8_t kUntouched = 0xEE;
/// The grey that a JFIF file holds as 128, so that every coefficient of its blocks is 0.
constexpr Yuv kGrey{126, 128, 128};

Bytes EncodeBmp(TestPicture& picture, int32_t expectedSize)
{
    Bytes image(expectedSize, kUntouched);
    int32_t size = expectedSize - 1;
    EXPECT_EQ(CBmpSnapshot::Encode(picture.AsSnapshot(), image.data(), &size), ERR_NO_BUFFER);
    EXPECT_EQ(image[0], kUntouched);
    ++size;
    EXPECT_EQ(CBmpSnapshot::Encode(picture.AsSnapshot(), image.data(), &size), 0u);
    EXPECT_EQ(size, expectedSize);
    return image;
}

Bytes EncodeJpeg(TestPicture picture, uint32_t quality)
{
    Bytes image(100'000);
    auto size = static_cast<int32_t>(image.size());
    EXPECT_EQ(CJpegSnapshot::Encode(picture.AsSnapshot(), image.data(), &size, quality), 0u);
    image.resize(size);
    return image;
}

/// Blue, green and red by the formulas of ITU-R BT.601.
std::array<int, 3> ColourOf(Yuv pixel)
{
    const int cb = pixel.u - 128, cr = pixel.v - 128;
    const auto channel = [luma = 1164 * std::max(pixel.y - 16, 0)](int chroma) {
        return std::clamp((luma + chroma) / 1000, 0, 255);
    };
    return {channel(2017 * cb), channel(-392 * cb - 813 * cr), channel(1596 * cr)};
}

TEST(BmpSnapshot, HeadersDescribeABottomUpImage)
{
    TestPicture picture(352, 288);
    const Bytes image = EncodeBmp(picture, 304'182);
    CByteReader header(image);
    EXPECT_EQ(header.U16(), 'B' | 'M' << 8);
    for (const uint32_t word : {304'182, 0, 54, 40, 352, 288, 24 << 16 | 1, 0, 304'128, 0, 0, 0, 0})
        EXPECT_EQ(header.U32(), word);
}

TEST(BmpSnapshot, EveryPixelIsRightAndTheFillerIsZero)
{
    const int32_t sizes[][3] = {{1, 1, 4}, {350, 3, 1052}, {37, 21, 112}, {131, 10, 396}, {1920, 1080, 5760}};
    for (const auto& [width, height, rowBytes] : sizes)
    {
        TestPicture picture = TestPicture::Noise(width, height, 5);
        const Bytes image = EncodeBmp(picture, 54 + rowBytes * height);
        int worst = 0;
        for (int32_t y = 0; y < height; ++y)
        {
            const uint8_t* const row = &image[54 + (height - 1 - y) * rowBytes];
            const uint8_t* next = row;
            for (int32_t x = 0; x < width; ++x)
            {
                for (const int expected : ColourOf(picture.At(x, y)))
                    worst = std::max(worst, std::abs(*next++ - expected));
            }
            ASSERT_EQ(Bytes(next, row + rowBytes), Bytes(rowBytes - 3 * width, 0));
        }
        EXPECT_LE(worst, 3) << width << 'x' << height;
    }
}

TEST(JpegSnapshot, GreyUnitIsTheWorkedExample)
{
    const Bytes image = EncodeJpeg({16, 16, kGrey}, 50);
    ASSERT_EQ(image.size(), 629u);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 33),
              (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0,    16, 'J', 'F', 'I', 'F', 0,  1,  1,  0,  0,  1, 0,
                     1,    0,    0,    0xFF, 0xDB, 0,  67,  0,   16,  11,  12, 14, 12, 10, 16, 14}));
    EXPECT_EQ(Bytes(image.end() - 6, image.end()), (Bytes{0x28, 0xA2, 0x8A, 0x00, 0xFF, 0xD9}));
}

TEST(JpegSnapshot, QualityScalesTheTables)
{
    // Step 0 of Table K.1 is 16 and step 63 is 99.
    const uint32_t rows[][3] = {{1, 255, 255}, {25, 32, 198}, {75, 8, 50}, {90, 3, 20}, {100, 1, 1}};
    for (const auto& [quality, first, last] : rows)
    {
        const Bytes image = EncodeJpeg({16, 16, kGrey}, quality);
        EXPECT_EQ(image[25], first) << quality;
        EXPECT_EQ(image[88], last) << quality;
    }
}

TEST(JpegSnapshot, QuantiserRoundsHalvesUp)
{
    JpegQuantiser quantiser{};
    quantiser.reciprocals.fill(1);
    JpegEncBlock block{4096, 12287, -4096, -4097, 4095};
    JPGE_Quantise(block, quantiser);
    EXPECT_EQ(block, (JpegEncBlock{1, 1, 0, -1, 0}));
}

TEST(JpegSnapshot, LastByteIsFilledWithOnesAndStuffedLikeAnyOther)
{
    Bytes bytes(5, kUntouched);
    CByteWriter output(bytes);
    JpegBitWriter bits{output};
    JPGE_PutBits(bits, 0xFF12, 16);
    JPGE_PutBits(bits, 0x7, 3);
    JPGE_FlushBits(bits);
    EXPECT_EQ(bytes, (Bytes{0xFF, 0, 0x12, 0xFF, 0}));
}

TEST(JpegSnapshot, NeverWritesBeyondTheCapacity)
{
    TestPicture picture = TestPicture::Noise(64, 48);
    const auto needed = static_cast<int32_t>(EncodeJpeg(picture, 100).size());
    for (const int32_t capacity : {0, 300, needed / 2, needed - 1, needed})
    {
        Bytes image(needed + 1, kUntouched);
        int32_t size = capacity;
        EXPECT_EQ(CJpegSnapshot::Encode(picture.AsSnapshot(), image.data(), &size, 100),
                  size < needed ? ERR_NO_BUFFER : 0);
        EXPECT_EQ(size, capacity);
        EXPECT_EQ(Bytes(image.begin() + capacity, image.end()), Bytes(needed + 1 - capacity, kUntouched));
    }
}

} // namespace
} // namespace zt::test
