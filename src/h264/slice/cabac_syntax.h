// The CABAC syntax elements of the macroblock layer (H.264 clauses 9.3.2 and 9.3.3.1).
//
// An element whose contexts depend on the neighbours reads them from the two edges and leaves its own value there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "h264/slice/mb_layer.h"

namespace zt
{

/// ctxIdxOffset of Table 9-34.
enum CabacElement : uint32_t
{
    // Each value is an element's first context; the readers add an increment taken from the
    // neighbours or from earlier bins. kCtxRefIdx takes 0 to 5 and so ends at 59, right below
    // kCtxMbQpDelta.
    kCtxMbTypeI = 3,
    kCtxMbSkipFlag = 11,
    kCtxMbTypeP = 14,
    kCtxMbTypeIntraInP = 17,
    kCtxSubMbType = 21,
    kCtxMvdX = 40,
    kCtxMvdY = 47,
    kCtxRefIdx = 54,
    kCtxMbQpDelta = 60,
    kCtxChromaPredMode = 64,
    kCtxPrevIntraPredFlag = 68,
    kCtxRemIntraPredMode = 69,
    kCtxCbpLuma = 73,
    kCtxCbpChroma = 77,
    kCtxCbpChromaAc = 81,
    kCtxTransform8x8Flag = 399,
};

/// The engine and the edges of the current macroblock, for as long as one part of its syntax is read.
struct CabacSyntax
{
    // The top edge is bound once through pstTop, which must already point at the current
    // macroblock's edge.
    explicit CabacSyntax(H264SliceContext& context)
        : engine(context.stCabac), left(context.stLeft), top(*context.pstTop)
    {
    }

    CCabacEngine engine;
    H264MbEdge& left;
    H264MbEdge& top;
};

/// A partition, in 4x4 blocks.
struct BlockArea
{
    // The lower half of a 16x8 split is {0, 2, 4, 2}: x and y pick the entries in the top and left
    // edges, width and height tell how many to fill.
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
};

// The context is 11 plus the number of neighbours that were not skipped. Nothing is stored here;
// H264D_CabacMbType sets both flags once a P macroblock proves to be coded.
inline bool H264D_CabacMbSkipFlag(CabacSyntax& syntax)
{
    return syntax.engine.Decision(kCtxMbSkipFlag + syntax.left.u8NotSkipped + syntax.top.u8NotSkipped) != 0;
}

/// The contexts of an intra mb_type after its first bin (Table 9-39).
struct IntraTypeContexts
{
    // P slices have fewer contexts for this: there chroma and chromaAc share 19, and both mode
    // bins share 20.
    uint32_t luma;
    uint32_t chroma;
    uint32_t chromaAc;
    uint32_t modeHigh;
    uint32_t modeLow;
};

/// An intra type that is known not to be I_NxN.
inline int32_t ReadIntraTypeSuffix(CCabacEngine& engine, const IntraTypeContexts& contexts)
{
    if (engine.Terminate())
        return kMbIPcm;
    // Luma adds 12, chroma 4 or 8 and the prediction mode 0 to 3. Bins 1, 1, 0, 1, 0 give 12 + 4 +
    // 2 = 18.
    uint32_t index = 12 * engine.Decision(contexts.luma);
    if (engine.Decision(contexts.chroma) != 0)
        index += 4 + 4 * engine.Decision(contexts.chromaAc);
    index += 2 * engine.Decision(contexts.modeHigh);
    index += engine.Decision(contexts.modeLow);
    return kMbI16x16First + int32_t(index);
}

/// @return an H264MbType
inline int32_t H264D_CabacMbType(CabacSyntax& syntax, H264SliceType sliceType)
{
    CCabacEngine& engine = syntax.engine;
    if (sliceType == kSliceI)
    {
        const uint32_t notINxN = engine.Decision(kCtxMbTypeI + syntax.left.u8NotINxN + syntax.top.u8NotINxN);
        // P slices leave these flags alone, as their I_NxN bin has the fixed context 17.
        syntax.left.u8NotINxN = syntax.top.u8NotINxN = uint8_t(notINxN);
        return notINxN != 0 ? ReadIntraTypeSuffix(engine, {6, 7, 8, 9, 10}) : kMbINxN;
    }

    syntax.left.u8NotSkipped = syntax.top.u8NotSkipped = 1;
    if (engine.Decision(kCtxMbTypeP) != 0)
        return engine.Decision(kCtxMbTypeIntraInP) != 0 ? ReadIntraTypeSuffix(engine, {18, 19, 19, 20, 20}) : kMbINxN;
    // After the first 0, bins 00 mean 16x16, 01 8x8, 10 8x16 and 11 16x8. The middle bin selects
    // context 16 or 17 for the last one.
    if (engine.Decision(kCtxMbTypeP + 1) == 0)
        return engine.Decision(kCtxMbTypeP + 2) == 0 ? kMbP16x16 : kMbP8x8;
    return engine.Decision(kCtxMbTypeP + 3) == 0 ? kMbP8x16 : kMbP16x8;
}

// The bins are 1 for 8x8, 00 for 8x4, 011 for 4x8 and 010 for 4x4.
inline H264SubMbType H264D_CabacSubMbType(CCabacEngine& engine)
{
    if (engine.Decision(kCtxSubMbType) != 0)
        return kSubMb8x8;
    if (engine.Decision(kCtxSubMbType + 1) == 0)
        return kSubMb8x4;
    return engine.Decision(kCtxSubMbType + 2) != 0 ? kSubMb4x8 : kSubMb4x4;
}

inline int8_t H264D_CabacRefIdx(CabacSyntax& syntax, BlockArea area)
{
    // The flags are kept per 8x8 block, hence the halved coordinates.
    uint8_t* const left = &syntax.left.au8RefIdxAboveZero[area.y / 2];
    uint8_t* const top = &syntax.top.au8RefIdxAboveZero[area.x / 2];

    uint32_t refIdx = 0;
    // This increment, 0 to 3, serves the first bin only; the second takes 4 and later ones 5. Bins
    // 1, 1, 0 give index 2. Reaching kMaxRefIdx ends the loop, so damaged data cannot keep it
    // running.
    uint32_t increment = *left + 2U * *top;
    while (syntax.engine.Decision(kCtxRefIdx + increment) != 0 && ++refIdx < kMaxRefIdx)
        increment = refIdx == 1 ? 4 : 5;

    // Filling both edges at once lets the next partition of this same macroblock find its
    // neighbour there too.
    std::fill_n(left, area.height / 2, uint8_t{refIdx != 0});
    std::fill_n(top, area.width / 2, uint8_t{refIdx != 0});
    return int8_t(refIdx);
}

/// @param neighbourSum  the magnitudes of this component in the partitions A and B
inline int32_t ReadMvdComponent(CCabacEngine& engine, uint32_t firstContext, uint32_t neighbourSum)
{
    constexpr uint32_t kEscape = 9;
    constexpr uint32_t kEscapeOrder = 3;
    // A sum up to 2 selects increment 0, 3 to 32 selects 1, and anything above selects 2.
    if (engine.Decision(firstContext + uint32_t{neighbourSum > 2} + uint32_t{neighbourSum > 32}) == 0)
        return 0;

    uint32_t magnitude = 1;
    while (engine.Decision(firstContext + std::min(magnitude + 2, 6U)) != 0)
    {
        // Magnitudes 1 to 8 are plain unary. The ninth 1 bin switches to the bypass suffix, which
        // adds to 9 and has no upper limit in this loop.
        if (++magnitude == kEscape)
        {
            magnitude += engine.BypassExpGolomb(kEscapeOrder);
            break;
        }
    }
    return engine.BypassSign(magnitude);
}

inline H264Mv H264D_CabacMvd(CabacSyntax& syntax, BlockArea area)
{
    constexpr int32_t kCap = 33; // any greater magnitude selects the same context, and two of these fit a byte
    uint16_t* const left = &syntax.left.au16AbsMvd[area.y];
    uint16_t* const top = &syntax.top.au16AbsMvd[area.x];

    // The low byte holds x and the high byte y, so one addition sums both; with the cap the low
    // byte reaches 66 at most and never carries into y.
    const uint32_t sums = *left + *top;
    const int32_t x = ReadMvdComponent(syntax.engine, kCtxMvdX, sums & 0xFF);
    const int32_t y = ReadMvdComponent(syntax.engine, kCtxMvdY, sums >> 8);

    // For x = -5 and y = 40 this stores 5 | 33 << 8.
    const auto magnitudes = uint16_t(std::min(std::abs(x), kCap) | std::min(std::abs(y), kCap) << 8);
    std::fill_n(left, area.height, magnitudes);
    std::fill_n(top, area.width, magnitudes);
    return {int16_t(x), int16_t(y)};
}

/// Leaves a pattern in the edges.
inline void SetCbp(H264MbEdge& left, H264MbEdge& top, uint32_t cbp)
{
    // The left edge keeps the right column, quadrants 1 and 3, and the top edge the bottom row, 2
    // and 3, because those border the next macroblocks. Pattern 0111 leaves {0, 1} in both.
    const auto uncoded = [cbp](uint32_t quadrant) { return uint8_t(~cbp >> quadrant & 1); };
    left.au8LumaUncoded = {uncoded(1), uncoded(3)};
    top.au8LumaUncoded = {uncoded(2), uncoded(3)};
    left.u8ChromaPattern = top.u8ChromaPattern = uint8_t(cbp >> kCbpChromaShift);
}

inline uint32_t H264D_CabacCbp(CabacSyntax& syntax)
{
    CCabacEngine& engine = syntax.engine;
    const H264MbEdge& left = syntax.left;
    const H264MbEdge& top = syntax.top;

    // An uncoded block to the left adds 1 to the context and one above adds 2. Quadrant 0 finds
    // both in the edges, 1 and 2 find one there and one among the bits just read, and 3 finds both
    // among those bits.
    const uint32_t bit0 = engine.Decision(kCtxCbpLuma + left.au8LumaUncoded[0] + 2U * top.au8LumaUncoded[0]);
    const uint32_t bit1 = engine.Decision(kCtxCbpLuma + (1 - bit0) + 2U * top.au8LumaUncoded[1]);
    const uint32_t bit2 = engine.Decision(kCtxCbpLuma + left.au8LumaUncoded[1] + 2 * (1 - bit0));
    const uint32_t bit3 = engine.Decision(kCtxCbpLuma + (1 - bit2) + 2 * (1 - bit1));
    uint32_t cbp = bit0 | bit1 << 1 | bit2 << 2 | bit3 << 3;

    if (engine.Decision(kCtxCbpChroma + uint32_t{left.u8ChromaPattern != 0} + 2 * uint32_t{top.u8ChromaPattern != 0}) !=
        0)
    {
        // Only a neighbour with pattern 2, which has AC coefficients, counts here: 1 for the left
        // and 2 for the top.
        const uint32_t hasAc =
            engine.Decision(kCtxCbpChromaAc + left.u8ChromaPattern / 2U + (top.u8ChromaPattern & 2U));
        cbp |= (1 + hasAc) << kCbpChromaShift;
    }
    // This has to come last, as the chroma bins above still need the neighbours' old patterns.
    SetCbp(syntax.left, syntax.top, cbp);
    return cbp;
}

/// @param present  false where the syntax leaves the flag out, which makes it 0
inline uint32_t H264D_CabacTransform8x8Flag(CabacSyntax& syntax, bool present)
{
    const uint32_t flag =
        present ? syntax.engine.Decision(kCtxTransform8x8Flag + syntax.left.u8Transform8x8 + syntax.top.u8Transform8x8)
                : 0;
    // An absent flag is stored as 0 too, or the next macroblocks would pick their context from an
    // older one.
    syntax.left.u8Transform8x8 = syntax.top.u8Transform8x8 = uint8_t(flag);
    return flag;
}

inline int32_t H264D_CabacMbQpDelta(CCabacEngine& engine, int32_t previousDelta)
{
    // Bounds the loop on damaged data; 101 ones map to a delta of 51.
    constexpr int32_t kMaxOnes = 101;
    int32_t ones = 0;
    uint32_t increment = previousDelta != 0 ? 1 : 0;
    while (engine.Decision(kCtxMbQpDelta + increment) != 0 && ones < kMaxOnes)
        increment = ++ones == 1 ? 2 : 3;
    // Odd counts are positive and even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2.
    return ones % 2 != 0 ? (ones + 1) / 2 : -ones / 2;
}

/// rem_intra4x4_pred_mode or rem_intra8x8_pred_mode.
inline uint32_t H264D_CabacIntraPredMode(CCabacEngine& engine)
{
    // The lowest bit comes first and all three share one context, so bins 1, 1, 0 give 3.
    uint32_t mode = 0;
    for (uint32_t bit = 0; bit < 3; ++bit)
        mode |= engine.Decision(kCtxRemIntraPredMode) << bit;
    return mode;
}

inline uint32_t H264D_CabacIntraChromaPredMode(CabacSyntax& syntax)
{
    constexpr uint32_t kLaterBins = kCtxChromaPredMode + 3;
    const uint32_t notDc =
        syntax.engine.Decision(kCtxChromaPredMode + syntax.left.u8ChromaModeNotDc + syntax.top.u8ChromaModeNotDc);
    syntax.left.u8ChromaModeNotDc = syntax.top.u8ChromaModeNotDc = uint8_t(notDc);
    if (notDc == 0)
        return 0;
    // The code is unary and stops at three bins: 0, 10, 110 and 111 are modes 0 to 3.
    return syntax.engine.Decision(kLaterBins) == 0 ? 1 : 2 + syntax.engine.Decision(kLaterBins);
}

} // namespace zt
