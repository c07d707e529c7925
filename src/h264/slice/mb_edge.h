// What the entropy decoders need to know of the macroblocks to the left and above.
#pragma once

#include <array>
#include <cstdint>

namespace zt
{

/// Indexes of H264MbEdge::au8Coded: four luma blocks, two of Cb, two of Cr, and the DC blocks of Y, Cb and Cr.
constexpr uint32_t kEdgeChroma = 4;
constexpr uint32_t kEdgeDc = 8;

/// Stands in au8Coded for a block outside the slice: even, and greater than the sum of any two TotalCoeffs.
constexpr uint8_t kBlockUnavailable = 64;

/// The blocks along one edge of what has been decoded so far.
///
/// A macroblock starts with two edges, the right one of its left neighbour and the lower one of its upper neighbour.
/// Each block reads its neighbours A and B from them and then takes their place. Since blocks are coded from left to
/// right and from top to bottom, that is always the right neighbour, inside the macroblock or outside, and at the end
/// the two edges have become the macroblock's own.
///
/// The CABAC fields hold condTermFlagN of clause 9.3.3.1.1, or what it is derived from.
struct alignas(16) H264MbEdge
{
    /// CAVLC: TotalCoeff. CABAC: coded_block_flag.
    std::array<uint8_t, 12> au8Coded;

    std::array<uint8_t, 2> au8RefIdxAboveZero; ///< per 8x8 block
    std::array<uint8_t, 2> au8LumaUncoded;     ///< per 8x8 block: its bit of coded_block_pattern is clear
    std::array<uint16_t, 4> au16AbsMvd;        ///< per 4x4 block: x in the low byte, y in the high one, both capped
    uint8_t u8ChromaPattern;
    uint8_t u8NotSkipped;
    uint8_t u8NotINxN;
    uint8_t u8Transform8x8;
    uint8_t u8ChromaModeNotDc;
};

constexpr H264MbEdge kUnavailableEdge = [] {
    H264MbEdge edge{};
    edge.au8Coded.fill(kBlockUnavailable);
    return edge;
}();

} // namespace zt
