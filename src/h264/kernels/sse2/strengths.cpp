// Boundary strengths between inter-predicted blocks (H.264 clause 8.7.2.1), all segments at once.
#include "h264/kernels/portable/kernels.h"
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

template <int A, int B, int C, int D>
Vec Pick(Vec lanes)
{
    return _mm_shuffle_epi32(lanes, _MM_SHUFFLE(D, C, B, A));
}

/// The motion of the four blocks along one side of a macroblock, a block to a 32-bit lane.
struct Border
{
    Vec mv;
    Vec poc;
    Vec structure;
};

/// The side lies in two quadrants, and takes the same two blocks of each.
template <int FirstQuadrant, int SecondQuadrant, int FirstBlock, int SecondBlock>
Border LoadBorder(const H264MbMotionRec& motion)
{
    const auto vectors = [&](int quadrant) { return _mm_castsi128_ps(LoadAligned(motion.astMvL0 + 4 * quadrant)); };
    const auto perBlock = Pick<FirstQuadrant, FirstQuadrant, SecondQuadrant, SecondQuadrant>;
    const Vec structures = WidenLow(WidenLow(Load<4>(motion.au8RefStructL0)));
    return {_mm_castps_si128(_mm_shuffle_ps(vectors(FirstQuadrant), vectors(SecondQuadrant),
                                            _MM_SHUFFLE(SecondBlock, FirstBlock, SecondBlock, FirstBlock))),
            perBlock(LoadAligned(motion.as32RefPocL0)), perBlock(structures)};
}

/// `coded` holds the flag of each segment in a 16-bit lane.
Vec EdgeStrengths(const Border& p, const Border& q, Vec coded, uint32_t fieldPic)
{
    // The largest distances that still count as close, for x and y.
    alignas(16) static constexpr int16_t kClose[2][8] = {{3, 3, 3, 3, 3, 3, 3, 3}, {3, 1, 3, 1, 3, 1, 3, 1}};

    // Unsigned, the distance between any two 16-bit values fits.
    const Vec distance = Sub(_mm_max_epi16(p.mv, q.mv), _mm_min_epi16(p.mv, q.mv));
    const Vec differences =
        _mm_subs_epu16(distance, LoadAligned(kClose[fieldPic])) | (p.poc ^ q.poc) | (p.structure ^ q.structure);
    const Vec alike = _mm_cmpeq_epi32(differences, _mm_setzero_si128());
    const Vec moved = Add(_mm_packs_epi32(alike, alike), Words(1));
    const Vec strengths = Add(moved | coded, coded);
    return _mm_packus_epi16(strengths, strengths);
}

/// Whether every quadrant of both macroblocks predicts from list 0 and only from it, as in all P slices.
bool OnlyList0(const H264MbMotionRec& p, const H264MbMotionRec& q)
{
    constexpr uint32_t kSigns = 0x80808080;
    const auto word = [](const int8_t(&indices)[4]) {
        uint32_t packed = 0;
        std::memcpy(&packed, indices, sizeof packed);
        return packed;
    };
    return ((word(p.as8RefIdxL0) | word(q.as8RefIdxL0) | ~(word(p.as8RefIdxL1) & word(q.as8RefIdxL1))) & kSigns) == 0;
}

/// `coded` holds the flags of four lines of blocks; the edges lie between them.
void StoreInnerEdges(uint8_t (&edges)[3][4], Vec coded)
{
    const Vec beside = coded | _mm_srli_si128(coded, 4);
    const Vec strengths = _mm_add_epi8(beside, beside);
    Store<8>(edges, strengths);
    Store<4>(edges[2], _mm_unpackhi_epi64(strengths, strengths));
}

} // namespace

void H264D_DeblockBsLeft_SSE2(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion,
                              const H264MbNeighbourRec& p, const H264MbNeighbourRec& q, uint32_t fieldPic,
                              H264MbStrengths& strengths)
{
    if (!OnlyList0(pMotion, qMotion)) [[unlikely]]
        return H264D_DeblockBsLeft_C(pMotion, qMotion, p, q, fieldPic, strengths);

    // Blocks 5, 7, 13 and 15 face blocks 0, 2, 8 and 10.
    const Vec either = _mm_srli_si128(LoadAligned(p.au8Coded), 5) | LoadAligned(q.au8Coded);
    const Vec coded = Pick<0, 2, 0, 2>(either) & Words(1);
    Store<4>(strengths.au8BsLeft,
             EdgeStrengths(LoadBorder<1, 3, 1, 3>(pMotion), LoadBorder<0, 2, 0, 2>(qMotion), coded, fieldPic));
}

void H264D_DeblockBsTop_SSE2(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion,
                             const H264MbNeighbourRec& p, const H264MbNeighbourRec& q, uint32_t fieldPic,
                             H264MbStrengths& strengths)
{
    if (!OnlyList0(pMotion, qMotion)) [[unlikely]]
        return H264D_DeblockBsTop_C(pMotion, qMotion, p, q, fieldPic, strengths);

    // Blocks 10, 11, 14 and 15 face blocks 0, 1, 4 and 5.
    const Vec either = _mm_srli_si128(LoadAligned(p.au8Coded), 10) | LoadAligned(q.au8Coded);
    const Vec coded = WidenLow(_mm_shufflelo_epi16(either, _MM_SHUFFLE(2, 0, 2, 0)));
    Store<4>(strengths.au8BsTop,
             EdgeStrengths(LoadBorder<2, 3, 2, 3>(pMotion), LoadBorder<0, 1, 0, 1>(qMotion), coded, fieldPic));
}

void H264D_DeblockBsInnerZero_SSE2(H264MbStrengths& strengths)
{
    StoreInnerEdges(strengths.au8BsInnerV, _mm_setzero_si128());
    StoreInnerEdges(strengths.au8BsInnerH, _mm_setzero_si128());
}

void H264D_DeblockBsInnerCoef_SSE2(const H264MbNeighbourRec& mb, H264MbStrengths& strengths)
{
    constexpr int kSwapMiddle = _MM_SHUFFLE(3, 1, 2, 0);
    const auto weave = [](Vec v) { return _mm_unpacklo_epi8(v, _mm_unpackhi_epi64(v, v)); };
    const Vec rows = _mm_shufflehi_epi16(_mm_shufflelo_epi16(LoadAligned(mb.au8Coded), kSwapMiddle), kSwapMiddle);
    const Vec columns = weave(weave(rows));
    StoreInnerEdges(strengths.au8BsInnerV, columns);
    StoreInnerEdges(strengths.au8BsInnerH, rows);
}

} // namespace zt
