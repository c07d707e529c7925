#include "h264/syntax/sps_syntax_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "h264/parameter_sets.h"

namespace zt
{
namespace
{

/// The profiles of ITU-T H.264 whose sets carry the sample format and scaling matrix (clause 7.3.2.1.1).
constexpr uint32_t kProfilesWithFormat[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
constexpr uint32_t kProfilesWithoutFormat[] = {66, 77, 88}; // Baseline, Main, Extended

constexpr uint32_t kMaxSpsId = 31;
constexpr uint32_t kMaxCounterBitsMinus4 = 12; // of frame_num and pic_order_cnt_lsb
constexpr uint32_t kMaxPocType = 2;
constexpr uint32_t kMaxRefFramesInPocCycle = 255;
constexpr int32_t kMaxDeltaScale = 127;

constexpr uint32_t kChromaFormat420 = 1;
constexpr uint32_t kChromaFormat422 = 2;
constexpr uint32_t kChromaFormat444 = 3;

/// The most chroma_format_idc and bit_depth_*_minus8 that a profile of Annex A allows.
struct SampleFormatLimit
{
    uint32_t profileIdc;
    uint32_t chromaFormatIdc;
    uint32_t bitDepthMinus8;
};
constexpr SampleFormatLimit kProfileLimits[] = {
    {100, kChromaFormat420, 0}, // High
    {110, kChromaFormat420, 2}, // High 10
    {122, kChromaFormat422, 2}, // High 4:2:2
    {244, kChromaFormat444, 6}, // High 4:4:4 Predictive
    {44, kChromaFormat444, 6},  // CAVLC 4:4:4 Intra
};
/// For the profiles beyond Annex A, only the ranges of clause 7.4.2.1.1.
constexpr SampleFormatLimit kSyntaxLimit = {0, kChromaFormat444, 6};

constexpr uint32_t kLastSampleAspectIdc = 16; // 2:1, the last of Table E-1
constexpr uint32_t kExtendedSar = 255;
constexpr uint32_t kMaxChromaSampleLocType = 5;
constexpr uint32_t kMaxCpbCountMinus1 = 31;
constexpr uint32_t kMaxRestrictionDenom = 16;
constexpr uint32_t kMaxLog2MvLength = 16;

/// Reads syntax elements and notes whether each lies within its range.
class CRangeReader
{
public:
    explicit CRangeReader(H264BitReader bits) : m_bits(bits) {}

    uint32_t U(uint32_t count) { return H264D_ReadBits(count, m_bits); }
    bool Flag() { return H264D_ReadFlag(m_bits); }

    uint32_t Ue(uint32_t most = std::numeric_limits<uint32_t>::max())
    {
        const uint32_t value = H264D_ReadUe(m_bits);
        Require(value <= most);
        return value;
    }

    /// No code gives a value outside -2^31 + 1 to 2^31 - 1, the widest range that an se(v) of the set has.
    int32_t Se(int32_t least = std::numeric_limits<int32_t>::min(), int32_t most = std::numeric_limits<int32_t>::max())
    {
        const int32_t value = H264D_ReadSe(m_bits);
        Require(value >= least && value <= most);
        return value;
    }

    void Require(bool condition) { m_inRange = m_inRange && condition; }

    /// Also false once a read has gone past the end; a loop over a count read from the set tests it.
    bool InRange() const { return m_inRange && !H264D_BitsOverrun(m_bits); }

    /// rbsp_trailing_bits(): the stop bit is next, and the last bit set in the unit.
    bool EndsAtStopBit() const { return InRange() && H264D_AtStopBit(m_bits); }

private:
    H264BitReader m_bits;
    bool m_inRange = true;
};

bool IsDefinedProfile(uint32_t profileIdc)
{
    return std::ranges::count(kProfilesWithFormat, profileIdc) != 0 ||
           std::ranges::count(kProfilesWithoutFormat, profileIdc) != 0;
}

/// scaling_list(): only its structure matters here, where a weight of 0 ends the list.
void ReadScalingList(size_t size, CRangeReader& in)
{
    constexpr uint32_t kInitialWeight = 8;
    constexpr uint32_t kWeights = 256;

    uint32_t last = kInitialWeight;
    for (size_t i = 0; i < size && in.InRange(); ++i)
    {
        const int32_t delta = in.Se(-kMaxDeltaScale - 1, kMaxDeltaScale);
        const uint32_t next = (last + static_cast<uint32_t>(delta) + kWeights) % kWeights;
        if (next == 0)
            return;
        last = next;
    }
}

/// Returns ChromaArrayType.
uint32_t ReadSampleFormat(uint32_t profileIdc, CRangeReader& in)
{
    if (std::ranges::count(kProfilesWithFormat, profileIdc) == 0)
        return kChromaFormat420;

    const auto* known = std::ranges::find(kProfileLimits, profileIdc, &SampleFormatLimit::profileIdc);
    const SampleFormatLimit& limit = known != std::end(kProfileLimits) ? *known : kSyntaxLimit;
    const uint32_t chromaFormatIdc = in.Ue(limit.chromaFormatIdc);
    const bool separateColourPlanes = chromaFormatIdc == kChromaFormat444 && in.Flag();
    in.Ue(limit.bitDepthMinus8); // bit_depth_luma_minus8
    in.Ue(limit.bitDepthMinus8); // bit_depth_chroma_minus8
    in.Flag();                   // qpprime_y_zero_transform_bypass_flag
    if (in.Flag())               // seq_scaling_matrix_present_flag
    {
        constexpr size_t kLists4x4 = 6;
        const size_t lists = chromaFormatIdc == kChromaFormat444 ? 12 : 8;
        for (size_t i = 0; i < lists && in.InRange(); ++i)
        {
            if (in.Flag())
                ReadScalingList(i < kLists4x4 ? 16 : 64, in);
        }
    }
    return separateColourPlanes ? 0 : chromaFormatIdc;
}

void ReadPictureCounting(CRangeReader& in)
{
    in.Ue(kMaxCounterBitsMinus4); // log2_max_frame_num_minus4
    switch (in.Ue(kMaxPocType))
    {
    case 0:
        in.Ue(kMaxCounterBitsMinus4); // log2_max_pic_order_cnt_lsb_minus4
        break;
    case 1:
    {
        in.Flag(); // delta_pic_order_always_zero_flag
        in.Se();   // offset_for_non_ref_pic
        in.Se();   // offset_for_top_to_bottom_field
        const uint32_t cycle = in.Ue(kMaxRefFramesInPocCycle);
        for (uint32_t i = 0; i < cycle && in.InRange(); ++i)
            in.Se(); // offset_for_ref_frame
        break;
    }
    default:
        break;
    }
}

/// The frame size and its cropping (clause 7.4.2.1.1: CropUnitX and CropUnitY by ChromaArrayType).
void ReadFrame(uint32_t chromaArrayType, CRangeReader& in)
{
    const uint64_t widthMbs = uint64_t{in.Ue()} + 1;
    const uint64_t mapUnits = uint64_t{in.Ue()} + 1;
    const bool frameMbsOnly = in.Flag();
    if (!frameMbsOnly)
        in.Flag(); // mb_adaptive_frame_field_flag
    const bool direct8x8Inference = in.Flag();
    in.Require(frameMbsOnly || direct8x8Inference);
    if (!in.Flag()) // frame_cropping_flag
        return;

    const uint64_t frameUnit = frameMbsOnly ? 1 : 2;
    const uint64_t unitX = chromaArrayType == kChromaFormat420 || chromaArrayType == kChromaFormat422 ? 2 : 1;
    const uint64_t unitY = (chromaArrayType == kChromaFormat420 ? 2 : 1) * frameUnit;
    const uint64_t left = in.Ue();
    const uint64_t right = in.Ue();
    const uint64_t top = in.Ue();
    const uint64_t bottom = in.Ue();
    in.Require(unitX * (left + right) < 16 * widthMbs && unitY * (top + bottom) < 16 * mapUnits * frameUnit);
}

/// hrd_parameters(), Annex E.1.2.
void ReadHrd(CRangeReader& in)
{
    const uint32_t schedules = in.Ue(kMaxCpbCountMinus1) + 1;
    in.U(8); // bit_rate_scale, cpb_size_scale
    for (uint32_t i = 0; i < schedules && in.InRange(); ++i)
    {
        in.Ue();   // bit_rate_value_minus1
        in.Ue();   // cpb_size_value_minus1
        in.Flag(); // cbr_flag
    }
    in.U(20); // the lengths of the four delays and offsets
}

/// vui_parameters(), Annex E.1.1, with the ranges of clause E.2.1.
void ReadVui(uint32_t maxNumRefFrames, CRangeReader& in)
{
    if (in.Flag()) // aspect_ratio_info_present_flag
    {
        const uint32_t aspectRatioIdc = in.U(8);
        in.Require(aspectRatioIdc <= kLastSampleAspectIdc || aspectRatioIdc == kExtendedSar);
        if (aspectRatioIdc == kExtendedSar)
            in.U(32); // sar_width, sar_height
    }
    if (in.Flag()) // overscan_info_present_flag
        in.Flag();
    if (in.Flag()) // video_signal_type_present_flag
    {
        in.U(4);       // video_format, video_full_range_flag
        if (in.Flag()) // colour_description_present_flag
            in.U(24);
    }
    if (in.Flag()) // chroma_loc_info_present_flag
    {
        in.Ue(kMaxChromaSampleLocType);
        in.Ue(kMaxChromaSampleLocType);
    }
    if (in.Flag()) // timing_info_present_flag
    {
        in.Require(in.U(32) != 0); // num_units_in_tick
        in.Require(in.U(32) != 0); // time_scale
        in.Flag();                 // fixed_frame_rate_flag
    }
    const bool nalHrd = in.Flag();
    if (nalHrd)
        ReadHrd(in);
    const bool vclHrd = in.Flag();
    if (vclHrd)
        ReadHrd(in);
    if (nalHrd || vclHrd)
        in.Flag(); // low_delay_hrd_flag
    in.Flag();     // pic_struct_present_flag
    if (in.Flag()) // bitstream_restriction_flag
    {
        in.Flag(); // motion_vectors_over_pic_boundaries_flag
        in.Ue(kMaxRestrictionDenom);
        in.Ue(kMaxRestrictionDenom);
        in.Ue(kMaxLog2MvLength);
        in.Ue(kMaxLog2MvLength);
        // Like max_num_ref_frames, at most the 16 frames of the largest MaxDpbFrames.
        const uint32_t reorderFrames = in.Ue(kMaxRefFrames);
        const uint32_t bufferFrames = in.Ue(kMaxRefFrames);
        in.Require(reorderFrames <= bufferFrames && bufferFrames >= maxNumRefFrames);
    }
}

} // namespace

bool H264D_SpsReadsCleanly(H264BitReader bits)
{
    CRangeReader in(bits);
    const uint32_t profileIdc = in.U(8);
    in.Require(IsDefinedProfile(profileIdc));
    in.U(16); // the constraint flags and reserved bits, which decoders ignore, and level_idc
    in.Ue(kMaxSpsId);
    const uint32_t chromaArrayType = ReadSampleFormat(profileIdc, in);
    ReadPictureCounting(in);
    const uint32_t maxNumRefFrames = in.Ue(kMaxRefFrames);
    in.Flag(); // gaps_in_frame_num_value_allowed_flag
    ReadFrame(chromaArrayType, in);
    if (in.Flag()) // vui_parameters_present_flag
        ReadVui(maxNumRefFrames, in);
    return in.EndsAtStopBit();
}

} // namespace zt
