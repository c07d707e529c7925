/*
 * Lists kernel calls by name and fills the memory they work on. A case looks its kernel up in the
 * table it is given and leaves its results in the arena, so one list serves any kernel set, and
 * two sets can be compared by running a case on equal arenas. FillArena has to run first, because
 * the cases take offsets and flags from arena.choice as well as their samples from the arena. The
 * same generator state gives the same arena, so a difference can be reproduced.
 */
#include "h264/kernels/kernel_cases.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace zt
{
namespace
{

using Table = H264KernelTable;
constexpr ptrdiff_t kStride = KernelArena::kStride;

// Both ends are included: for -2 and 2 the remainder modulo 5 is 0 to 4, giving -2 to 2. Unlike
// the standard distributions, this yields the same values from a seed whatever the standard
// library.
int Between(std::mt19937& random, int lowest, int highest)
{
    return lowest + static_cast<int>(random() % static_cast<uint32_t>(highest - lowest + 1));
}

template <typename Value>
void FillValues(std::span<Value> values, std::mt19937& random, int lowest, int highest)
{
    enum Texture
    {
        kNoise,
        kExtremes,
        kSmooth
    };
    // Draws of 2 and 3 both end as kSmooth, so about half of the fills are smooth. Their small
    // differences get past the loop filter's thresholds, which those of noise seldom do.
    const int texture = std::min<int>(Between(random, 0, 3), kSmooth);
    const int level = random() % 2 != 0 ? Between(random, lowest, highest) : std::clamp(0, lowest, highest);
    const int spread = 1 << Between(random, 0, 5);
    for (Value& value : values)
    {
        if (texture == kSmooth)
            value = static_cast<Value>(std::clamp(level + Between(random, -spread, spread), lowest, highest));
        else if (texture == kExtremes)
            value = static_cast<Value>(random() % 2 != 0 ? lowest : highest);
        else
            value = static_cast<Value>(Between(random, lowest, highest));
    }
}

/// Mostly alike, so that each single difference gets to decide a strength.
void FillMotion(H264MbMotionRec& motion, std::mt19937& random, bool twoLists, bool farApart)
{
    const auto rarely = [&] { return random() % 8 == 0 ? 1 : 0; };
    const auto component = [&] {
        // INT16_MAX + 1 wraps to -32768 in the cast. Next to components of -2 to 2 such values
        // give differences that overflow 16 bits, such as 32767 - (-2) = 32769.
        return static_cast<int16_t>(farApart && rarely() != 0 ? INT16_MAX + Between(random, 0, 1)
                                                              : Between(random, -2, 2));
    };
    for (int block = 0; block < kMbBlocks; ++block)
    {
        motion.astMvL0[block] = {component(), component()};
        motion.astMvL1[block] = {component(), component()};
    }
    for (int quadrant = 0; quadrant < kMbQuadrants; ++quadrant)
    {
        // With two lists, a reference is 0 or, once in eight, -1 for unused, so some quadrants use
        // one list or none. With one list, list 1 is unused throughout and list 0 spans 0 to 31.
        motion.as8RefIdxL0[quadrant] = static_cast<int8_t>(twoLists ? -rarely() : Between(random, 0, 31));
        motion.as8RefIdxL1[quadrant] = static_cast<int8_t>(twoLists ? -rarely() : -1);
        // A nonzero value has one set bit at a random position, so a comparison that drops some of
        // the 32 bits is noticed.
        motion.as32RefPocL0[quadrant] = rarely() << Between(random, 0, 31);
        motion.as32RefPocL1[quadrant] = rarely();
        motion.au8RefStructL0[quadrant] = static_cast<uint8_t>(rarely());
        motion.au8RefStructL1[quadrant] = static_cast<uint8_t>(rarely());
    }
}

H264EdgeLimits RandomLimits(std::mt19937& random)
{
    // The multiplication copies one value into all four bytes: 5 becomes 0x05050505. The alpha
    // bytes share one value too, from 7 to 255, but each is 0 one time in four, which turns the
    // filter off for its part of the edge. The bytes of u32Tc0 are drawn one by one.
    H264EdgeLimits limits = {0, static_cast<uint32_t>(Between(random, 0, 18)) * 0x01010101U, 0};
    const auto alpha = static_cast<uint32_t>(UINT8_MAX >> Between(random, 0, 5));
    for (int shift = 0; shift < 32; shift += 8)
    {
        limits.u32Alpha |= (random() % 4 != 0 ? alpha : 0) << shift;
        limits.u32Tc0 |= static_cast<uint32_t>(Between(random, 0, 25)) << shift;
    }
    return limits;
}

H264McRequest McRequest(KernelArena& arena, int chromaVariant)
{
    // Four rows down and three columns in leave room for the two samples that the six-tap filter
    // reads above and to the left. The rest of the offset covers all 16 alignments.
    const uint8_t* source = arena.reference + 4 * kStride + 3 + arena.choice % 16;
    const auto fraction = [&](int bit) {
        // Bit 0 of the variant decides whether the first fraction is zero, bit 1 the second; a set
        // bit gives 1 to 7. Variant 2 thus has 0 and 1 + (choice >> 12) % 7.
        return (chromaVariant >> bit & 1) * static_cast<int32_t>(1 + (arena.choice >> (4 + 8 * bit)) % 7);
    };
    // The last destination lies eight rows below the one before, enough for the tallest chroma
    // block.
    return {source,      source,      source + 24,   kStride,       kStride,
            fraction(0), fraction(1), arena.Block(), arena.Block(), arena.Block() + 8 * kStride,
            kStride};
}

struct CaseList
{
    std::vector<KernelCase> cases;

    /// `call(kernel, arena, index)` runs one member of a family.
    template <typename Kernel, typename Call>
    void AddFamily(const std::string& name, Kernel* const* Table::*family, int members, Call call)
    {
        // Everything is captured by value, since the case outlives this call. The member pointer
        // is followed only when the case runs, with the table passed then.
        for (int i = 0; i < members; ++i)
            cases.push_back({name + "/" + std::to_string(i),
                             [=](const Table& table, KernelArena& arena) { call((table.*family)[i], arena, i); }});
    }

    void Add(const char* name, void (*run)(const Table&, KernelArena&)) { cases.push_back({name, run}); }
};

void AddPredictionCases(CaseList& list)
{
    const auto intra = [](H264IntraPredFn* kernel, KernelArena& a, int) {
        kernel(a.mb.stWorkY.Origin(), a.mb.as16ResY, a.choice % 16);
    };
    list.AddFamily("IntraPred4x4", &Table::ppfnIntraPred4x4, 9, intra);
    list.AddFamily("IntraPred8x8", &Table::ppfnIntraPred8x8, 9, intra);
    list.AddFamily("IntraPred16x16", &Table::ppfnIntraPred16x16, 4, intra);
    list.AddFamily("IntraPredChroma", &Table::ppfnIntraPredChroma, 4, intra);

    const auto motion = [](H264McFn* kernel, KernelArena& a, int member) { kernel(McRequest(a, member)); };
    list.AddFamily("LumaMc4x4", &Table::ppfnLumaMc4x4, 16, motion);
    list.AddFamily("LumaMc4x8", &Table::ppfnLumaMc4x8, 16, motion);
    list.AddFamily("LumaMc8x4", &Table::ppfnLumaMc8x4, 16, motion);
    list.AddFamily("LumaMc8x8", &Table::ppfnLumaMc8x8, 16, motion);
    list.AddFamily("LumaMc8x16", &Table::ppfnLumaMc8x16, 16, motion);
    list.AddFamily("LumaMc16x8", &Table::ppfnLumaMc16x8, 16, motion);
    list.AddFamily("LumaMc16x16", &Table::ppfnLumaMc16x16, 16, motion);
    list.AddFamily("ChromaMc4x2", &Table::ppfnChromaMc4x2, 4, motion);
    list.AddFamily("ChromaMc4x4", &Table::ppfnChromaMc4x4, 4, motion);
    list.AddFamily("ChromaMc4x8", &Table::ppfnChromaMc4x8, 4, motion);
    list.AddFamily("ChromaMc8x4", &Table::ppfnChromaMc8x4, 4, motion);
    list.AddFamily("ChromaMc8x8", &Table::ppfnChromaMc8x8, 4, motion);
}

void AddResidualCases(CaseList& list)
{
    list.Add("Idct4x4", [](const Table& t, KernelArena& a) {
        t.pfnIdct4x4(a.mb.as16Coeff, a.mb.as16ResY + g_au8Blk4x4Offset[a.choice % 16]);
    });
    list.Add("Idct8x8", [](const Table& t, KernelArena& a) { t.pfnIdct8x8(a.mb.as16Coeff, a.mb.as16ResY); });

    // The weighted members are the same functions in both sets.
    list.AddFamily("Recon8x8", &Table::ppfnRecon8x8, kPredListsCount, [](H264Recon8x8Fn* kernel, KernelArena& a, int) {
        kernel({a.Block(), kStride, a.mb.as16ResCb, a.reference});
    });
}

void AddFilterCases(CaseList& list)
{
    list.Add("DeblockBsLeft", [](const Table& t, KernelArena& a) {
        t.pfnDeblockBsLeft(a.motion[0], a.motion[1], a.neighbour[0], a.neighbour[1], a.choice % 2, a.strengths);
    });
    list.Add("DeblockBsTop", [](const Table& t, KernelArena& a) {
        t.pfnDeblockBsTop(a.motion[0], a.motion[1], a.neighbour[0], a.neighbour[1], a.choice % 2, a.strengths);
    });
    list.Add("DeblockBsInnerZero", [](const Table& t, KernelArena& a) { t.pfnDeblockBsInnerZero(a.strengths); });
    list.Add("DeblockBsInnerCoef",
             [](const Table& t, KernelArena& a) { t.pfnDeblockBsInnerCoef(a.neighbour[0], a.strengths); });
    list.Add("LoopFilterLumaBsLt4",
             [](const Table& t, KernelArena& a) { t.pfnLoopFilterLumaBsLt4(a.Block(), kStride, a.limits[0]); });
    list.Add("LoopFilterLumaBs4",
             [](const Table& t, KernelArena& a) { t.pfnLoopFilterLumaBs4(a.Block(), a.limits[0]); });
    // The second block sits 24 bytes to the right in the same rows, which keeps it clear of the
    // first.
    list.Add("LoopFilterChromaBsLt4", [](const Table& t, KernelArena& a) {
        t.pfnLoopFilterChromaBsLt4(a.Block(), a.Block() + 24, kStride, a.limits[0], a.limits[1]);
    });
    list.Add("LoopFilterChromaBs4",
             [](const Table& t, KernelArena& a) { t.pfnLoopFilterChromaBs4(a.Block(), a.limits[0], a.limits[1]); });
}

void AddMoverCases(CaseList& list)
{
    list.Add("Transpose8x8", [](const Table& t, KernelArena& a) {
        // Starting four columns before the block edge puts half of the eight on each side; the 4x8
        // movers below start two before it for the same reason.
        t.pfnTranspose8x8(a.Block() - 4, a.Block() + 20, kStride, a.reference);
    });
    list.Add("LoadCols4x8T", [](const Table& t, KernelArena& a) {
        t.pfnLoadCols4x8T(a.Block() - 2, a.Block() + 22, kStride, a.reference);
    });
    list.Add("StoreCols4x8T", [](const Table& t, KernelArena& a) {
        t.pfnStoreCols4x8T(a.Block() - 2, a.Block() + 22, kStride, a.reference);
    });
    list.Add("LoadRows2x8",
             [](const Table& t, KernelArena& a) { t.pfnLoadRows2x8(a.Block(), a.Block() + 24, kStride, a.reference); });
    list.Add("CopyRow8", [](const Table& t, KernelArena& a) { t.pfnCopyRow8(a.reference, a.Block()); });
    list.Add("LoadRows4x16",
             [](const Table& t, KernelArena& a) { t.pfnLoadRows4x16(a.Block(), kStride, a.reference); });
    list.Add("StoreRows3x16",
             [](const Table& t, KernelArena& a) { t.pfnStoreRows3x16(a.Block(), kStride, a.reference); });
    list.Add("StoreMbLuma",
             [](const Table& t, KernelArena& a) { t.pfnStoreMbLuma(a.Block(), a.mb.stWorkY.Origin(), kStride); });
    list.Add("StoreMbChroma", [](const Table& t, KernelArena& a) {
        t.pfnStoreMbChroma(a.Block(), a.Block() + 24, a.mb.stWorkY.Origin(), a.mb.stWorkCr.Origin(), kStride);
    });
}

void DeinterlaceLine(const Table& table, KernelArena& arena)
{
    table.pfnDeinterlaceField(arena.stillCounters, arena.picture, arena.picture + 8 * kStride, arena.reference,
                              kStride);
}

} // namespace

std::vector<KernelCase> AllKernelCases()
{
    CaseList list;
    AddPredictionCases(list);
    AddResidualCases(list);
    AddFilterCases(list);
    AddMoverCases(list);
    list.Add("DeinterlaceField", DeinterlaceLine);
    return list.cases;
}

void FillArena(KernelArena& arena, std::mt19937& random)
{
    // Up to 512 either way is more than a sample can hold, so sums with a prediction pass both 0
    // and 255 and have to be clipped.
    constexpr int kLargestResidual = 512;
    // Noise goes over the entire object first, padding included, so that no byte is unset when
    // arenas are compared; choice and the strengths get no other value. The steps below replace
    // parts of it and so must follow.
    std::generate_n(reinterpret_cast<uint8_t*>(&arena), sizeof arena, [&] { return static_cast<uint8_t>(random()); });
    FillValues<uint8_t>(arena.picture, random, 0, UINT8_MAX);
    FillValues<uint8_t>(arena.reference, random, 0, UINT8_MAX);
    FillValues<uint8_t>(arena.mb.stWorkY.au8Samples, random, 0, UINT8_MAX);
    FillValues<int16_t>(arena.mb.as16Coeff, random, INT16_MIN, INT16_MAX);
    FillValues<int16_t>(arena.mb.as16ResY, random, -kLargestResidual, kLargestResidual);
    FillValues<int16_t>(arena.mb.as16ResCb, random, -kLargestResidual, kLargestResidual);

    for (ptrdiff_t x = 0; x < kStride; x += 2)
        arena.stillCounters[x] = arena.stillCounters[x + 1] = static_cast<uint8_t>(Between(random, 0, 3));

    // Drawn once for both sides, since the motion on the two sides of an edge is compared with
    // each other.
    const bool twoLists = random() % 4 == 0;
    const bool farApart = random() % 4 == 0;
    for (int side = 0; side < 2; ++side)
    {
        FillMotion(arena.motion[side], random, twoLists, farApart);
        for (uint8_t& coded : arena.neighbour[side].au8Coded)
            coded = random() % 5 == 0 ? 1 : 0;
        arena.limits[side] = RandomLimits(random);
    }
}

} // namespace zt
