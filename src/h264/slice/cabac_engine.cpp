/*
 * Prepares what the inline engine works on. The successor table is built at compile time from the
 * two tables of the standard; its entries are complete contexts, so adapting to a bin is a single
 * copy. At run time a slice first gets its contexts from its QP, and then the engine is loaded
 * with the first bits of the stream.
 */
#include "h264/slice/cabac_engine.h"

namespace zt
{
namespace
{

// rangeTabLPS, Table 9-44.
constexpr uint8_t kRangeTabLps[kCabacStateCount][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205}, {116, 142, 169, 195},
    {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166}, {95, 116, 137, 158},  {90, 110, 130, 150},
    {85, 104, 123, 142},  {81, 99, 117, 135},   {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},
    {66, 80, 95, 110},    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},     {41, 50, 59, 69},
    {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},     {33, 41, 48, 56},     {32, 39, 46, 53},
    {30, 37, 43, 50},     {29, 35, 41, 48},     {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},
    {23, 28, 33, 39},     {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},     {14, 18, 21, 24},
    {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},     {12, 14, 17, 20},     {11, 14, 16, 19},
    {11, 13, 15, 18},     {10, 12, 15, 17},     {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},
    {8, 10, 12, 14},      {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2},
};

// transIdxLPS, Table 9-45. transIdxMPS counts up to kLastAdaptiveState.
constexpr uint8_t kTransIdxLps[kCabacStateCount] = {
    0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12, 13, 13, 15, 15, 16, 16,
    18, 18, 19, 19, 21, 21, 22, 22, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30,
    31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63,
};
constexpr uint32_t kLastAdaptiveState = 62;

// Packs the four LPS ranges into one word, a byte for each quarter. The rotation to the right by 8
// * quarter is what Decision undoes with its rotation to the left.
constexpr CabacContext ContextOf(uint32_t stateIndex, uint32_t mostProbable)
{
    uint32_t lpsRanges = 0;
    for (int quarter = 0; quarter < 4; ++quarter)
        lpsRanges |= std::rotr(uint32_t{kRangeTabLps[stateIndex][quarter]} << kCabacRangeShift, 8 * quarter);
    const uint32_t successors = 4 * stateIndex + 2 * mostProbable;
    // The bin equals valMPS here. State 10 with valMPS 1 gives 4 * 10 + 2 + 1 = 43, and flipping
    // the lowest bit gives 42, the entry for the other bin.
    return {lpsRanges, successors + mostProbable};
}

} // namespace

constinit const std::array<CabacContext, 4 * kCabacStateCount> g_astCabacSuccessors = [] {
    std::array<CabacContext, 4 * kCabacStateCount> table{};
    for (uint32_t state = 0; state < kCabacStateCount; ++state)
    {
        for (uint32_t mps = 0; mps < 2; ++mps)
        {
            const uint32_t afterMps = ContextOf(state, mps).u32MpsSuccessor;
            table[afterMps] = ContextOf(std::min(state + 1, kLastAdaptiveState), mps);
            // In state 0 a least probable symbol swaps valMPS and leaves the state at 0: from
            // valMPS 0, entry 1 holds state 0 with valMPS 1.
            table[afterMps ^ 1] = ContextOf(kTransIdxLps[state], state == 0 ? 1 - mps : mps);
        }
    }
    return table;
}();

void H264D_CabacInitContexts(CabacContexts& contexts, bool intraSlice, uint32_t cabacInitIdc, int32_t sliceQp)
{
    const uint32_t column = intraSlice ? 0 : 1 + cabacInitIdc;
    for (size_t i = 0; i < contexts.size(); ++i)
    {
        const CabacInitPair pair = g_astCabacInitPairs[i][column];
        // The clamp keeps the state index within 0 to 62. A value of 70 becomes state 6 with
        // valMPS 1, and 57 becomes state 6 with valMPS 0.
        const auto preCtxState = uint32_t(std::clamp(((pair.s8M * sliceQp) >> 4) + pair.s8N, 1, 126));
        contexts[i] = preCtxState <= 63 ? ContextOf(63 - preCtxState, 0) : ContextOf(preCtxState - 64, 1);
    }
}

void H264D_CabacInitEngine(CabacState& state, const H264BitReader& reader)
{
    state.pu8Next = reader.pu8Buf + std::min(reader.u32BitPos / 8, reader.u32Size);
    state.pu8End = reader.pu8Buf + reader.u32Size;
    state.u32Range = 510U << kCabacRangeShift;
    // Puts the first fetched bit at the top of the word and the marker at the top of the lower
    // half, so the next fetch comes once a half word has been used.
    state.value = CCabacEngine::Fetch(state) << (CabacState::kFetchBits - 1);
}

} // namespace zt
