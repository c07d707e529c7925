// One call of every kernel in the table, on inputs of its kind. The tests compare the two sets with these, and the
// benchmark times them.
#pragma once

#include "h264/kernels/kernel_table.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zt
{

/// All the memory a kernel is given. What it has no business with is random too, and serves as guard bytes.
struct KernelArena
{
    static constexpr ptrdiff_t kStride = 64;
    static constexpr ptrdiff_t kRows = 32;

    alignas(16) uint8_t picture[kRows * kStride];
    alignas(16) uint8_t reference[kRows * kStride];
    H264MbReconBuffer mb;
    H264MbMotionRec motion[2];
    H264MbNeighbourRec neighbour[2];
    H264MbStrengths strengths;
    H264EdgeLimits limits[2];
    uint8_t stillCounters[kStride];
    uint32_t choice; ///< random bits for the arguments that are plain numbers

    /// A macroblock with room around it.
    uint8_t* Block() { return picture + 8 * kStride + 16; }
};

struct KernelCase
{
    std::string name;
    std::function<void(const H264KernelTable&, KernelArena&)> run;
};

std::vector<KernelCase> AllKernelCases();

/// Fills the arena with what drivers can produce: noise, smooth areas, or nothing but extremes.
void FillArena(KernelArena& arena, std::mt19937& random);

} // namespace zt
