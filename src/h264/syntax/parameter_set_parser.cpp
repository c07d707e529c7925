#include "h264/syntax/parameter_set_parser.h"

#include <algorithm>
#include <cstdlib>

#include "h264/syntax/scaling_lists.h"
#include "h264/syntax/sps_syntax_check.h"

namespace zt
{
namespace
{

constexpr uint32_t kProfileBaseline = 66;
constexpr uint32_t kProfileMain = 77;
constexpr uint32_t kProfileHigh = 100;
constexpr uint32_t kChromaFormat420 = 1;
constexpr uint32_t kMinCounterBits = 4; // of frame_num and pic_order_cnt_lsb
constexpr uint32_t kMaxCounterBits = 16;
constexpr int32_t kMidQp = 26;
constexpr int32_t kMaxChromaQpOffset = 12;

/// The frames that a level's decoded picture buffer holds (Table A-1). Level 4.2 is given the room of 4.1.
uint32_t LevelDpbFrames(uint32_t levelIdc, uint32_t frameMbs)
{
    struct LevelLimit
    {
        uint32_t levelIdc;
        uint32_t maxDpbMbs;
    };
    static constexpr LevelLimit kLimits[] = {
        {10, 396},   {11, 900},   {12, 2376},  {13, 2376},  {20, 2376},  {21, 4752},   {22, 8100},   {30, 8100},
        {31, 18000}, {32, 20480}, {40, 32768}, {41, 32768}, {42, 32768}, {50, 110400}, {51, 184320},
    };
    const auto* limit = std::ranges::find(kLimits, levelIdc, &LevelLimit::levelIdc);
    return limit == std::end(kLimits) ? kMaxRefFrames : std::min(limit->maxDpbMbs / frameMbs, kMaxRefFrames);
}

H264Error ReadSampleFormat(uint32_t profileIdc, H264BitReader& bits, H264SpsRecord& sps)
{
    sps.stScaling = g_stFlatScalingLists;
    if (profileIdc == kProfileBaseline || profileIdc == kProfileMain)
        return H264D_OK;
    if (profileIdc != kProfileHigh)
        return H264D_ERR_SPS_PROFILE;

    const uint32_t chromaFormatIdc = H264D_ReadUe(bits);
    const uint32_t lumaDepthMinus8 = H264D_ReadUe(bits);
    const uint32_t chromaDepthMinus8 = H264D_ReadUe(bits);
    if (chromaFormatIdc != kChromaFormat420 || lumaDepthMinus8 != 0 || chromaDepthMinus8 != 0)
        return H264D_ERR_SPS_FORMAT;

    H264D_SkipBits(1, bits); // qpprime_y_zero_transform_bypass_flag
    sps.bScalingMatrixPresent = H264D_ReadFlag(bits);
    if (sps.bScalingMatrixPresent)
        sps.stScaling = H264D_ReadScalingLists(g_stDefaultScalingLists, true, bits);
    return H264D_OK;
}

bool ReadCounterBits(H264BitReader& bits, uint32_t& counterBits)
{
    const uint32_t extraBits = H264D_ReadUe(bits);
    counterBits = kMinCounterBits + extraBits;
    return extraBits <= kMaxCounterBits - kMinCounterBits;
}

H264Error ReadPocCycle(H264BitReader& bits, H264SpsRecord& sps)
{
    sps.bDeltaPocAlwaysZero = H264D_ReadFlag(bits);
    sps.s32OffsetForNonRefPic = H264D_ReadSe(bits);
    sps.s32OffsetForTopToBottomField = H264D_ReadSe(bits);
    sps.u32PocCycleLength = H264D_ReadUe(bits);
    if (sps.u32PocCycleLength > kMaxPocCycle)
        return H264D_ERR_SPS_POC_CYCLE;
    for (uint32_t i = 0; i < sps.u32PocCycleLength; ++i)
        sps.as32OffsetForRefFrame[i] = H264D_ReadSe(bits);
    return H264D_OK;
}

H264Error ReadPictureCounting(H264BitReader& bits, H264SpsRecord& sps)
{
    if (!ReadCounterBits(bits, sps.u32Log2MaxFrameNum))
        return H264D_ERR_SPS_FRAME_NUM;

    sps.u32PocType = H264D_ReadUe(bits);
    switch (sps.u32PocType)
    {
    case 0:
        return ReadCounterBits(bits, sps.u32Log2MaxPocLsb) ? H264D_OK : H264D_ERR_SPS_FORMAT;
    case 1:
        return ReadPocCycle(bits, sps);
    case 2:
        return H264D_OK;
    default:
        return H264D_ERR_SPS_POC_TYPE;
    }
}

H264Error ReadReferenceUse(const H264Capacity& capacity, H264BitReader& bits, H264SpsRecord& sps)
{
    sps.u32NumRefFrames = H264D_ReadUe(bits);
    sps.bGapsInFrameNumAllowed = H264D_ReadFlag(bits);
    if (sps.u32NumRefFrames > kMaxRefFrames)
        return H264D_ERR_SPS_REF_FRAMES;
    return sps.u32NumRefFrames > capacity.u32RefFrames ? H264D_ERR_SPS_REFS_CONFIG : H264D_OK;
}

H264Error ReadPictureSize(const H264Capacity& capacity, H264BitReader& bits, H264SpsRecord& sps)
{
    const uint32_t widthMinus1 = H264D_ReadUe(bits);
    const uint32_t mapUnitsMinus1 = H264D_ReadUe(bits);
    sps.bFrameMbsOnly = H264D_ReadFlag(bits);
    sps.bMbAdaptiveFrameField = !sps.bFrameMbsOnly && H264D_ReadFlag(bits);
    H264D_SkipBits(1, bits); // direct_8x8_inference_flag

    const uint32_t mapUnitMbs = sps.bFrameMbsOnly ? 1 : 2;
    if (widthMinus1 == 0 || widthMinus1 >= capacity.u32WidthMbs)
        return H264D_ERR_SPS_SIZE;
    if (mapUnitsMinus1 == 0 || mapUnitsMinus1 >= capacity.u32HeightMbs / mapUnitMbs)
        return H264D_ERR_SPS_SIZE;
    sps.u32WidthMbs = widthMinus1 + 1;
    sps.u32FrameHeightMbs = (mapUnitsMinus1 + 1) * mapUnitMbs;
    return H264D_OK;
}

H264Error ReadCrop(H264BitReader& bits, H264SpsRecord& sps)
{
    if (!H264D_ReadFlag(bits))
        return H264D_OK;

    // CropUnitX and CropUnitY of clause 7.4.2.1.1, widened so that no offset can wrap.
    const uint64_t unitX = 2;
    const uint64_t unitY = sps.bFrameMbsOnly ? 2 : 4;
    const uint64_t left = unitX * H264D_ReadUe(bits);
    const uint64_t right = unitX * H264D_ReadUe(bits);
    const uint64_t top = unitY * H264D_ReadUe(bits);
    const uint64_t bottom = unitY * H264D_ReadUe(bits);
    if (left + right >= sps.Width() || top + bottom >= sps.FrameHeight())
        return H264D_ERR_SPS_CROP;
    sps.stCrop = {static_cast<uint32_t>(left), static_cast<uint32_t>(right), static_cast<uint32_t>(top),
                  static_cast<uint32_t>(bottom)};
    return H264D_OK;
}

H264Error ReadInterPrediction(H264BitReader& bits, H264PpsRecord& pps)
{
    const uint32_t countL0Minus1 = H264D_ReadUe(bits);
    if (countL0Minus1 >= kMaxRefCount)
        return H264D_ERR_PPS_REF_IDX_L0;
    pps.u32DefaultRefCountL0 = countL0Minus1 + 1;
    if (H264D_ReadUe(bits) >= kMaxRefCount)
        return H264D_ERR_PPS_REF_IDX_L1;

    const bool weightedPred = H264D_ReadFlag(bits);
    const uint32_t weightedBipredIdc = H264D_ReadBits(2, bits);
    return weightedPred || weightedBipredIdc != 0 ? H264D_ERR_WEIGHTED_PRED : H264D_OK;
}

bool IsQpFromMid(int32_t qpMinus26)
{
    return qpMinus26 >= -kMidQp && qpMinus26 < kMidQp;
}

H264Error ReadChromaQpOffset(H264BitReader& bits, int32_t& offset)
{
    offset = H264D_ReadSe(bits);
    return std::abs(offset) <= kMaxChromaQpOffset ? H264D_OK : H264D_ERR_PPS_CHROMA_QP;
}

H264Error ReadQuantisers(H264BitReader& bits, H264PpsRecord& pps)
{
    const int32_t qpMinus26 = H264D_ReadSe(bits);
    if (!IsQpFromMid(qpMinus26))
        return H264D_ERR_PPS_INIT_QP;
    pps.s32PicInitQp = kMidQp + qpMinus26;
    if (!IsQpFromMid(H264D_ReadSe(bits)))
        return H264D_ERR_PPS_INIT_QS;
    return ReadChromaQpOffset(bits, pps.s32ChromaQpIndexOffset);
}

/// The fields that High profile added at the end of the set, or what is inferred without them.
H264Error ReadPpsExtension(const H264SpsRecord& sps, H264BitReader& bits, H264PpsRecord& pps)
{
    pps.stScaling = sps.stScaling;
    pps.s32SecondChromaQpIndexOffset = pps.s32ChromaQpIndexOffset;
    if (!H264D_MoreRbspData(bits))
        return H264D_OK;

    pps.bTransform8x8Mode = H264D_ReadFlag(bits);
    if (H264D_ReadFlag(bits))
    {
        const H264ScalingLists& fallBack = sps.bScalingMatrixPresent ? sps.stScaling : g_stDefaultScalingLists;
        pps.stScaling = H264D_ReadScalingLists(fallBack, pps.bTransform8x8Mode, bits);
    }
    return ReadChromaQpOffset(bits, pps.s32SecondChromaQpIndexOffset);
}

/// What follows seq_parameter_set_id. Of its sequence this needs only the scaling lists, which the set may inherit, and
/// the chroma format, for the count of 8x8 lists, which is 4:2:0 in every sequence taken: so a set can be read to its
/// end without the sequence it names.
H264Error ReadPicture(const H264SpsRecord& sps, H264BitReader& bits, H264PpsRecord& pps)
{
    pps.bCabac = H264D_ReadFlag(bits);
    pps.bBottomFieldPocPresent = H264D_ReadFlag(bits);
    if (H264D_ReadUe(bits) != 0)
        return H264D_ERR_SLICE_GROUPS;
    if (const H264Error error = ReadInterPrediction(bits, pps))
        return error;
    if (const H264Error error = ReadQuantisers(bits, pps))
        return error;
    pps.bDeblockingControlPresent = H264D_ReadFlag(bits);
    pps.bConstrainedIntraPred = H264D_ReadFlag(bits);
    pps.bRedundantPicCntPresent = H264D_ReadFlag(bits);
    if (const H264Error error = ReadPpsExtension(sps, bits, pps))
        return error;
    return H264D_BitsOverrun(bits) ? H264D_ERR_TRUNCATED : H264D_OK;
}

/// What a set whose sequence is not in use is read with; what the set inherits from it is not kept.
constexpr H264SpsRecord kSequenceUnknown{};

/// Stands for a set that the stream has withdrawn. It names an id past the sequence table, so that its slices are
/// refused as those of a withdrawn sequence are, and decoding starts again at an intra picture.
constexpr H264PpsRecord kPictureWithdrawn = {.u32SpsId = std::tuple_size_v<decltype(H264ParameterSets::astSps)>};

/// What follows seq_parameter_set_id, up to the frame cropping.
H264Error ReadSequence(const H264Capacity& capacity, uint32_t profileIdc, H264BitReader& bits, H264SpsRecord& sps)
{
    if (const H264Error error = ReadSampleFormat(profileIdc, bits, sps))
        return error;
    if (const H264Error error = ReadPictureCounting(bits, sps))
        return error;
    if (const H264Error error = ReadReferenceUse(capacity, bits, sps))
        return error;
    if (const H264Error error = ReadPictureSize(capacity, bits, sps))
        return error;
    if (const H264Error error = ReadCrop(bits, sps))
        return error;
    return H264D_BitsOverrun(bits) ? H264D_ERR_TRUNCATED : H264D_OK;
}

/// Refused for what it asks of the instance: a profile or sample format, reference frames or a size.
/// H264D_ERR_SPS_FORMAT also stands for values that the standard does not allow, which only a damaged set holds.
bool AsksForMore(H264Error error)
{
    return error == H264D_ERR_SPS_PROFILE || error == H264D_ERR_SPS_FORMAT || error == H264D_ERR_SPS_REFS_CONFIG ||
           error == H264D_ERR_SPS_SIZE;
}

} // namespace

H264Error H264D_ParseSps(const H264Capacity& capacity, H264BitReader& bits, H264ParameterSets& sets)
{
    const H264BitReader wholeSet = bits;
    const uint32_t profileIdc = H264D_ReadBits(8, bits);
    H264D_SkipBits(8, bits); // the constraint flags
    const uint32_t levelIdc = H264D_ReadBits(8, bits);
    const uint32_t id = H264D_ReadUe(bits);
    if (id >= sets.astSps.size())
        return H264D_ERR_SPS_ID;

    H264SpsRecord sps{};
    if (const H264Error error = ReadSequence(capacity, profileIdc, bits, sps))
    {
        // The stream has described itself anew, in a way that cannot be decoded: the earlier set no longer tells
        // how its pictures are coded. An encoder writes such a set whole and by the standard. One cut short, or
        // with any value or bit that the standard does not allow, is most likely a damaged repetition of the
        // earlier set, and says nothing against it.
        if (AsksForMore(error) && H264D_SpsReadsCleanly(wholeSet))
            sets.astSps[id].reset();
        return error;
    }

    // The frame pool has room for twice the configured reference frames.
    const uint32_t levelFrames = LevelDpbFrames(levelIdc, sps.u32WidthMbs * sps.u32FrameHeightMbs);
    sps.u32DpbSize = std::max(sps.u32NumRefFrames, std::min(2 * capacity.u32RefFrames, levelFrames));
    sps.u32Serial = ++sets.u32SpsCount;
    sets.astSps[id] = sps;
    return H264D_OK;
}

H264Error H264D_ParsePps(H264BitReader& bits, H264ParameterSets& sets)
{
    const uint32_t id = H264D_ReadUe(bits);
    if (id >= sets.astPps.size())
        return H264D_ERR_PPS_ID;

    H264PpsRecord pps{};
    pps.u32SpsId = H264D_ReadUe(bits);
    if (pps.u32SpsId >= sets.astSps.size())
        return H264D_ERR_SPS_MISSING; // damage, which withdraws nothing
    const H264SpsRecord* sps = sets.FindSps(pps.u32SpsId);
    if (sps == nullptr)
    {
        // The stream has given this id to pictures of a sequence that is not in use (never received, refused or
        // withdrawn), so the set received before no longer tells how they are coded. Damage that merely seems to name
        // another sequence seldom leaves the rest of the set in range and ending at its stop bit (clause 7.3.2.2);
        // such a set withdraws nothing.
        const bool whole = ReadPicture(kSequenceUnknown, bits, pps) == H264D_OK && H264D_AtStopBit(bits);
        if (whole && sets.astPps[id])
            sets.astPps[id] = kPictureWithdrawn;
        return H264D_ERR_SPS_MISSING;
    }

    if (const H264Error error = ReadPicture(*sps, bits, pps))
        return error;
    sets.astPps[id] = pps;
    return H264D_OK;
}

} // namespace zt
