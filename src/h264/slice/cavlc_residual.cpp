// residual_block_cavlc() of H.264 clauses 7.3.5.3.2 and 9.2.
#include <utility>

#include "h264/slice/cavlc_tables.h"
#include "h264/slice/residual.h"

namespace zt
{
namespace
{

constexpr uint32_t kChromaDcCoeffs = 4;
constexpr uint32_t kAcCoeffs = 15;
constexpr uint32_t kBlockCoeffs = 16;

/// A level_prefix below this is followed by suffixLength bits.
constexpr uint32_t kPlainPrefixes = 14;
constexpr uint32_t kMaxSuffixLength = 6;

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

/// Holds the reader's next bits in a register while a block is read, so that a code does not have to wait for a load
/// whose address depends on the code before it. The reader catches up when the window goes out of scope.
class CBitWindow
{
public:
    explicit CBitWindow(H264BitReader& reader) : m_reader(reader), m_bits(H264D_PeekBits<uint64_t>(reader)) {}
    CBitWindow(const CBitWindow&) = delete;
    CBitWindow& operator=(const CBitWindow&) = delete;
    ~CBitWindow() { H264D_SkipBits(m_used, m_reader); }

    /// Makes sure that the next `count` bits are in the window.
    void Need(uint32_t count)
    {
        if (m_used > kPeekBits<uint64_t> - count) [[unlikely]]
        {
            H264D_SkipBits(std::exchange(m_used, 0), m_reader);
            m_bits = H264D_PeekBits<uint64_t>(m_reader);
        }
    }

    /// `count` is 1 to 32.
    uint32_t Peek(uint32_t count) const { return HighWord(m_bits) >> (32 - count); }

    /// `count` is less than 32.
    void Skip(uint32_t count)
    {
        m_bits <<= count % 32;
        m_used += count;
    }

    uint32_t Take(CodeValue code)
    {
        Skip(code.u8Length);
        return code.u8Value;
    }

private:
    H264BitReader& m_reader;
    uint64_t m_bits;
    uint32_t m_used = 0;
};

/// levelCode for a level_prefix of 14 or more, where the suffix has sizes of its own (clause 9.2.2.1).
uint32_t ReadEscapedLevelCode(CBitWindow& window, uint32_t suffixLength)
{
    constexpr uint32_t kEscapePrefix = 15;
    constexpr uint32_t kEscapeSuffixSize = 12;

    window.Need(32);
    const uint32_t prefix = H264D_CountLeadingZeros(window.Peek(32));
    window.Skip(kPlainPrefixes); // in two steps, as there may be 32 zeros
    window.Skip(prefix - kPlainPrefixes + 1);

    uint32_t first = prefix << suffixLength;
    uint32_t suffixSize = suffixLength == 0 ? 4 : suffixLength;
    if (prefix >= kEscapePrefix)
    {
        // Each longer prefix has one more suffix bit, and its range follows that of the last without a gap.
        suffixSize = kEscapeSuffixSize + prefix - kEscapePrefix;
        first = (kEscapePrefix << std::max(suffixLength, 1U)) + (1U << suffixSize) - (1U << kEscapeSuffixSize);
    }
    window.Need(32);
    const uint32_t suffix = window.Peek(suffixSize);
    window.Skip(suffixSize);
    return first + suffix;
}

uint32_t ReadLevelCode(CBitWindow& window, uint32_t suffixLength)
{
    window.Need(kPlainPrefixes + kMaxSuffixLength);
    if (window.Peek(kPlainPrefixes) == 0) [[unlikely]]
        return ReadEscapedLevelCode(window, suffixLength);

    const uint32_t prefix = H264D_CountLeadingZeros(window.Peek(32));
    const uint32_t length = prefix + 1 + suffixLength;
    // Read as a number, the code is the suffix with the prefix's 1 on top.
    const uint32_t code = ((prefix - 1) << suffixLength) + window.Peek(length);
    window.Skip(length);
    return code;
}

/// The levels of a block, from the highest frequency down.
void ReadLevels(CBitWindow& window, uint32_t total, uint32_t trailingOnes, std::array<int32_t, kBlockCoeffs>& levels)
{
    constexpr uint32_t kMaxTrailingOnes = 3;

    // Those that are no trailing ones are overwritten; that is cheaper than a loop of unpredictable length.
    for (uint32_t i = 0; i < kMaxTrailingOnes; ++i)
        levels[i] = int32_t(window.Peek(32) << i) >> 31 | 1;
    window.Skip(trailingOnes);

    // After fewer than three trailing ones the next level cannot be another.
    uint32_t bias = trailingOnes < kMaxTrailingOnes ? 2 : 0;
    uint32_t suffixLength = total > 10 && trailingOnes < kMaxTrailingOnes ? 1 : 0;
    for (uint32_t i = trailingOnes; i < total; ++i)
    {
        const uint32_t code = ReadLevelCode(window, suffixLength) + bias;
        const uint32_t magnitude = code / 2 + 1;
        const uint32_t negative = 0 - (code & 1);
        levels[i] = int16_t((magnitude ^ negative) - negative);

        bias = 0;
        suffixLength = std::max(suffixLength, 1U);
        suffixLength += uint32_t(2 * magnitude > 3U << suffixLength) & uint32_t(suffixLength < kMaxSuffixLength);
    }
}

template <uint32_t MaxCoeffs>
uint32_t ReadTotalZeros(CBitWindow& window, uint32_t total)
{
    if (total >= MaxCoeffs)
        return 0;
    if constexpr (MaxCoeffs == kChromaDcCoeffs)
        return window.Take(g_astChromaDcTotalZeros[total][window.Peek(3)]);
    else
        return window.Take(g_astTotalZeros[total][window.Peek(kTotalZerosBits)]);
}

uint32_t ReadRunBefore(CBitWindow& window, uint32_t zerosLeft)
{
    constexpr uint32_t kLongestCode = 11;
    const CodeValue run = g_astRunBefore[zerosLeft][window.Peek(3)];
    if (run.u8Value != kLongRun) [[likely]]
        return window.Take(run);

    // 0001 is a run of 7, and every further zero adds one.
    const uint32_t length = std::min(H264D_CountLeadingZeros(window.Peek(32)) + 1, kLongestCode);
    window.Skip(length);
    return length + 3;
}

/// Everything that follows the coeff_token of a block with coefficients.
/// @return the level at scan position 0
template <uint32_t MaxCoeffs>
[[gnu::noinline, gnu::flatten]] int32_t ReadCoefficients(H264SliceContext& context, const CoeffToken& token,
                                                         const CScanStep* scan, int16_t* block)
{
    constexpr uint32_t kFirst = MaxCoeffs == kAcCoeffs ? 1 : 0;
    constexpr uint32_t kScanLength = kFirst + MaxCoeffs;
    constexpr uint32_t kLongestZerosAndRuns = 40;
    const uint32_t total = token.u8TotalCoeff;
    if (MaxCoeffs == kAcCoeffs && total > MaxCoeffs) [[unlikely]]
        context.bResidualDamaged = true;

    CBitWindow window(context.stSlice.stBits);
    std::array<int32_t, kBlockCoeffs> levels;
    ReadLevels(window, total, token.u8TrailingOnes, levels);

    window.Need(kLongestZerosAndRuns);
    uint32_t zerosLeft = ReadTotalZeros<MaxCoeffs>(window, total);

    // A coefficient's scan position is the number of coefficients and zeros before it. Only damage leaves the block.
    for (uint32_t before = total - 1;; --before)
    {
        scan[(kFirst + before + zerosLeft) % kScanLength].Place(levels[total - 1 - before], block);
        if (before == 0)
            return zerosLeft == 0 ? levels[total - 1] : 0;

        const uint32_t run = ReadRunBefore(window, zerosLeft);
        if (run > zerosLeft) [[unlikely]]
            context.bResidualDamaged = true;
        else
            zerosLeft -= run;
    }
}

const CoeffToken& ReadToken(H264SliceContext& context, TokenClass tokenClass)
{
    const CoeffTokenTable& table = g_astCoeffTokens[tokenClass];
    H264BitReader& reader = context.stSlice.stBits;
    const CoeffToken* token = &table.astShort[H264D_PeekBits<uint32_t>(reader) >> (32 - kShortTokenBits)];
    if (token->u8Length == 0) [[unlikely]]
    {
        const uint32_t bits = H264D_PeekBits32(reader);
        const uint32_t zeros = H264D_CountLeadingZeros(bits) % kLongTokenRows;
        token = &table.astLong[zeros][bits << (zeros + 1) >> (32 - kLongTokenTailBits)];
        context.bResidualDamaged |= token->bInvalid;
    }
    H264D_SkipBits(token->u8Length, reader);
    return *token;
}

struct BlockResult
{
    uint32_t totalCoeff;
    int32_t dcLevel;
};

template <uint32_t MaxCoeffs>
BlockResult H264D_CavlcResidualBlock(H264SliceContext& context, TokenClass tokenClass, const CScanStep* scan,
                                     int16_t* block)
{
    const CoeffToken& token = ReadToken(context, tokenClass);
    if (token.u8TotalCoeff == 0)
        return {};
    return {token.u8TotalCoeff, ReadCoefficients<MaxCoeffs>(context, token, scan, block)};
}

TokenClass PredictTokenClass(EdgeSlots slots)
{
    return kTokenClassBySum[slots.left + slots.top];
}

/// A block that takes its nC from the edges and leaves its TotalCoeff in them.
template <uint32_t MaxCoeffs>
BlockResult ReadCountedBlock(H264SliceContext& context, EdgeSlots slots, const CScanStep* scan)
{
    const BlockResult result =
        H264D_CavlcResidualBlock<MaxCoeffs>(context, PredictTokenClass(slots), scan, context.stRecon.stMb.as16Coeff);
    slots.Set(result.totalCoeff);
    return result;
}

bool H264D_CavlcLuma4x4(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan)
{
    const BlockResult result = ReadCountedBlock<kBlockCoeffs>(context, LumaSlots(context, quadrant, block), scan);
    if (result.totalCoeff == 0)
        return false;
    // Unlike its CABAC twin this decoder shows the watermark its DC level; the recorders' digests depend on that.
    if (H264MbInfo* const info = CurrentMbInfo(context))
        info->as16Dc[4 * quadrant + block] = int16_t(result.dcLevel);
    return true;
}

bool H264D_CavlcLuma8x8(H264SliceContext& context, uint32_t quadrant, const CScanStep* scan)
{
    uint32_t totalCoeff = 0;
    for (uint32_t i = 0; i < 4; ++i, scan += kBlockCoeffs)
        totalCoeff += ReadCountedBlock<kBlockCoeffs>(context, LumaSlots(context, quadrant, i), scan).totalCoeff;
    return totalCoeff != 0;
}

bool H264D_CavlcLumaDc16(H264SliceContext& context, int16_t* levels)
{
    const TokenClass tokenClass = PredictTokenClass(LumaSlots(context, 0, 0));
    return H264D_CavlcResidualBlock<kBlockCoeffs>(context, tokenClass, context.scaling.LumaDcScan(), levels)
               .totalCoeff != 0;
}

bool H264D_CavlcLumaAc16(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan)
{
    return ReadCountedBlock<kAcCoeffs>(context, LumaSlots(context, quadrant, block), scan).totalCoeff != 0;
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

constexpr H264BlockDecoders kCavlcBlocks = {
    .pfnLuma4x4 = H264D_CavlcLuma4x4,
    .pfnLuma8x8 = H264D_CavlcLuma8x8,
    .pfnLumaDc16 = H264D_CavlcLumaDc16,
    .pfnLumaAc16 = H264D_CavlcLumaAc16,
    .pfnChromaDc = H264D_CavlcChromaDc,
    .pfnChromaAc = H264D_CavlcChromaAc,
};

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
