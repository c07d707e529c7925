/*
 * Checks the bit reader on units built from strings of ones and zeros: codes and raw bits at
 * shifted positions, reads past the end, and a code too long to hold.
 */
#include "h264/bit_reader.h"

#include <gtest/gtest.h>

#include "bit_strings.h"

namespace zt::test
{
namespace
{

TEST(BitReader, ReadsCodesOfEveryLengthAtEveryAlignment)
{
    for (int offset = 1; offset <= 8; ++offset)
    {
        // The leading zeros move the codes to every position within a byte. Ue(8190) takes 25
        // bits, Ue(16382) 27 and the two codes after them 63 each, so the long ones span several
        // bytes.
        const CBitUnit unit(Bits(0, offset) + "1 010 00111 011 00100" + Ue(8190) + Ue(16382) + Ue(0xFFFFFFFE) +
                            Se(-INT32_MAX) + Bits(0x89ABCDEF, 32) + "1");
        H264BitReader reader = unit.Open();
        EXPECT_EQ(H264D_ReadBits(offset, reader), 0U);
        for (const uint32_t value : {0, 1, 6})
            EXPECT_EQ(H264D_ReadUe(reader), value);
        for (const int32_t value : {-1, 2})
            EXPECT_EQ(H264D_ReadSe(reader), value);
        for (const uint32_t value : {8190U, 16382U, 0xFFFFFFFEU})
            EXPECT_EQ(H264D_ReadUe(reader), value);
        EXPECT_EQ(H264D_ReadSe(reader), -INT32_MAX);
        EXPECT_TRUE(H264D_MoreRbspData(reader));
        EXPECT_EQ(H264D_ReadBits(32, reader), 0x89ABCDEFU);
        EXPECT_FALSE(H264D_MoreRbspData(reader));
        EXPECT_FALSE(H264D_BitsOverrun(reader));
    }
}

TEST(BitReader, GivesZerosPastTheEndAndSaysSo)
{
    const CBitUnit unit("11111111");
    H264BitReader reader = unit.Open();
    EXPECT_EQ(H264D_ReadBits(8, reader), 0xFFU);
    EXPECT_FALSE(H264D_BitsOverrun(reader));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(H264D_ReadBits(32, reader), 0U);
    EXPECT_TRUE(H264D_BitsOverrun(reader));
    EXPECT_FALSE(H264D_MoreRbspData(reader));
}

TEST(BitReader, RefusesACodeOf32LeadingZeros)
{
    // 32 leading zeros announce a value of at least 0xFFFFFFFF, one above the largest that the
    // first test reads. The overrun is expected although the code's 65 bits all lie within the
    // unit's 96.
    const CBitUnit unit(Bits(0, 32) + Bits(~uint64_t{0}, 64));
    H264BitReader reader = unit.Open();
    EXPECT_EQ(H264D_ReadUe(reader), kInvalidUe);
    EXPECT_TRUE(H264D_BitsOverrun(reader));
}

} // namespace
} // namespace zt::test
