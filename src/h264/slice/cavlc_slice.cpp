// The macroblock loops and the macroblock syntax of CAVLC slices (H.264 clauses 7.3.4 and 7.3.5).
//
// A parser that meets a value out of range reads on with the value masked and reports the damage at its end.
#include "h264/slice/residual.h"

namespace zt
{
namespace
{

// Table 9-4 (a): coded_block_pattern by codeNum.
using CbpTable = std::array<uint8_t, 48>;

// Intra and inter macroblocks need separate tables, as the same codeNum means different patterns:
// 0 is 47 here and 0 in kInterCbp.
constexpr CbpTable kIntraCbp = {47, 31, 15, 0,  23, 27, 29, 30, 7,  11, 13, 14, 39, 43, 45, 46,
                                16, 3,  5,  10, 12, 19, 21, 26, 28, 35, 37, 42, 44, 1,  2,  4,
                                8,  17, 18, 20, 24, 6,  9,  22, 25, 32, 33, 34, 36, 40, 38, 41};
constexpr CbpTable kInterCbp = {0,  16, 1,  2,  4,  8,  32, 3,  5,  10, 12, 15, 47, 7,  11, 13,
                                14, 6,  9,  31, 35, 37, 42, 44, 33, 34, 36, 40, 39, 43, 45, 46,
                                17, 18, 20, 24, 19, 21, 26, 28, 23, 27, 29, 30, 22, 25, 38, 41};

/// A ue(v) that must be 0 to 3.
bool ReadOneOfFour(H264BitReader& bits, uint32_t& value)
{
    const uint32_t code = H264D_ReadUe(bits);
    // Masking keeps the value usable as a table index even when damaged: code 6 stores 2 and
    // returns true.
    value = code % 4;
    return code >= 4;
}

bool ReadCbp(H264SliceContext& context, const CbpTable& table)
{
    const uint32_t code = H264D_ReadUe(context.stSlice.stBits);
    const bool damaged = code >= table.size();
    // A damaged pattern becomes 0, so the callers then read no QP delta for it.
    context.stRecon.stMb.u32Cbp = damaged ? 0 : table[code];
    return damaged;
}

void ReadQpDelta(H264SliceContext& context)
{
    ApplyQpDelta(context, H264D_ReadSe(context.stSlice.stBits));
}

/// te(v), clause 9.1.
uint32_t ReadRefIdx(H264SliceParams& slice)
{
    // With a single reference picture the stream holds no index at all. With two it is one
    // inverted bit, so a 1 means index 0.
    if (slice.u32RefCountL0 == 1)
        return 0;
    return slice.u32RefCountL0 == 2 ? 1 - H264D_ReadBits(1, slice.stBits) : H264D_ReadUe(slice.stBits);
}

/// An index beyond the list is let through here: the drivers take the list's first picture for it.
void ReadRefIndices(H264SliceContext& context, uint32_t partitions)
{
    // The syntax puts all indices ahead of the vector differences, so they are read in a loop of
    // their own. The mask holds each at kMaxRefIdx or less.
    for (uint32_t i = 0; i < partitions; ++i)
        context.stInter.as8RefIdx[i] = int8_t(ReadRefIdx(context.stSlice) & kMaxRefIdx);
}

H264Mv ReadMvd(H264BitReader& bits)
{
    const auto x = int16_t(H264D_ReadSe(bits));
    const auto y = int16_t(H264D_ReadSe(bits));
    return {x, y};
}

/// What follows the motion of an inter macroblock.
bool ReadInterTail(H264SliceContext& context, bool allows8x8)
{
    // The pattern comes first because it decides whether the transform flag and the QP delta
    // follow, in that order. With a pattern of 0 neither is read and u32Transform8x8 stays as it
    // was.
    const bool damaged = ReadCbp(context, kInterCbp);
    const uint32_t cbp = context.stRecon.stMb.u32Cbp;
    if (cbp != 0)
    {
        if (allows8x8 && HasTransformSizeFlag(context, cbp))
            context.stRecon.pCurNbr->u32Transform8x8 = H264D_ReadBits(1, context.stSlice.stBits);
        ReadQpDelta(context);
    }
    return damaged;
}

bool H264D_CavlcMbPred16x16(H264SliceContext& context)
{
    // The unmasked index is kept for the range check at the end, which the masked one could pass
    // by mistake.
    const uint32_t refIdx = ReadRefIdx(context.stSlice);
    context.stInter.as8RefIdx[0] = int8_t(refIdx & kMaxRefIdx);
    context.stInter.astMvd[0] = ReadMvd(context.stSlice.stBits);
    // ReadInterTail has to be the left operand: behind a true range check it would be skipped and
    // its bits left unread.
    return ReadInterTail(context, true) || refIdx >= context.stSlice.u32RefCountL0;
}

bool H264D_CavlcMbPred16x8_8x16(H264SliceContext& context)
{
    ReadRefIndices(context, 2);
    context.stInter.astMvd[0] = ReadMvd(context.stSlice.stBits);
    context.stInter.astMvd[1] = ReadMvd(context.stSlice.stBits);
    return ReadInterTail(context, true);
}

bool H264D_CavlcSubMbPred(H264SliceContext& context)
{
    // Indexed by sub-macroblock type: 8x8 has one vector, 8x4 and 4x8 two, 4x4 four. The mask in
    // ReadOneOfFour keeps the index in range.
    static constexpr uint8_t kNumSubMbPart[] = {1, 2, 2, 4};
    H264BitReader& bits = context.stSlice.stBits;
    auto& subTypes = context.stRecon.stMb.au32SubMbType;

    bool damaged = false;
    for (uint32_t& subType : subTypes)
        damaged |= ReadOneOfFour(bits, subType);

    // This type has no indices in the stream; all four quadrants use picture 0.
    if (context.stRecon.pCurMotion->s32MbType == kMbP8x8Ref0)
        std::ranges::fill(context.stInter.as8RefIdx, int8_t{0});
    else
        ReadRefIndices(context, kMbQuadrants);

    // Each quadrant owns four entries whatever its split. With two parts, quadrant 2 fills entries
    // 8 and 9 and leaves 10 and 11 untouched.
    for (uint32_t quadrant = 0; quadrant < kMbQuadrants; ++quadrant)
    {
        for (uint32_t i = 0; i < kNumSubMbPart[subTypes[quadrant]]; ++i)
            context.stInter.astMvd[4 * quadrant + i] = ReadMvd(bits);
    }
    // The tail goes first here as well, so that earlier damage does not stop it from being read.
    return ReadInterTail(context, HasOnly8x8SubMbs(context.stRecon.stMb)) || damaged;
}

bool H264D_CavlcIntraNxNHeader(H264SliceContext& context)
{
    H264BitReader& bits = context.stSlice.stBits;
    H264MbReconBuffer& mb = context.stRecon.stMb;

    // The flag is in the stream only if the mode is enabled; otherwise no bit may be consumed.
    const bool transform8x8 = context.stSlice.bTransform8x8Mode && H264D_ReadFlag(bits);
    context.stRecon.pCurNbr->u32Transform8x8 = transform8x8 ? 1 : 0;
    for (int block = 0; block < (transform8x8 ? kMbQuadrants : kMbBlocks); ++block)
    {
        // A set flag stands alone; a clear one is followed by three bits.
        const uint32_t code = H264D_PeekBits<uint32_t>(bits) >> 28;
        const uint32_t flag = code >> 3;
        mb.au32PrevIntraPredFlag[block] = flag;
        // After a set flag these three bits belong to the next element, so the value has meaning
        // only where the flag is 0.
        mb.au32RemIntraPredMode[block] = code & 7;
        // Skips one bit for a set flag and four for a clear one.
        H264D_SkipBits(4 - 3 * flag, bits);
    }

    bool damaged = ReadOneOfFour(bits, mb.u32IntraChromaPredMode);
    damaged |= ReadCbp(context, kIntraCbp);
    if (mb.u32Cbp != 0)
        ReadQpDelta(context);
    return damaged;
}

bool H264D_CavlcIntra16x16Header(H264SliceContext& context)
{
    // An Intra 16x16 type carries its coded block pattern and prediction mode itself, so no
    // pattern is read below, and the QP delta is present even if that pattern is 0.
    ExpandIntra16x16Type(context.stRecon);
    const bool damaged = ReadOneOfFour(context.stSlice.stBits, context.stRecon.stMb.u32IntraChromaPredMode);
    ReadQpDelta(context);
    // An I slice's types beyond the last come here as well.
    return damaged || context.stRecon.pCurMotion->s32MbType > kMbI16x16Last;
}

uint32_t DecodeIPcm(H264SliceContext& context)
{
    constexpr uint8_t kTotalCoeff = 16;
    // PCM macroblocks have no coefficient counts, but neighbours predict their token tables from
    // these slots, and the standard has them see 16.
    SetAllSlots(context, kTotalCoeff);
    return H264D_DecodePcmSamples(context);
}

constexpr H264MbParsers kCavlcParsers = {
    .pfnPred16x16 = H264D_CavlcMbPred16x16,
    .pfnPred16x8 = H264D_CavlcMbPred16x8_8x16,
    .pfnPred8x16 = H264D_CavlcMbPred16x8_8x16,
    .pfnSubMbPred = H264D_CavlcSubMbPred,
    .pfnIntraNxNHeader = H264D_CavlcIntraNxNHeader,
    .pfnIntra16x16Header = H264D_CavlcIntra16x16Header,
    .pfnResidual = H264D_CavlcResidual,
    .pfnResidualI16x16 = H264D_CavlcResidualI16x16,
    .pfnIPcm = DecodeIPcm,
};

uint32_t H264D_DecodePMbCavlc(H264SliceContext& context)
{
    const uint32_t code = H264D_ReadUe(context.stSlice.stBits);
    // P and intra types are numbered in one run from kMbP16x16 to kMbIPcm, so the code is an
    // offset into it. A larger one names no syntax to read on with and ends the slice.
    if (code > kMbIPcm - kMbP16x16)
        return kSliceBadMbType;
    return DecodeMbLayer<kCavlcParsers>(context, kMbP16x16 + int32_t(code));
}

uint32_t DecodeIMb(H264SliceContext& context)
{
    constexpr uint32_t kLargestCode = INT32_MAX - kMbINxN; // larger ones would wrap into the P types
    // With the limit the sum below is INT32_MAX at most. Types past the last valid one are
    // reported by H264D_CavlcIntra16x16Header.
    const uint32_t code = std::min(H264D_ReadUe(context.stSlice.stBits), kLargestCode);
    return DecodeMbLayer<kCavlcParsers>(context, kMbINxN + int32_t(code));
}

/// Ends a coded macroblock.
/// @return whether another follows in the slice
bool StepToNextMb(H264SliceContext& context)
{
    // H264D_FinishMb stands first because it must run for the slice's last macroblock too; if it
    // returns true, the stream is not asked for more data.
    return !H264D_FinishMb(context) && H264D_MoreRbspData(context.stSlice.stBits);
}

uint32_t H264D_DecodePSliceCavlc(H264SliceContext& context)
{
    H264SliceParams& slice = context.stSlice;
    do
    {
        const uint32_t skipRun = H264D_ReadUe(slice.stBits);
        // Counts the current macroblock: at address 97 with an end of 99, two are left.
        const uint32_t mbsLeft = slice.u32EndMb - context.stRecon.stMb.u32MbAddr;
        // Tested before the run is used, since a number read past the end of the data means
        // nothing.
        if (H264D_BitsOverrun(slice.stBits))
            return kSliceOutOfData;
        if (skipRun > mbsLeft)
            return kSliceOutsidePicture;

        for (uint32_t i = 0; i < skipRun; ++i)
        {
            // A skipped macroblock has no coefficients, and its neighbours must find 0 in the
            // slots rather than older counts.
            SetAllSlots(context, 0);
            DecodeSkippedMb(context.stRecon);
            // The result can be ignored, as skipRun was checked against mbsLeft.
            H264D_FinishMb(context);
        }
        // A slice may end in a skip run with no coded macroblock behind it.
        if (skipRun == mbsLeft || !H264D_MoreRbspData(slice.stBits))
            break;

        if (const uint32_t fault = H264D_DecodePMbCavlc(context))
            return fault;
    } while (StepToNextMb(context));
    return kSliceDone;
}

} // namespace

uint32_t H264D_DecodeSliceCavlc(H264SliceContext& context)
{
    if (context.stSlice.eSliceType == kSliceP)
        return H264D_DecodePSliceCavlc(context);
    // There are no skip runs outside P slices, so macroblocks follow each other directly.
    do
    {
        if (const uint32_t fault = DecodeIMb(context))
            return fault;
    } while (StepToNextMb(context));
    return kSliceDone;
}

} // namespace zt
