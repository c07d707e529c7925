/*
 * Holds the SSE2 kernels to the results of the portable ones, and both sets to figures known
 * beforehand. One test fills an arena, lets the two sets work on copies of it and compares all its
 * bytes, so a stray write shows as well as a wrong sample. The other two run both tables on inputs
 * at the limits of 16-bit arithmetic, where agreement between the sets would not prove either
 * right. The random seed is fixed, so a failing round comes back on the next run.
 */
#include "h264/kernels/kernel_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace zt
{
namespace
{

const H264KernelTable& Portable()
{
    return H264D_GetKernelTable(H264KernelSet::Portable);
}

const H264KernelTable& Sse2()
{
    return H264D_GetKernelTable(H264KernelSet::Sse2);
}

TEST(KernelSets, EverySse2KernelLeavesMemoryAsItsPortableTwinDoes)
{
    constexpr int kRounds = 400;
    std::vector<KernelCase> cases = AllKernelCases();
    std::mt19937 random(1);
    KernelArena input;
    KernelArena expected;
    KernelArena actual;
    for (int round = 0; round < kRounds; ++round)
    {
        FillArena(input, random);

        // A kernel that has failed is reported once and left out from then on.
        std::erase_if(cases, [&](const KernelCase& kernel) {
            // Raw copies give both arenas the same padding bytes, which the memcmp below compares
            // too.
            std::memcpy(&expected, &input, sizeof input);
            std::memcpy(&actual, &input, sizeof input);
            kernel.run(Portable(), expected);
            kernel.run(Sse2(), actual);
            const bool differs = std::memcmp(&expected, &actual, sizeof input) != 0;
            EXPECT_FALSE(differs) << kernel.name << " in round " << round;
            return differs;
        });
    }
}

TEST(KernelSets, TransformsRoundALoneDcWithoutOverflowAndUseItUp)
{
    // The residual is (dc + 32) >> 6. 32735 is the last input whose sum fits 16 bits: 32767 >> 6 =
    // 511. 32767 needs 32799 >> 6 = 512.
    constexpr std::pair<int16_t, int16_t> kCases[] = {{64, 1},      {-32, 0},     {-33, -1},
                                                      {32735, 511}, {32767, 512}, {-32768, -512}};
    for (const H264KernelTable* table : {&Portable(), &Sse2()})
    {
        for (const auto& [dc, residual] : kCases)
        {
            H264MbReconBuffer mb{};
            mb.as16Coeff[0] = dc;
            table->pfnIdct8x8(mb.as16Coeff, mb.as16ResCb);
            EXPECT_EQ(std::ranges::count(mb.as16Coeff, 0), 64);
            EXPECT_EQ(std::ranges::count(mb.as16ResCb, residual), 64) << dc;

            for (int block = 0; block < 3; ++block)
            {
                mb.as16Coeff[0] = dc;
                table->pfnIdct4x4(mb.as16Coeff, mb.as16ResCr + g_au8Blk4x4Offset[block]);
            }
            H264D_Idct4x4DcFill(mb.as16ResCr + g_au8Blk4x4Offset[3], dc);
            EXPECT_EQ(std::ranges::count(mb.as16Coeff, 0), 64);
            EXPECT_EQ(std::ranges::count(mb.as16ResCr, residual), 64) << dc;
        }
    }
}

/// The rows that drive the sum of sums furthest from zero, where the SSE2 kernel saturates.
TEST(KernelSets, CentreSampleSurvivesItsExtremes)
{
    constexpr uint8_t kPeak[6] = {255, 0, 255, 255, 0, 255};
    for (const H264KernelTable* table : {&Portable(), &Sse2()})
    {
        for (const bool highest : {true, false})
        {
            uint8_t area[9][16] = {};
            // A sample is 255 where the product of its two filter taps has the wanted sign. The
            // positive products add up to 42 * 42 + 10 * 10 = 1864, the negative ones to -840, so
            // the results lie far outside 0 to 255 and must clip.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                    area[y][x] = (kPeak[x] == kPeak[y]) == highest ? 255 : 0;

            alignas(16) uint8_t block[4][16] = {};
            table->ppfnLumaMc4x4[4 * 2 + 2](
                {.pu8SrcY = &area[2][2], .nLumaStride = 16, .pu8DstY = block[0], .nDstStride = 16});
            EXPECT_EQ(block[0][0], highest ? 255 : 0);
        }
    }
}

} // namespace
} // namespace zt
