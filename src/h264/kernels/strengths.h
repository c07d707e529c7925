// The boundary strengths of inter macroblocks (H.264 clause 8.7.2.1).
#pragma once

#include "h264/kernels/macroblock.h"

#include <cstdint>
#include <cstring>

namespace zt
{

struct H264ReconContext;

enum H264Strength : uint8_t
{
    kBsNone,
    kBsMotion,
    kBsCoded,
    kBsIntra,
    kBsStrong
};

/// The four strengths of an edge, handled as one word with the first segment lowest.
using H264EdgeWord = uint32_t;

constexpr H264EdgeWord kEverySegment = 0x01010101;

inline H264EdgeWord LoadEdge(const uint8_t (&segments)[4])
{
    H264EdgeWord word = 0;
    std::memcpy(&word, segments, sizeof word);
    return word;
}

inline void StoreEdge(uint8_t (&segments)[4], H264EdgeWord word)
{
    std::memcpy(segments, &word, sizeof word);
}

/// Whether two vectors are a full luma sample of the frame apart in either direction.
inline bool VectorsDiffer(H264Mv a, H264Mv b, uint32_t fieldPic)
{
    const auto apart = [](int difference, int limit) {
        return static_cast<unsigned>(difference + limit - 1) >= static_cast<unsigned>(2 * limit - 1);
    };
    return apart(a.X() - b.X(), 4) || apart(a.Y() - b.Y(), 4 >> fieldPic);
}

/// kBsMotion when two 4x4 blocks differ in their references or vectors, else kBsNone.
H264Strength H264D_DeblockBsSegment(const H264MbMotionRec& p, int pBlock, const H264MbMotionRec& q, int qBlock,
                                    uint32_t fieldPic);

// The inner edges of the current macroblock, by its partitioning.
void H264D_DeblockBsInnerP16x8(const H264ReconContext& context, H264MbStrengths& strengths);
void H264D_DeblockBsInnerP8x16(const H264ReconContext& context, H264MbStrengths& strengths);
void H264D_DeblockBsInnerP8x8(const H264ReconContext& context, H264MbStrengths& strengths);

} // namespace zt
