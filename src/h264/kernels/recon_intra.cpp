// The drivers of intra and I_PCM macroblocks (H.264 clause 8.3). They build the macroblock in the work
// areas, and store it only if its prediction modes prove valid.
#include "h264/kernels/deblock.h"
#include "h264/kernels/prefetch.h"
#include "h264/kernels/recon.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zt
{
namespace
{

constexpr uint8_t kDcMode = 2;

// The neighbours without which a mode is an error, by mode.
constexpr uint32_t kBothSides = kAvailLeft | kAvailTop;
constexpr uint32_t k4x4ModeNeeds[] = {kAvailTop,  kAvailLeft, 0,         kAvailTop, kBothSides,
                                      kBothSides, kBothSides, kAvailTop, kAvailLeft};
constexpr uint32_t k16x16ModeNeeds[] = {kAvailTop, kAvailLeft, 0, kAvailTopLeft};
constexpr uint32_t kChromaModeNeeds[] = {0, kAvailLeft, kAvailTop, kAvailTopLeft};

constexpr uint32_t kAvailCombinations = 16;

/// The H264IntraAvail flag of each macroblock that H264MbSelector can name.
constexpr uint32_t kAvailOfMb[] = {kAvailLeft, kAvailTop, kAvailTopRight, kAvailTopLeft};

uint32_t MbAvailability(const H264ReconContext& context)
{
    uint32_t avail = 0;
#pragma GCC unroll 4
    for (const H264MbSelector mb : {kMbLeft, kMbTop, kMbTopRight, kMbTopLeft})
        if (context.Neighbour(mb).u8Available != 0 &&
            (!context.bConstrainedIntraPred || IsIntraMb(context.Motion(mb).s32MbType)))
            avail |= kAvailOfMb[mb];
    return avail;
}

/// The availability around each NxN block, for every availability around the macroblock.
template <int N>
constexpr auto kBlockAvail = [] {
    constexpr size_t kBlocks = kMbBlocks / (N * N / 16);
    std::array<std::array<uint8_t, kBlocks>, kAvailCombinations> table{};
    for (uint32_t mbAvail = 0; mbAvail < kAvailCombinations; ++mbAvail)
    {
        for (size_t block = 0; block < kBlocks; ++block)
        {
            const int shape = N == 4 ? Shape4x4(static_cast<int>(block)) : Shape8x8(static_cast<int>(block));
            // Neighbours A to D lie to a block as the first four selectors do to the macroblock.
            for (const H264NeighbourName name : {kNeighbourA, kNeighbourB, kNeighbourC, kNeighbourD})
            {
                const H264MbSelector mb = NeighbourOf(shape, name).eMb;
                if (mb == kMbCurrent || (mb != kMbNone && (mbAvail & kAvailOfMb[mb]) != 0))
                    table[mbAvail][block] |= static_cast<uint8_t>(kAvailOfMb[name]);
            }
        }
    }
    return table;
}();

/// Copies the samples around a macroblock, which are still unfiltered. Missing ones may be another thread's.
template <int Size>
void LoadSurroundings(const uint8_t* samples, ptrdiff_t stride, uint32_t avail, uint8_t* work)
{
    constexpr size_t kTopRightSamples = 8;
    if ((avail & kAvailTop) != 0)
        std::memcpy(work - kWorkStride, samples - stride, Size);
    if (Size == kMbSize && (avail & kAvailTopRight) != 0)
        std::memcpy(work - kWorkStride + Size, samples - stride + Size, kTopRightSamples);
    if ((avail & kAvailTopLeft) != 0)
        work[-kWorkStride - 1] = samples[-stride - 1];
    if ((avail & kAvailLeft) != 0)
    {
#pragma GCC unroll 16
        for (int y = 0; y < Size; ++y)
            work[y * kWorkStride - 1] = samples[y * stride - 1];
    }
}

/// Readies the work areas and returns the availability around the macroblock.
uint32_t BeginIntraMb(H264ReconContext& context)
{
    PrefetchRowBelow(context);
    H264MbReconBuffer& mb = context.stMb;
    const uint32_t avail = MbAvailability(context);
    const H264Planes samples = context.CurrentMbSamples();
    LoadSurroundings<kMbSize>(samples.pu8Y, context.nStride, avail, mb.stWorkY.Origin());
    LoadSurroundings<kMbChromaSize>(samples.pu8Cb, context.nStride / 2, avail, mb.stWorkCb.Origin());
    LoadSurroundings<kMbChromaSize>(samples.pu8Cr, context.nStride / 2, avail, mb.stWorkCr.Origin());
    return avail;
}

/// The modes that the blocks of a neighbouring macroblock count as having.
const uint8_t* NeighbourModes(const H264ReconContext& context, H264MbSelector mb)
{
    static constexpr auto kAllDc = [] {
        std::array<uint8_t, kMbBlocks> modes{};
        modes.fill(kDcMode);
        return modes;
    }();
    return context.Motion(mb).s32MbType == kMbINxN ? context.Neighbour(mb).au8IntraMode : kAllDc.data();
}

/// Derives the mode of each NxN luma block (clauses 8.3.1.1 and 8.3.2.1) and reconstructs the block.
/// Returns the sides that some mode needed and did not have.
template <int N>
uint32_t PredictLumaBlocks(H264ReconContext& context, uint32_t mbAvail)
{
    constexpr int kBlocksEach = N * N / 16;
    H264MbReconBuffer& mb = context.stMb;
    H264IntraPredFn* const* kernels = N == 4 ? context.stKernels.ppfnIntraPred4x4 : context.stKernels.ppfnIntraPred8x8;
    uint8_t* modes = context.pCurNbr->au8IntraMode;
    const uint8_t* leftModes = NeighbourModes(context, kMbLeft);
    const uint8_t* topModes = NeighbourModes(context, kMbTop);

    uint32_t missing = 0;
#pragma GCC unroll 16
    for (int block = 0; block < kMbBlocks; block += kBlocksEach)
    {
        const auto index = static_cast<size_t>(block / kBlocksEach);
        const uint32_t avail = kBlockAvail<N>[mbAvail][index];
        const H264BlockLocation a = NeighbourOf(Shape4x4(block), kNeighbourA);
        const H264BlockLocation b = NeighbourOf(Shape4x4(block), kNeighbourB);
        const uint32_t smaller = std::min((a.eMb == kMbCurrent ? modes : leftModes)[a.u8Block],
                                          (b.eMb == kMbCurrent ? modes : topModes)[b.u8Block]);
        const uint32_t predicted = (avail & kBothSides) == kBothSides ? smaller : kDcMode;
        const uint32_t remaining = mb.au32RemIntraPredMode[index];
        const uint32_t coded = remaining + (remaining >= predicted ? 1 : 0);
        const uint32_t mode = mb.au32PrevIntraPredFlag[index] != 0 ? predicted : coded;

        std::fill_n(modes + block, kBlocksEach, static_cast<uint8_t>(mode));
        missing |= k4x4ModeNeeds[mode] & ~avail;
        kernels[mode](mb.stWorkY.Origin() + BlockY(block) * kWorkStride + BlockX(block),
                      mb.as16ResY + g_au8Blk4x4Offset[block], avail);
    }
    return missing;
}

/// Returns the neighbours that the mode needed and did not have.
uint32_t PredictChroma(H264ReconContext& context, uint32_t avail)
{
    H264MbReconBuffer& mb = context.stMb;
    H264IntraPredFn* const predict = context.stKernels.ppfnIntraPredChroma[mb.u32IntraChromaPredMode];
    predict(mb.stWorkCb.Origin(), mb.as16ResCb, avail);
    predict(mb.stWorkCr.Origin(), mb.as16ResCr, avail);
    return kChromaModeNeeds[mb.u32IntraChromaPredMode] & ~avail;
}

void RecordNoMotion(H264MbMotionRec& motion)
{
    std::ranges::fill(motion.astMvL0, kZeroMv);
    std::ranges::fill(motion.as8RefIdxL0, int8_t{-1});
    std::ranges::fill(motion.as8RefIdxL1, int8_t{-1});
}

void QueueIntraDeblock(H264ReconContext& context)
{
    if (context.eDeblockMode == kDeblockOff)
        return;
    H264MbStrengths& strengths = CurrentStrengths(context);
    std::memset(&strengths, kBsIntra, sizeof strengths);
    StoreEdge(strengths.au8BsLeft, FiltersEdge(context, kMbLeft) ? IntraEdge(context.u32FieldPic, kMbLeft) : 0);
    StoreEdge(strengths.au8BsTop, FiltersEdge(context, kMbTop) ? IntraEdge(context.u32FieldPic, kMbTop) : 0);
    H264D_QueueDeblock(context);
}

void StoreIntraMb(H264ReconContext& context)
{
    H264MbReconBuffer& mb = context.stMb;
    const H264Planes samples = context.CurrentMbSamples();
    context.stKernels.pfnStoreMbLuma(samples.pu8Y, mb.stWorkY.Origin(), context.nStride);
    context.stKernels.pfnStoreMbChroma(samples.pu8Cb, samples.pu8Cr, mb.stWorkCb.Origin(), mb.stWorkCr.Origin(),
                                       context.nStride / 2);
    RecordNoMotion(*context.pCurMotion);
    QueueIntraDeblock(context);
}

uint32_t EndIntraMb(H264ReconContext& context, uint32_t missing)
{
    if (missing != 0)
        return 1;
    StoreIntraMb(context);
    return 0;
}

/// Returns the samples that follow the plane.
template <int Size>
std::span<const uint8_t> CopyPcmPlane(std::span<const uint8_t> samples, H264WorkArea<Size>& work)
{
    for (int y = 0; y < Size; ++y, samples = samples.subspan(Size))
        std::copy_n(samples.begin(), Size, work.Origin() + y * kWorkStride);
    return samples;
}

} // namespace

uint32_t H264D_ReconMbIntra4x4(H264ReconContext& context)
{
    ++context.stStats.u32Intra4x4;
    const uint32_t avail = BeginIntraMb(context);
    const uint32_t missing = PredictLumaBlocks<4>(context, avail);
    return EndIntraMb(context, missing | PredictChroma(context, avail));
}

uint32_t H264D_ReconMbIntra8x8(H264ReconContext& context)
{
    ++context.stStats.u32Intra8x8;
    const uint32_t avail = BeginIntraMb(context);

    // Only the sides that chroma needs are enforced here; any other mode takes what the work area holds.
    PredictLumaBlocks<8>(context, avail);
    return EndIntraMb(context, PredictChroma(context, avail) & kBothSides);
}

uint32_t H264D_ReconMbIntra16x16(H264ReconContext& context)
{
    ++context.stStats.u32Intra16x16;
    H264MbReconBuffer& mb = context.stMb;
    const uint32_t avail = BeginIntraMb(context);
    context.stKernels.ppfnIntraPred16x16[mb.u32Intra16x16PredMode](mb.stWorkY.Origin(), mb.as16ResY, avail);
    const uint32_t missing = k16x16ModeNeeds[mb.u32Intra16x16PredMode] & ~avail;
    return EndIntraMb(context, missing | PredictChroma(context, avail));
}

void H264D_ReconMbIPcm(H264ReconContext& context, std::span<const uint8_t, kMbSamples> samples)
{
    ++context.stStats.u32IPcm;
    H264MbReconBuffer& mb = context.stMb;
    const std::span<const uint8_t> chroma = CopyPcmPlane(samples, mb.stWorkY);
    CopyPcmPlane(CopyPcmPlane(chroma, mb.stWorkCb), mb.stWorkCr);
    StoreIntraMb(context);
}

} // namespace zt
