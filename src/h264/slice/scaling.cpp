/*
 * Works out, for each QP from 0 to 51, where the coefficient at a scan step goes in its block and
 * what its level is multiplied by. Prepare keeps the last setup and, when a different one comes,
 * has Build refill the tables from the scaling lists and the normAdjust values. The accessors only
 * read what Prepare has filled, so it must run before them.
 */
#include "h264/slice/scaling.h"

namespace zt
{
namespace
{

// Raster positions in scan order, for frames and for fields (Tables 8-13 and 8-14).
constexpr uint8_t kScan4x4[2][16] = {
    {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15},
    {0, 4, 1, 8, 12, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
};

constexpr uint8_t kScan8x8[2][64] = {
    {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
     41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
     30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
    {0,  8,  16, 1,  9,  24, 32, 17, 2, 25, 40, 48, 56, 33, 10, 3,  18, 41, 49, 57, 26, 11,
     4,  19, 34, 42, 50, 58, 27, 12, 5, 20, 35, 43, 51, 59, 28, 13, 6,  21, 36, 44, 52, 60,
     29, 14, 22, 37, 45, 53, 61, 30, 7, 15, 38, 46, 54, 62, 23, 31, 39, 47, 55, 63},
};

/// normAdjust4x4 of clause 8.5.9.
uint32_t NormAdjust4x4(uint32_t qp, uint32_t position)
{
    static constexpr uint8_t kValues[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16},
                                              {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
    // Only the parity of row and column counts: both even selects value 0, both odd value 1, mixed
    // value 2. QP 28 at position 5 reads kValues[4][1], which is 25.
    static constexpr uint8_t kClass[2][2] = {{0, 2}, {2, 1}};
    return kValues[qp % 6][kClass[position / 4 % 2][position % 2]];
}

/// normAdjust8x8 of clause 8.5.9.
uint32_t NormAdjust8x8(uint32_t qp, uint32_t position)
{
    static constexpr uint8_t kValues[6][6] = {
        {20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
        {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43},
    };
    static constexpr uint8_t kClass[4][4] = {{0, 3, 4, 3}, {3, 1, 5, 1}, {4, 5, 2, 5}, {3, 1, 5, 1}};
    return kValues[qp % 6][kClass[position / 8 % 4][position % 4]];
}

} // namespace

void CScalingTables::Prepare(const Setup& setup)
{
    // Before the first call m_setup is empty and equals no setup, so that call builds the tables.
    if (m_setup == setup)
        return;
    m_setup = setup;

    for (size_t i = 0; i < m_lumaDc.size(); ++i)
        m_lumaDc[i] = {kScan4x4[setup.bFieldScan][i], CScanStep::kUnitFactor};
    for (uint32_t qp = 0; qp < kQpCount; ++qp)
        Build(setup, qp, m_byQp[qp]);
}

void CScalingTables::Build(const Setup& setup, uint32_t qp, Steps& steps)
{
    // The standard scales a 4x4 block in 16ths and an 8x8 block in 64ths.
    const uint32_t shift8x8 = qp / 6;
    // Two more bits turn 16ths into 64ths. At QP 28 and position 0, a weight of 16 gives 16 * 16 =
    // 256, shifted by 6 to 16384, or 256 in 64ths.
    const uint32_t shift4x4 = shift8x8 + 2;

    for (size_t list = 0; list < steps.blocks4x4.size(); ++list)
    {
        for (uint32_t i = 0; i < 16; ++i)
        {
            const uint32_t position = kScan4x4[setup.bFieldScan][i];
            const uint32_t levelScale = setup.stLists.au8List4x4[list][position] * NormAdjust4x4(qp, position);
            steps.blocks4x4[list][i] = {position, levelScale << shift4x4};
        }
    }
    for (size_t list = 0; list < steps.blocks8x8.size(); ++list)
    {
        for (uint32_t i = 0; i < 64; ++i)
        {
            // With interleaving, step 17 is the second step of the second block and takes scan
            // position 1 * 4 + 1 = 5; the first block takes 0, 4, 8 and so on to 60.
            const uint32_t position = kScan8x8[setup.bFieldScan][setup.bInterleaved8x8 ? i % 16 * 4 + i / 16 : i];
            const uint32_t levelScale = setup.stLists.au8List8x8[list][position] * NormAdjust8x8(qp, position);
            steps.blocks8x8[list][i] = {position, levelScale << shift8x8};
        }
    }
}

} // namespace zt
