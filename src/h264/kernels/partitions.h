// The partitions of a macroblock and where their neighbours lie (H.264 clause 6.4.11.7).
#pragma once

#include <cstdint>

namespace zt
{

/// Partition shapes: five that span the macroblock, then nine for each quadrant.
enum H264PartShape : int
{
    kShape16x16,
    kShape16x8Upper,
    kShape16x8Lower,
    kShape8x16Left,
    kShape8x16Right
};

constexpr int kShapeCount = 41;

constexpr int Shape8x8(int quadrant)
{
    return 5 + 9 * quadrant;
}

constexpr int Shape8x4(int quadrant, int half)
{
    return Shape8x8(quadrant) + 1 + half;
}

constexpr int Shape4x8(int quadrant, int half)
{
    return Shape8x8(quadrant) + 3 + half;
}

constexpr int Shape4x4(int block)
{
    return Shape8x8(block / 4) + 5 + block % 4;
}

/// The top-left luma sample of a 4x4 block inside its macroblock (clause 6.4.3).
constexpr int BlockX(int block)
{
    return 4 * (block & 1) + 2 * (block & 4);
}

constexpr int BlockY(int block)
{
    return 2 * (block & 2) + (block & 8);
}

/// The 4x4 block that holds a luma sample (clause 6.4.13.1).
constexpr int BlockAt(int x, int y)
{
    return (y & 8) + (x & 8) / 2 + (y & 4) / 2 + (x & 4) / 4;
}

/// The macroblock that a neighbouring partition lies in.
enum H264MbSelector : uint8_t
{
    kMbLeft,
    kMbTop,
    kMbTopRight,
    kMbTopLeft,
    kMbCurrent,
    kMbNone
};

enum H264NeighbourName : int
{
    kNeighbourA,
    kNeighbourB,
    kNeighbourC,
    kNeighbourD
};

/// Maps a shape to its entry of g_auMbNeighbourLoc.
inline constexpr uint8_t g_au8PartShapeLoc[kShapeCount] = {
    0,  0,  1,  2,  3,                  //
    2,  2,  4,  5,  6,  5,  6,  7,  8,  //
    3,  3,  9,  10, 11, 10, 11, 12, 13, //
    14, 14, 15, 16, 17, 16, 17, 18, 19, //
    20, 20, 21, 22, 23, 22, 23, 24, 25,
};

/// One byte per neighbour, A lowest and D highest: an H264MbSelector, then a 4x4 block.
inline constexpr uint32_t g_auMbNeighbourLoc[] = {
    0x3F2A1A05, 0x0750420D, 0x3F1E1A05, 0x1B2A1E41, 0x05504007, 0x3F1B1A05, 0x1A1E1B40, 0x05414007, 0x40504142,
    0x41504443, 0x1B1F1E41, 0x1E2A1F44, 0x41454443, 0x44504546, 0x0746420D, 0x0D50480F, 0x0743420D, 0x42464348,
    0x0D49480F, 0x4850494A, 0x43504649, 0x49504C4B, 0x43474649, 0x4650474C, 0x494D4C4B, 0x4C504D4E,
};

struct H264BlockLocation
{
    H264MbSelector eMb;
    uint8_t u8Block;
};

constexpr H264BlockLocation NeighbourOf(int shape, H264NeighbourName name)
{
    const uint32_t location = g_auMbNeighbourLoc[g_au8PartShapeLoc[shape]] >> (8 * name);
    return {static_cast<H264MbSelector>((location >> 4) & 15), static_cast<uint8_t>(location & 15)};
}

} // namespace zt
