// The macroblock loop and the macroblock syntax of CABAC slices (H.264 clauses 7.3.4 and 7.3.5).
//
// No binarisation can give a value out of range, so the parsers never find damage. Each is flattened, which keeps
// the engine in registers from its first bin to its last.
#include "h264/slice/cabac_syntax.h"
#include "h264/slice/residual.h"

namespace zt
{
namespace
{

// What a skipped macroblock leaves to its neighbours: no coded blocks, no motion, and both luma
// entries marked as uncoded. The zeros of the other fields carry the rest.
constexpr H264MbEdge kSkippedEdge = [] {
    H264MbEdge edge{};
    edge.au8LumaUncoded = {1, 1};
    return edge;
}();

// An I_PCM macroblock counts as having all its blocks coded, although it has no residual.
// BeginIntraMb borrows the coded flags for neighbours that are missing.
constexpr H264MbEdge kPcmEdge = [] {
    H264MbEdge edge{};
    edge.au8Coded.fill(1);
    edge.u8ChromaPattern = 2;
    edge.u8NotSkipped = 1;
    edge.u8NotINxN = 1;
    return edge;
}();

void ReadQpDelta(H264SliceContext& context, CCabacEngine& engine, bool present)
{
    // The previous delta helps to choose the context of this one, so a macroblock without a delta
    // has to store zero here.
    context.s32LastMbQpDelta = present ? H264D_CabacMbQpDelta(engine, context.s32LastMbQpDelta) : 0;
    if (context.s32LastMbQpDelta != 0)
        ApplyQpDelta(context, context.s32LastMbQpDelta);
}

/// What follows the motion of an inter macroblock.
[[gnu::noinline, gnu::flatten]] void ReadInterTail(H264SliceContext& context, bool allows8x8)
{
    CabacSyntax syntax(context);
    // An inter macroblock has no chroma prediction mode, and to later macroblocks it must look
    // like one that predicts with DC.
    syntax.left.u8ChromaModeNotDc = syntax.top.u8ChromaModeNotDc = 0;
    const uint32_t cbp = H264D_CabacCbp(syntax);
    context.stRecon.stMb.u32Cbp = cbp;
    // Here the transform flag comes after the coded block pattern and depends on it. In an I_NxN
    // macroblock it comes first.
    context.stRecon.pCurNbr->u32Transform8x8 =
        H264D_CabacTransform8x8Flag(syntax, allows8x8 && HasTransformSizeFlag(context, cbp));
    ReadQpDelta(context, syntax.engine, cbp != 0);
}

/// Partition `index` of those of Width x Height blocks that tile a square of Size x Size blocks.
template <uint32_t Size, uint32_t Width, uint32_t Height>
constexpr BlockArea Tile(uint32_t index)
{
    // In units of 4x4 blocks. Tile<4, 2, 2>(3) gives x = 6 % 4 = 2 and y = 6 / 4 * 2 = 2, the
    // lower right quadrant.
    return {index * Width % Size, index * Width / Size * Height, Width, Height};
}

/// With a single reference the edges hold no index above zero anyway.
template <uint32_t Width, uint32_t Height>
void ReadRefIndices(H264SliceContext& context, CabacSyntax& syntax)
{
    // With a single reference the stream holds no index, and trying to read one would use up bins
    // that belong to the next element.
    const bool present = context.stSlice.u32RefCountL0 > 1;
    for (uint32_t i = 0; i < kMbBlocks / (Width * Height); ++i)
        context.stInter.as8RefIdx[i] = present ? H264D_CabacRefIdx(syntax, Tile<4, Width, Height>(i)) : int8_t{0};
}

template <uint32_t Width, uint32_t Height>
[[gnu::flatten]] void ReadPartitions(H264SliceContext& context)
{
    CabacSyntax syntax(context);
    // All reference indices come before the first motion vector difference in the stream, so the
    // two loops cannot be merged.
    ReadRefIndices<Width, Height>(context, syntax);
    for (uint32_t i = 0; i < kMbBlocks / (Width * Height); ++i)
        context.stInter.astMvd[i] = H264D_CabacMvd(syntax, Tile<4, Width, Height>(i));
}

template <uint32_t Width, uint32_t Height>
bool ReadMbPred(H264SliceContext& context)
{
    // The engine in ReadPartitions has to go out of scope, and so write its registers back, before
    // ReadInterTail opens another on the same state.
    ReadPartitions<Width, Height>(context);
    ReadInterTail(context, true);
    return false;
}

constexpr H264MbParseFn* H264D_CabacPred16x16 = ReadMbPred<4, 4>;
constexpr H264MbParseFn* H264D_CabacPred16x8 = ReadMbPred<4, 2>;
constexpr H264MbParseFn* H264D_CabacPred8x16 = ReadMbPred<2, 4>;

template <uint32_t Width, uint32_t Height>
[[gnu::noinline, gnu::flatten]] void ReadSubMbMvds(H264SliceContext& context, uint32_t quadrant)
{
    CabacSyntax syntax(context);
    const BlockArea origin = Tile<4, 2, 2>(quadrant);
    for (uint32_t i = 0; i < 4 / (Width * Height); ++i)
    {
        const BlockArea part = Tile<2, Width, Height>(i);
        // A quadrant owns four entries, however many parts it has. The second 8x4 part of quadrant
        // 3 lies at x = 2 + 0, y = 2 + 1 and goes to entry 13.
        context.stInter.astMvd[4 * quadrant + i] =
            H264D_CabacMvd(syntax, {origin.x + part.x, origin.y + part.y, Width, Height});
    }
}

[[gnu::flatten]] void ReadSubMbTypesAndRefs(H264SliceContext& context)
{
    CabacSyntax syntax(context);
    for (uint32_t& subType : context.stRecon.stMb.au32SubMbType)
        subType = H264D_CabacSubMbType(syntax.engine);
    ReadRefIndices<2, 2>(context, syntax);
}

bool H264D_CabacSubMbPred(H264SliceContext& context)
{
    // Indexed by the sub-macroblock type, so the order must stay 8x8, 8x4, 4x8, 4x4.
    static constexpr std::array kReadMvds = {ReadSubMbMvds<2, 2>, ReadSubMbMvds<2, 1>, ReadSubMbMvds<1, 2>,
                                             ReadSubMbMvds<1, 1>};
    const H264MbReconBuffer& mb = context.stRecon.stMb;
    ReadSubMbTypesAndRefs(context);
    for (uint32_t quadrant = 0; quadrant < kMbQuadrants; ++quadrant)
        kReadMvds[mb.au32SubMbType[quadrant]](context, quadrant);
    // A quadrant split below 8x8 rules out the 8x8 transform, and then its flag is not in the
    // stream.
    ReadInterTail(context, HasOnly8x8SubMbs(mb));
    return false;
}

/// An intra macroblock has no motion, and to it a missing block counts as coded (clause 9.3.3.1.1.9).
void BeginIntraMb(CabacSyntax& syntax)
{
    for (H264MbEdge* const edge : {&syntax.left, &syntax.top})
    {
        edge->au8RefIdxAboveZero = {};
        edge->au16AbsMvd = {};
        // The first entry speaks for the whole edge. kBlockUnavailable is even, so left as it is
        // it would count as uncoded, which is right for inter macroblocks only.
        if (edge->au8Coded[0] == kBlockUnavailable)
            edge->au8Coded = kPcmEdge.au8Coded;
    }
}

[[gnu::flatten]] bool H264D_CabacIntraNxNHeader(H264SliceContext& context)
{
    H264MbReconBuffer& mb = context.stRecon.stMb;
    CabacSyntax syntax(context);
    BeginIntraMb(syntax);

    const uint32_t transform8x8 = H264D_CabacTransform8x8Flag(syntax, context.stSlice.bTransform8x8Mode);
    context.stRecon.pCurNbr->u32Transform8x8 = transform8x8;
    for (int block = 0; block < (transform8x8 != 0 ? kMbQuadrants : kMbBlocks); ++block)
    {
        mb.au32PrevIntraPredFlag[block] = syntax.engine.Decision(kCtxPrevIntraPredFlag);
        // The remaining mode is in the stream only if the flag is 0. Otherwise the entry keeps its
        // old value, which must not be used.
        if (mb.au32PrevIntraPredFlag[block] == 0)
            mb.au32RemIntraPredMode[block] = H264D_CabacIntraPredMode(syntax.engine);
    }
    mb.u32IntraChromaPredMode = H264D_CabacIntraChromaPredMode(syntax);
    mb.u32Cbp = H264D_CabacCbp(syntax);
    ReadQpDelta(context, syntax.engine, mb.u32Cbp != 0);
    return false;
}

[[gnu::flatten]] bool ReadIntra16x16Header(H264SliceContext& context)
{
    H264MbReconBuffer& mb = context.stRecon.stMb;
    CabacSyntax syntax(context);
    BeginIntraMb(syntax);

    // The type implies the coded block pattern, so it has to be expanded before the pattern is
    // passed on to the edges in place of a parsed one.
    ExpandIntra16x16Type(context.stRecon);
    SetCbp(syntax.left, syntax.top, mb.u32Cbp);
    // This macroblock type has no such flag. The result is dropped, and the call is made for its
    // effect on the state alone.
    H264D_CabacTransform8x8Flag(syntax, false);
    mb.u32IntraChromaPredMode = H264D_CabacIntraChromaPredMode(syntax);
    // Unlike the other types, Intra_16x16 has a QP delta even when its coded block pattern is
    // zero.
    ReadQpDelta(context, syntax.engine, true);
    return false;
}

/// The samples interrupt the arithmetic code.
uint32_t DecodeIPcm(H264SliceContext& context)
{
    context.stLeft = *context.pstTop = kPcmEdge;
    context.s32LastMbQpDelta = 0;
    // The engine has fetched beyond the bits it has used, so the reader must be set to the exact
    // position before the samples are read. Afterwards the engine starts afresh behind them; the
    // contexts are kept.
    H264D_CabacSyncReader(context.stCabac, context.stSlice.stBits);
    const uint32_t result = H264D_DecodePcmSamples(context);
    H264D_CabacInitEngine(context.stCabac, context.stSlice.stBits);
    return result;
}

constexpr H264MbParsers kCabacParsers = {
    .pfnPred16x16 = H264D_CabacPred16x16,
    .pfnPred16x8 = H264D_CabacPred16x8,
    .pfnPred8x16 = H264D_CabacPred8x16,
    .pfnSubMbPred = H264D_CabacSubMbPred,
    .pfnIntraNxNHeader = H264D_CabacIntraNxNHeader,
    .pfnIntra16x16Header = ReadIntra16x16Header,
    .pfnResidual = H264D_CabacResidual,
    .pfnResidualI16x16 = H264D_CabacResidualI16x16,
    .pfnIPcm = DecodeIPcm,
};

/// mb_skip_flag and mb_type together.
template <H264SliceType SliceType>
[[gnu::flatten]] int32_t ReadMbType(H264SliceContext& context)
{
    CabacSyntax syntax(context);
    return SliceType == kSliceP && H264D_CabacMbSkipFlag(syntax) ? kMbPSkip : H264D_CabacMbType(syntax, SliceType);
}

uint32_t H264D_CabacDecodeIMb(H264SliceContext& context)
{
    return DecodeMbLayer<kCabacParsers>(context, ReadMbType<kSliceI>(context));
}

uint32_t H264D_CabacDecodePMb(H264SliceContext& context)
{
    const int32_t mbType = ReadMbType<kSliceP>(context);
    if (mbType != kMbPSkip)
        return DecodeMbLayer<kCabacParsers>(context, mbType);

    // The next macroblocks choose contexts by these edges and by the last QP delta, so a skipped
    // one has to reset them too.
    context.stLeft = kSkippedEdge;
    *context.pstTop = kSkippedEdge;
    context.s32LastMbQpDelta = 0;
    DecodeSkippedMb(context.stRecon);
    return kSliceDone;
}

bool H264D_CabacEndOfSlice(H264SliceContext& context)
{
    // The temporary engine writes its registers back at the end of this statement, before the next
    // macroblock is parsed.
    return CCabacEngine(context.stCabac).Terminate();
}

bool RanOutOfData(H264SliceContext& context)
{
    // The engine fetches ahead, so only near the end is its exact position worth working out.
    if (context.stCabac.pu8Next <= context.stCabac.pu8End) [[likely]]
        return false;
    // The last fetch may have passed the end while the bits in use still lie inside the unit, so
    // the pointer alone proves nothing.
    H264D_CabacSyncReader(context.stCabac, context.stSlice.stBits);
    return H264D_BitsOverrun(context.stSlice.stBits);
}

template <uint32_t DecodeMb(H264SliceContext&)>
uint32_t DecodeMacroblocks(H264SliceContext& context)
{
    for (;;)
    {
        // A macroblock decoder must return zero to let the loop go on, and a skipped macroblock
        // returns kSliceDone for that.
        if (const uint32_t fault = DecodeMb(context))
            return fault;
        const bool endOfSlice = H264D_CabacEndOfSlice(context);
        // Called before either end condition is tested, so that the last macroblock is finished as
        // well.
        const bool endOfPicture = H264D_FinishMb(context);
        // Tested first, because an end of slice that was decoded from beyond the data must not
        // pass for success.
        if (RanOutOfData(context))
            return kSliceOutOfData;
        if (endOfSlice || endOfPicture)
            return kSliceDone;
    }
}

void H264D_CabacAlign(H264BitReader& bits)
{
    // The unsigned negation gives the distance to the next byte boundary: 3 bits from position 13,
    // none from 16.
    H264D_SkipBits((0 - bits.u32BitPos) % 8, bits);
}

} // namespace

uint32_t H264D_DecodeSliceCabac(H264SliceContext& context)
{
    H264SliceParams& slice = context.stSlice;
    const bool intra = slice.eSliceType == kSliceI;
    // Must come before the engine is started, which divides the bit position by 8 and would drop a
    // remainder.
    H264D_CabacAlign(slice.stBits);
    H264D_CabacInitContexts(context.stCabac.astContexts, intra, slice.u32CabacInitIdc, slice.s32SliceQp);
    H264D_CabacInitEngine(context.stCabac, slice.stBits);
    return intra ? DecodeMacroblocks<H264D_CabacDecodeIMb>(context) : DecodeMacroblocks<H264D_CabacDecodePMb>(context);
}

} // namespace zt
