/*
 * Turns the scaling lists of parameter sets into weight tables in raster order, and defines the
 * flat and default tables used where a set sends none. Coded lists and the constants below are in
 * zig-zag order; kZigZag puts both in place, for the constants at compile time.
 * H264D_ReadScalingLists overwrites a copy of the caller's fall-back, list by list. No error is
 * returned from here: the parameter set parser tests for an overrun once the set is read.
 */
#include "h264/syntax/scaling_lists.h"

#include <algorithm>
#include <cstddef>

namespace zt
{
namespace
{

template <size_t Count>
using ScalingList = std::array<uint8_t, Count>;

constexpr size_t kPlanesPerKind = 3;

/// The raster positions of a square block in zig-zag order (clauses 8.5.6 and 8.5.7).
template <size_t Count>
constexpr ScalingList<Count> kZigZag = [] {
    constexpr size_t side = Count == 16 ? 4 : 8;
    ScalingList<Count> order{};
    size_t next = 0;
    for (size_t diagonal = 0; next < Count; ++diagonal)
    {
        // Odd diagonals run down from the top edge and even ones up from the left, so a 4x4 block
        // gives 0, 1, 4, 8, 5, 2 and so on. Past the longest diagonal, steps that fall outside the
        // block are skipped.
        for (size_t step = 0; step <= diagonal; ++step)
        {
            const size_t y = diagonal % 2 != 0 ? step : diagonal - step;
            const size_t x = diagonal - y;
            if (x < side && y < side)
                order[next++] = static_cast<uint8_t>(y * side + x);
        }
    }
    return order;
}();

template <size_t Count>
constexpr ScalingList<Count> FromZigZag(const ScalingList<Count>& values)
{
    ScalingList<Count> raster{};
    for (size_t i = 0; i < Count; ++i)
        raster[kZigZag<Count>[i]] = values[i];
    return raster;
}

constexpr auto kDefault4x4Intra = FromZigZag<16>({6, 13, 13, 20, 20, 20, 28, 28, 28, 28, 32, 32, 32, 37, 37, 42});
constexpr auto kDefault4x4Inter = FromZigZag<16>({10, 14, 14, 20, 20, 20, 24, 24, 24, 24, 27, 27, 27, 30, 30, 34});
constexpr auto kDefault8x8Intra =
    FromZigZag<64>({6,  10, 10, 13, 11, 13, 16, 16, 16, 16, 18, 18, 18, 18, 18, 23, 23, 23, 23, 23, 23, 25,
                    25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27, 27, 27, 27, 29, 29, 29, 29, 29, 29, 29, 31,
                    31, 31, 31, 31, 31, 33, 33, 33, 33, 33, 36, 36, 36, 36, 38, 38, 38, 40, 40, 42});
constexpr auto kDefault8x8Inter =
    FromZigZag<64>({9,  13, 13, 15, 13, 15, 17, 17, 17, 17, 19, 19, 19, 19, 19, 21, 21, 21, 21, 21, 21, 22,
                    22, 22, 22, 22, 22, 22, 24, 24, 24, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 27,
                    27, 27, 27, 27, 27, 28, 28, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 33, 33, 35});

/// scaling_list(): a weight of 0 repeats the last weight to the end, or as the first asks for the default list.
template <size_t Count>
ScalingList<Count> ReadList(const ScalingList<Count>& defaultList, H264BitReader& bits)
{
    constexpr uint8_t kInitialWeight = 8;

    ScalingList<Count> list{};
    uint8_t last = kInitialWeight;
    uint8_t next = kInitialWeight;
    for (size_t i = 0; i < Count; ++i)
    {
        // Once next is 0 no more bits are read and last fills the rest: differences 2, 0, -10 give
        // 10 throughout. The sum is unsigned and cut to 8 bits, so 250 plus 10 wraps to 4 and no
        // difference can overflow.
        if (next != 0)
            next = static_cast<uint8_t>(last + static_cast<uint32_t>(H264D_ReadSe(bits)));
        if (next != 0)
            last = next;
        else if (i == 0)
            return defaultList;
        list[kZigZag<Count>[i]] = last;
    }
    return list;
}

} // namespace

constexpr H264ScalingLists g_stFlatScalingLists = [] {
    constexpr uint8_t kFlatWeight = 16;
    H264ScalingLists lists{};
    for (auto& list : lists.au8List4x4)
        list.fill(kFlatWeight);
    for (auto& list : lists.au8List8x8)
        list.fill(kFlatWeight);
    return lists;
}();

constexpr H264ScalingLists g_stDefaultScalingLists = {
    {kDefault4x4Intra, kDefault4x4Intra, kDefault4x4Intra, kDefault4x4Inter, kDefault4x4Inter, kDefault4x4Inter},
    {kDefault8x8Intra, kDefault8x8Inter},
};

H264ScalingLists H264D_ReadScalingLists(const H264ScalingLists& fallBack, bool with8x8, H264BitReader& bits)
{
    H264ScalingLists lists = fallBack;
    // Lists 0 and 3 are luma and keep the fall-back when absent. The others copy their predecessor
    // as it now stands: if only list 0 is sent, 1 and 2 become equal to it, while 4 and 5 take the
    // fall-back's list 3.
    for (size_t i = 0; i < lists.au8List4x4.size(); ++i)
    {
        if (H264D_ReadFlag(bits))
            lists.au8List4x4[i] = ReadList(g_stDefaultScalingLists.au8List4x4[i], bits);
        else if (i % kPlanesPerKind != 0)
            lists.au8List4x4[i] = lists.au8List4x4[i - 1];
    }
    for (size_t i = 0; with8x8 && i < lists.au8List8x8.size(); ++i)
    {
        if (H264D_ReadFlag(bits))
            lists.au8List8x8[i] = ReadList(g_stDefaultScalingLists.au8List8x8[i], bits);
    }
    return lists;
}

} // namespace zt
