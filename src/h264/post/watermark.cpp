#include "h264/post/watermark.h"

#include <algorithm>

#include "base/bytes.h"
#include "h264/allocate.h"
#include "h264/kernels/macroblock.h"

namespace zt
{
namespace
{

constexpr uint32_t kBitsPerCarrier = 2;
constexpr uint32_t kCarriersPerByte = 8 / kBitsPerCarrier;
constexpr uint32_t kCarrierMbs = kWatermarkBytes * kCarriersPerByte;

// The digest record of a macroblock: 16-bit luma and chroma values and the key, with zeros between them.
constexpr size_t kLumaValues = 16;
constexpr size_t kChromaValues = 8;
constexpr size_t kLumaOffset = 2;
constexpr size_t kChromaOffset = 36;
constexpr size_t kKeyOffset = 52;
constexpr uint16_t kInterLumaValue = 0xFFFF;

bool IsInter(const H264MbInfo& mb)
{
    return mb.u32MbType >= kMbP16x16 && mb.u32MbType <= kMbP8x8Ref0;
}

/// The recorder keeps 12 bits of an intra level and repeats the upper four of them.
uint16_t Widen(int16_t level)
{
    const auto bits = static_cast<uint16_t>(level);
    return static_cast<uint16_t>((bits & 0x0FFF) | (bits & 0x0F00) << 4);
}

H264WmBlock H264D_WmBuildMbRecord(const H264MbInfo& mb, const H264WmState& state)
{
    H264WmBlock record{};
    std::ranges::copy(state.au8UserKey, &record[kKeyOffset]);
    if (mb.u32MbType == kMbIPcm)
        return record;

    for (size_t i = 0; i < kLumaValues; ++i)
    {
        // The DC matrix of an Intra_16x16 macroblock goes in column by column.
        const size_t slot = mb.u32MbType == kMbINxN ? i : i % 4 * 4 + i / 4;
        StoreLe<uint16_t>(&record[kLumaOffset + 2 * i], IsInter(mb) ? kInterLumaValue : Widen(mb.as16Dc[slot]));
    }
    for (size_t i = 0; i < kChromaValues; ++i)
    {
        const int16_t level = mb.as16Dc[kLumaValues + i];
        StoreLe<uint16_t>(&record[kChromaOffset + 2 * i], IsInter(mb) ? static_cast<uint16_t>(level) : Widen(level));
    }
    return record;
}

/// Only a macroblock with an mb_qp_delta has a quantiser of its own to carry bits in.
bool HasOwnQp(const H264MbInfo& mb)
{
    const bool patternIsCoded = IsInter(mb) || mb.u32MbType == kMbINxN;
    return patternIsCoded ? mb.u32Cbp != 0 : mb.u32MbType != kMbIPcm;
}

H264WmBytes H264D_WmExtractBytes(const H264WmState& state)
{
    H264WmBytes embedded{};
    for (uint32_t address = 0; address < kCarrierMbs; ++address)
    {
        const H264MbInfo& mb = state.astMbInfo[address];
        const uint32_t bits = HasOwnQp(mb) ? mb.u32Qp % (1U << kBitsPerCarrier) : 0;
        embedded[address / kCarriersPerByte] |=
            static_cast<uint8_t>(bits << address % kCarriersPerByte * kBitsPerCarrier);
    }
    return embedded;
}

/// Also resets the records: a macroblock that the next picture skips then counts like an I_PCM one.
H264WmBytes H264D_WmDigestPicture(uint32_t mbCount, H264WmState& state)
{
    H264WmDigest digest;
    for (H264MbInfo& mb : state.astMbInfo.Span().first(mbCount))
    {
        H264D_WmMd5Transform(digest, H264D_WmBuildMbRecord(mb, state));
        mb = {kMbIPcm};
    }
    return H264D_WmDigestFinal(digest);
}

} // namespace

H264WmState::H264WmState(uint32_t mbCount, const uint8_t* userKey)
    : astMbInfo(H264D_AlignedCalloc<H264MbInfo>(std::max(mbCount, kCarrierMbs)))
{
    std::copy_n(userKey, au8UserKey.size(), au8UserKey.begin());
    for (H264WmResults& results : astResults)
    {
        results.stTop = {kPictureDataWatermarkTop, kWatermarkBytes, results.au8Top.data(), &results.stBottom};
        results.stBottom = {kPictureDataWatermarkBottom, kWatermarkBytes, results.au8Bottom.data(), nullptr};
    }
}

void H264D_WmCheckPicture(const H264CurrentPicture& picture, H264WmState& state)
{
    state.bIdrSeen |= picture.stIds.bIdr;
    if (!state.bIdrSeen)
        return;

    H264WmBytes result = H264D_WmExtractBytes(state);
    const H264WmBytes& mask = picture.stIds.bIdr ? g_au8WmIdrMask : state.au8Digest;
    for (size_t i = 0; i < result.size(); ++i)
        result[i] ^= mask[i];
    state.au8Digest = H264D_WmDigestPicture(picture.u32MbCount, state);

    H264WmResults& results = state.astResults[picture.pstView->u32Slot];
    if ((picture.Fields() & kTopFieldBit) != 0)
        std::ranges::copy(result, results.au8Top.begin());
    if ((picture.Fields() & kBottomFieldBit) != 0)
        std::ranges::copy(result, results.au8Bottom.begin());
}

} // namespace zt
