// residual_block_cabac() of H.264 clauses 7.3.5.3.3 and 9.3.
#include "h264/slice/residual.h"

namespace zt
{
namespace
{

/// The ctxIdx at which the contexts of one ctxBlockCat start (Tables 9-34 and 9-40).
struct BlockCategory
{
    uint32_t coeffs;
    uint32_t codedBlockFlag;
    std::array<uint32_t, 2> significant; ///< in frames and in fields
    std::array<uint32_t, 2> last;
    uint32_t level;
};

constexpr BlockCategory Category4x4(uint32_t coeffs, uint32_t flagOffset, uint32_t mapOffset, uint32_t levelOffset)
{
    return {
        .coeffs = coeffs,
        .codedBlockFlag = 85 + flagOffset,
        .significant = {105 + mapOffset, 277 + mapOffset},
        .last = {166 + mapOffset, 338 + mapOffset},
        .level = 227 + levelOffset,
    };
}

constexpr BlockCategory kLumaDc = Category4x4(16, 0, 0, 0);
constexpr BlockCategory kLumaAc = Category4x4(15, 4, 15, 10);
constexpr BlockCategory kLuma4x4 = Category4x4(16, 8, 29, 20);
constexpr BlockCategory kChromaDc = Category4x4(4, 12, 44, 30);
constexpr BlockCategory kChromaAc = Category4x4(15, 16, 47, 39);
constexpr BlockCategory kLuma8x8 = {.coeffs = 64, .significant = {402, 436}, .last = {417, 451}, .level = 426};

// Table 9-43: ctxIdxInc by scan position in an 8x8 block; the first table for frames and for fields.
constexpr uint8_t kSignificantInc8x8[2][63] = {
    {0, 1, 2,  3,  4,  5,  5, 4, 4, 3, 3,  4,  4, 4, 5, 5,  4,  4,  4,  4, 3, 3,  6,  7, 7,  7,  8,  9,  10, 9,  8, 7,
     7, 6, 11, 12, 13, 11, 6, 7, 8, 9, 14, 10, 9, 8, 6, 11, 12, 13, 11, 6, 9, 14, 10, 9, 11, 12, 13, 11, 14, 10, 12},
    {0,  1,  1,  2,  2,  3,  3,  4,  5,  6,  7,  7,  7, 8,  4,  5,  6,  9,  10, 10, 8,
     11, 12, 11, 9,  9,  10, 10, 8,  11, 12, 11, 9,  9, 10, 10, 8,  11, 12, 11, 9,  9,
     10, 10, 8,  13, 13, 9,  9,  10, 10, 8,  13, 13, 9, 9,  10, 10, 14, 14, 14, 14, 14},
};
constexpr uint8_t kLastInc8x8[63] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2,
                                     2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4,
                                     4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8};

/// All that the contexts of coeff_abs_level_minus1 depend on (clause 9.3.3.1.3), as one of eight states: 0 to 3 ones
/// and nothing greater so far, then 1 to 4 greater levels.
struct LevelHistory
{
    uint8_t firstBinInc;
    uint8_t laterBinsInc;
    uint8_t afterOne;
    uint8_t afterGreater;
};

constexpr LevelHistory kLevelHistories[8] = {
    {1, 5, 1, 4}, {2, 5, 2, 4}, {3, 5, 3, 4}, {4, 5, 3, 4}, {0, 6, 4, 5}, {0, 7, 5, 6}, {0, 8, 6, 7}, {0, 9, 7, 7},
};

/// Lists the significant coefficients, of which there is at least one.
/// @return the end of the list
template <const BlockCategory& Category>
uint8_t* ReadSignificanceMap(CCabacEngine& cabac, bool field, uint8_t* positions)
{
    constexpr bool k8x8 = Category.coeffs == kLuma8x8.coeffs;
    const size_t significant = Category.significant[field];
    const size_t last = Category.last[field];

    for (size_t i = 0; i < Category.coeffs - 1; ++i)
    {
        if (cabac.Decision(significant + (k8x8 ? kSignificantInc8x8[field][i] : i)) != 0)
        {
            *positions++ = uint8_t(i);
            if (cabac.Decision(last + (k8x8 ? kLastInc8x8[i] : i)) != 0)
                return positions;
        }
    }
    *positions++ = Category.coeffs - 1;
    return positions;
}

/// A magnitude that is known to exceed 1.
uint32_t ReadLargeMagnitude(CCabacEngine& cabac, size_t contextIndex)
{
    constexpr uint32_t kEscape = 15;
    uint32_t magnitude = 2;
    while (cabac.Decision(contextIndex) != 0)
    {
        if (++magnitude == kEscape)
            return kEscape + cabac.BypassExpGolomb(0);
    }
    return magnitude;
}

/// The significance map and the levels of a block that has coefficients.
template <const BlockCategory& Category>
[[gnu::noinline, gnu::flatten]] void H264D_CabacResidualBlock(H264SliceContext& context, const CScanStep* scan,
                                                              int16_t* block)
{
    CCabacEngine cabac(context.stCabac);
    std::array<uint8_t, Category.coeffs> positions;
    const bool field = context.stSlice.eStructure != kStructureFrame;
    const uint8_t* position = ReadSignificanceMap<Category>(cabac, field, positions.data());

    size_t history = 0;
    do
    {
        const LevelHistory& contexts = kLevelHistories[history];
        uint32_t magnitude = 1;
        history = contexts.afterOne;
        if (cabac.Decision(Category.level + contexts.firstBinInc) != 0)
        {
            magnitude = ReadLargeMagnitude(cabac, Category.level + contexts.laterBinsInc);
            history = contexts.afterGreater;
        }
        scan[*--position].Place(cabac.BypassSign(magnitude), block);
    } while (position != positions.data());
}

/// coded_block_flag and, if it is set, the block.
template <const BlockCategory& Category>
bool ReadFlaggedBlock(H264SliceContext& context, EdgeSlots slots, const CScanStep* scan, int16_t* block)
{
    // kBlockUnavailable is even: for an inter macroblock a missing block has no coefficients.
    const size_t increment = (slots.left & 1U) + 2 * (slots.top & 1U);
    if (CCabacEngine(context.stCabac).Decision(Category.codedBlockFlag + increment) == 0)
    {
        slots.Set(0);
        return false;
    }
    slots.Set(1);
    H264D_CabacResidualBlock<Category>(context, scan, block);
    return true;
}

bool H264D_CabacLuma4x4(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan)
{
    return ReadFlaggedBlock<kLuma4x4>(context, LumaSlots(context, quadrant, block), scan,
                                      context.stRecon.stMb.as16Coeff);
}

bool H264D_CabacLuma8x8(H264SliceContext& context, uint32_t quadrant, const CScanStep* scan)
{
    SetQuadrantSlots(context, quadrant, 1);
    H264D_CabacResidualBlock<kLuma8x8>(context, scan, context.stRecon.stMb.as16Coeff);
    return true;
}

bool H264D_CabacLumaDc16(H264SliceContext& context, int16_t* levels)
{
    return ReadFlaggedBlock<kLumaDc>(context, DcSlots(context, kPlaneY), context.scaling.LumaDcScan(), levels);
}

bool H264D_CabacLumaAc16(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan)
{
    return ReadFlaggedBlock<kLumaAc>(context, LumaSlots(context, quadrant, block), scan + 1,
                                     context.stRecon.stMb.as16Coeff);
}

bool H264D_CabacChromaDc(H264SliceContext& context, uint32_t plane, int16_t* levels)
{
    return ReadFlaggedBlock<kChromaDc>(context, DcSlots(context, plane), kChromaDcScan.data(), levels);
}

bool H264D_CabacChromaAc(H264SliceContext& context, uint32_t plane, uint32_t block, const CScanStep* scan)
{
    return ReadFlaggedBlock<kChromaAc>(context, ChromaSlots(context, plane, block), scan + 1,
                                       context.stRecon.stMb.as16Coeff);
}

constexpr H264BlockDecoders kCabacBlocks = {
    .pfnLuma4x4 = H264D_CabacLuma4x4,
    .pfnLuma8x8 = H264D_CabacLuma8x8,
    .pfnLumaDc16 = H264D_CabacLumaDc16,
    .pfnLumaAc16 = H264D_CabacLumaAc16,
    .pfnChromaDc = H264D_CabacChromaDc,
    .pfnChromaAc = H264D_CabacChromaAc,
};

} // namespace

// Any sequence of bins is a residual, so these two never find damage.

[[gnu::flatten]] bool H264D_CabacResidual(H264SliceContext& context)
{
    DecodeResidual<kCabacBlocks>(context);
    return false;
}

[[gnu::flatten]] bool H264D_CabacResidualI16x16(H264SliceContext& context)
{
    DecodeResidualI16x16<kCabacBlocks>(context);
    return false;
}

} // namespace zt
