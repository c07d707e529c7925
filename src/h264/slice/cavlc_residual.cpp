// residual_block_cavlc() of H.264 clauses 7.3.5.3.2 and 9.2.
#include "h264/slice/cavlc_tables.h"
#include "h264/slice/residual.h"

namespace zt
{
namespace
{

constexpr uint32_t kChromaDcCoeffs = 4;
constexpr uint32_t kAcCoeffs = 15;
constexpr uint32_t kBlockCoeffs = 16;

/// The column of Table 9-5 by the sum of the two neighbours' entries, which tells nC (clause 9.2.1).
constexpr auto kTokenClassBySum = [] {
    std::array<TokenClass, 2 * kBlockUnavailable + 1> table{};
    for (uint32_t sum = 0; sum < table.size(); ++sum)
    {
        const uint32_t nC = sum < kBlockUnavailable ? (sum + 1) / 2 : sum % kBlockUnavailable;
        table[sum] = nC < 2   ? kTokenClassNc0To1
                     : nC < 4 ? kTokenClassNc2To3
                     : nC < 8 ? kTokenClassNc4To7
                              : kTokenClassNc8Up;
    }
    return table;
}();

/// The upper `count` bits of a window, 0 to 32 of them.
uint32_t TopBits(uint64_t window, uint32_t count)
{
    return uint32_t(window >> 32 >> (32 - count));
}

CoeffToken FindToken(uint32_t window, TokenClass tokenClass)
{
    const CoeffTokenTable& table = g_astCoeffTokens[tokenClass];
    const CoeffToken token = table.astShort[window >> (32 - kShortTokenBits)];
    if (token.u8Length != 0) [[likely]]
        return token;
    const uint32_t zeros = H264D_CountLeadingZeros(window) % kLongTokenRows;
    return table.astLong[zeros][window << (zeros + 1) >> (32 - kLongTokenTailBits)];
}

/// levelCode for a level_prefix of 14 or more, where the suffix has sizes of its own (clause 9.2.2.1).
[[gnu::noinline]] uint32_t ReadEscapedLevelCode(H264SliceContext& context, uint32_t suffixLength)
{
    constexpr uint32_t kEscapePrefix = 15;
    H264BitReader& bits = context.stSlice.stBits;
    const uint32_t prefix = H264D_CountLeadingZeros(H264D_PeekBits32(bits));
    H264D_SkipBits(prefix + 1, bits);
    if (prefix < kEscapePrefix)
        return (prefix << suffixLength) + H264D_ReadBits(suffixLength == 0 ? 4 : suffixLength, bits);

    // The ranges of the longer prefixes follow that of prefix 15, whose suffix has 12 bits, without a gap.
    const uint32_t suffixSize = prefix - 3;
    const uint32_t first = (kEscapePrefix << suffixLength) + (suffixLength == 0 ? kEscapePrefix : 0);
    return first + (1U << suffixSize) - (1U << 12) + H264D_ReadBits(suffixSize, bits);
}

uint32_t ReadLevelCode(H264SliceContext& context, uint32_t suffixLength)
{
    constexpr uint32_t kSmallestPlainCode = 1U << (31 - 13); // a level_prefix of at most 13
    H264BitReader& bits = context.stSlice.stBits;
    const uint32_t window = H264D_PeekBits32(bits);
    if (window < kSmallestPlainCode) [[unlikely]]
        return ReadEscapedLevelCode(context, suffixLength);

    const uint32_t prefix = H264D_CountLeadingZeros(window);
    const uint32_t length = prefix + 1 + suffixLength;
    H264D_SkipBits(length, bits);
    // Read as a number, the code is the suffix with the prefix's 1 on top.
    return ((prefix - 1) << suffixLength) + (window >> (32 - length));
}

/// The levels of a block, from the highest frequency down.
void ReadLevels(H264SliceContext& context, CoeffToken token, uint32_t signs, std::array<int32_t, kBlockCoeffs>& levels)
{
    constexpr uint32_t kMaxTrailingOnes = 3;
    constexpr uint32_t kMaxSuffixLength = 6;

    // Those that are no trailing ones are overwritten; that is cheaper than a loop of unpredictable length.
    for (uint32_t i = 0; i < kMaxTrailingOnes; ++i)
        levels[i] = int32_t(signs << i) >> 31 | 1;

    // After fewer than three trailing ones the next level cannot be another.
    uint32_t bias = token.u8TrailingOnes < kMaxTrailingOnes ? 2 : 0;
    uint32_t suffixLength = token.u8TotalCoeff > 10 && bias != 0 ? 1 : 0;
    for (uint32_t i = token.u8TrailingOnes; i < token.u8TotalCoeff; ++i)
    {
        const uint32_t code = ReadLevelCode(context, suffixLength) + bias;
        const uint32_t magnitude = code / 2 + 1;
        const uint32_t negative = 0 - (code & 1);
        levels[i] = int16_t((magnitude ^ negative) - negative);

        bias = 0;
        suffixLength = std::max(suffixLength, 1U);
        suffixLength += uint32_t(2 * magnitude > 3U << suffixLength) & uint32_t(suffixLength < kMaxSuffixLength);
    }
}

CodeValue FindRunBefore(uint64_t window, uint32_t zerosLeft)
{
    constexpr uint32_t kLongestCode = 11;
    const CodeValue run = g_astRunBefore[std::min(zerosLeft, 7U)][TopBits(window, 3)];
    if (run.u8Value != kLongRun) [[likely]]
        return run;
    // 0001 is a run of 7, and every further zero adds one.
    const uint32_t length = std::min(H264D_CountLeadingZeros(TopBits(window, 32)) + 1, kLongestCode);
    return {uint8_t(length), uint8_t(length + 3)};
}

/// Everything that follows the coeff_token of a block with coefficients.
///
/// @param signs  the bits after the token
/// @return the level at scan position 0
template <uint32_t MaxCoeffs>
[[gnu::noinline]] int32_t ReadCoefficients(H264SliceContext& context, CoeffToken token, uint32_t signs,
                                           const CScanStep* scan, int16_t* block)
{
    constexpr uint32_t kFirst = MaxCoeffs == kAcCoeffs ? 1 : 0;
    constexpr uint32_t kScanLength = kFirst + MaxCoeffs;
    const uint32_t total = token.u8TotalCoeff;

    std::array<int32_t, kBlockCoeffs> levels; // NOLINT(cppcoreguidelines-pro-type-member-init): filled as far as used
    ReadLevels(context, token, signs, levels);

    // total_zeros and all the runs fit into one window.
    H264BitReader& bits = context.stSlice.stBits;
    uint64_t window = H264D_PeekBits64(bits);
    uint32_t used = 0;
    const auto take = [&](CodeValue code) {
        window <<= code.u8Length;
        used += code.u8Length;
        return int32_t{code.u8Value};
    };

    int32_t zerosLeft = 0;
    if (total < MaxCoeffs)
    {
        zerosLeft = take(MaxCoeffs == kChromaDcCoeffs ? g_astChromaDcTotalZeros[total][TopBits(window, 3)]
                                                      : g_astTotalZeros[total][TopBits(window, kTotalZerosBits)]);
    }

    // A coefficient's scan position is the number of coefficients and zeros before it. Only damage leaves the block.
    for (uint32_t i = 0;; ++i)
    {
        const uint32_t before = total - 1 - i;
        scan[(kFirst + before + uint32_t(zerosLeft)) % kScanLength].Place(levels[i], block);
        if (before == 0)
            break;
        zerosLeft -= take(FindRunBefore(window, uint32_t(zerosLeft)));
        if (zerosLeft < 0) [[unlikely]]
        {
            context.bResidualDamaged = true;
            zerosLeft = 0;
        }
    }
    H264D_SkipBits(used, bits);
    return zerosLeft == 0 ? levels[total - 1] : 0;
}

struct BlockResult
{
    uint32_t totalCoeff;
    int32_t dcLevel;
};

template <uint32_t MaxCoeffs>
[[gnu::always_inline]] inline BlockResult H264D_CavlcResidualBlock(H264SliceContext& context, TokenClass tokenClass,
                                                                   const CScanStep* scan, int16_t* block)
{
    H264BitReader& bits = context.stSlice.stBits;
    const uint32_t window = H264D_PeekBits32(bits);
    const CoeffToken token = FindToken(window, tokenClass);
    H264D_SkipBits(token.u8Length + token.u8TrailingOnes, bits);
    if (token.bInvalid || token.u8TotalCoeff > MaxCoeffs) [[unlikely]]
        context.bResidualDamaged = true;
    if (token.u8TotalCoeff == 0)
        return {};
    return {token.u8TotalCoeff, ReadCoefficients<MaxCoeffs>(context, token, window << token.u8Length, scan, block)};
}

TokenClass PredictTokenClass(EdgeSlots slots)
{
    return kTokenClassBySum[slots.left + slots.top];
}

/// A block that takes its nC from the edges and leaves its TotalCoeff in them.
template <uint32_t MaxCoeffs>
[[gnu::always_inline]] inline BlockResult ReadCountedBlock(H264SliceContext& context, EdgeSlots slots,
                                                           const CScanStep* scan)
{
    const BlockResult result =
        H264D_CavlcResidualBlock<MaxCoeffs>(context, PredictTokenClass(slots), scan, context.stRecon.stMb.as16Coeff);
    slots.Set(result.totalCoeff);
    return result;
}

bool H264D_CavlcLuma4x4(H264SliceContext& context, uint32_t block, const CScanStep* scan)
{
    const BlockResult result = ReadCountedBlock<kBlockCoeffs>(context, LumaSlots(context, block), scan);
    if (result.totalCoeff == 0)
        return false;
    // Unlike its CABAC twin this decoder shows the watermark its DC level; the recorders' digests depend on that.
    if (H264MbInfo* const info = CurrentMbInfo(context))
        info->as16Dc[block] = int16_t(result.dcLevel);
    return true;
}

bool H264D_CavlcLuma8x8(H264SliceContext& context, uint32_t quadrant, const CScanStep* scan)
{
    uint32_t totalCoeff = 0;
    for (uint32_t i = 0; i < 4; ++i, scan += kBlockCoeffs)
        totalCoeff += ReadCountedBlock<kBlockCoeffs>(context, LumaSlots(context, 4 * quadrant + i), scan).totalCoeff;
    return totalCoeff != 0;
}

bool H264D_CavlcLumaDc16(H264SliceContext& context, int16_t* levels)
{
    const TokenClass tokenClass = PredictTokenClass(LumaSlots(context, 0));
    return H264D_CavlcResidualBlock<kBlockCoeffs>(context, tokenClass, context.scaling.LumaDcScan(), levels)
               .totalCoeff != 0;
}

bool H264D_CavlcLumaAc16(H264SliceContext& context, uint32_t block, const CScanStep* scan)
{
    return ReadCountedBlock<kAcCoeffs>(context, LumaSlots(context, block), scan).totalCoeff != 0;
}

bool H264D_CavlcChromaDc(H264SliceContext& context, uint32_t /*plane*/, int16_t* levels)
{
    return H264D_CavlcResidualBlock<kChromaDcCoeffs>(context, kTokenClassChromaDc, kChromaDcScan.data(), levels)
               .totalCoeff != 0;
}

bool H264D_CavlcChromaAc(H264SliceContext& context, uint32_t plane, uint32_t block, const CScanStep* scan)
{
    return ReadCountedBlock<kAcCoeffs>(context, ChromaSlots(context, plane, block), scan).totalCoeff != 0;
}

constexpr H264BlockDecoders kCavlcBlocks = {H264D_CavlcLuma4x4,  H264D_CavlcLuma8x8,  H264D_CavlcLumaDc16,
                                            H264D_CavlcLumaAc16, H264D_CavlcChromaDc, H264D_CavlcChromaAc};

/// The residual ends a macroblock, so this also catches a header that ran out of data.
bool IsDamaged(const H264SliceContext& context)
{
    return context.bResidualDamaged || H264D_BitsOverrun(context.stSlice.stBits);
}

} // namespace

[[gnu::flatten]] bool H264D_CavlcResidual(H264SliceContext& context)
{
    DecodeResidual<kCavlcBlocks>(context);
    return IsDamaged(context);
}

[[gnu::flatten]] bool H264D_CavlcResidualI16x16(H264SliceContext& context)
{
    DecodeResidualI16x16<kCavlcBlocks>(context);
    return IsDamaged(context);
}

} // namespace zt
