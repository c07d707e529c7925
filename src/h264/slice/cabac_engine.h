// The arithmetic decoding engine of H.264 clause 9.3.3.2.
//
// Every bin needs the range that the bin before it left, so the speed of CABAC is the length of that chain of
// dependent instructions. The contexts and the registers are laid out to keep memory accesses out of it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "h264/bit_reader.h"

namespace zt
{

/// codIRange and codIOffset have nine bits, and are kept at the top of their words.
constexpr uint32_t kCabacRangeBits = 9;
constexpr uint32_t kCabacRangeShift = 32 - kCabacRangeBits;

/// A context variable, which carries its own row of Table 9-44.
struct alignas(8) CabacContext
{
    /// Rotated left by 8 * qCodIRangeIdx, it has codIRangeLPS at kCabacRangeShift.
    uint32_t u32LpsRanges;
    /// The entry of g_astCabacSuccessors that follows a most probable symbol; its lowest bit is valMPS.
    uint32_t u32MpsSuccessor;
};

constexpr uint32_t kCabacStateCount = 64;

/// What a context becomes (Table 9-45), by 4 * pStateIdx + 2 * valMPS + the bin.
extern const std::array<CabacContext, 4 * kCabacStateCount> g_astCabacSuccessors;

constexpr uint32_t kCabacContextCount = 460;
using CabacContexts = std::array<CabacContext, kCabacContextCount>;

/// m and n of clause 9.3.1.1.
struct CabacInitPair
{
    int8_t s8M;
    int8_t s8N;
};

/// By ctxIdx: for I slices, then for P slices with cabac_init_idc 0, 1 and 2.
extern const CabacInitPair g_astCabacInitPairs[kCabacContextCount][4];

/// The engine between two runs of bins.
///
/// `value` is one machine word. From the top down it holds codIOffset, the bits of the stream that have been fetched
/// but not yet used, a single 1 that marks their end, and zeros. Renormalising shifts the marker up; when it leaves
/// the lower half, half a word is fetched. So no counter has to be kept.
struct CabacState
{
    using Word = uintptr_t;
    static constexpr uint32_t kWordBits = 8 * sizeof(Word);
    static constexpr uint32_t kFetchBits = kWordBits / 2;

    Word value;
    uint32_t u32Range;
    const uint8_t* pu8Next;
    const uint8_t* pu8End; ///< of the unit
    CabacContexts astContexts;
};

void H264D_CabacInitContexts(CabacContexts& contexts, bool intraSlice, uint32_t cabacInitIdc, int32_t sliceQp);

/// Starts the engine at the reader's position, which is a byte boundary (clause 9.3.1.2).
void H264D_CabacInitEngine(CabacState& state, const H264BitReader& reader);

/// Moves the reader to the position that the bit-serial engine of the standard has reached.
inline void H264D_CabacSyncReader(const CabacState& state, H264BitReader& reader)
{
    const uint32_t unusedBits = CabacState::kWordBits - kCabacRangeBits - 1 - uint32_t(std::countr_zero(state.value));
    reader.u32BitPos = 8 * uint32_t(state.pu8Next - reader.pu8Buf) - unusedBits;
}

/// Decodes bins with the range and the offset in registers, and puts them back into the CabacState when it goes out of
/// scope. Only one may exist for a state at a time.
class CCabacEngine
{
public:
    explicit CCabacEngine(CabacState& state) : m_state(state), m_value(state.value), m_range(state.u32Range) {}
    CCabacEngine(const CCabacEngine&) = delete;
    CCabacEngine& operator=(const CCabacEngine&) = delete;

    ~CCabacEngine()
    {
        m_state.value = m_value;
        m_state.u32Range = m_range;
    }

    /// DecodeDecision. Selecting with masks in place of the branch measures no faster, and needs more registers.
    uint32_t Decision(size_t contextIndex)
    {
        constexpr uint32_t kLpsRangeMask = 0xFFU << kCabacRangeShift;
        CabacContext& context = m_state.astContexts[contextIndex];
        const int eightTimesQuarter = int(m_range >> (kCabacRangeShift + 3)) & 24;
        const uint32_t lpsRange = std::rotl(context.u32LpsRanges, eightTimesQuarter) & kLpsRangeMask;

        uint32_t successor = context.u32MpsSuccessor;
        m_range -= lpsRange;
        if (Offset() < m_range)
        {
            RenormaliseAfterMps();
        }
        else
        {
            successor ^= 1;
            m_value -= Widen(m_range);
            m_range = lpsRange;
            Renormalise(uint32_t(__builtin_clz(lpsRange)));
        }
        context = g_astCabacSuccessors[successor];
        return successor & 1;
    }

    /// DecodeBypass.
    uint32_t Bypass()
    {
        // Halving the range stands for doubling the offset, for which the word has no room.
        const uint32_t half = m_range / 2;
        const uint32_t bin = Offset() >= half ? 1 : 0;
        m_value -= Widen(half & (0 - bin));
        ShiftValue(1);
        return bin;
    }

    /// Gives `magnitude` the sign that a bypass bin tells.
    int32_t BypassSign(uint32_t magnitude)
    {
        const uint32_t negative = 0 - Bypass();
        return int32_t((magnitude ^ negative) - negative);
    }

    /// An Exp-Golomb code of order `order` in bypass bins (clause 9.3.2.3), cut off at 16 suffix bits.
    uint32_t BypassExpGolomb(uint32_t order)
    {
        constexpr uint32_t kMaxSuffixBits = 16;
        uint32_t bits = order;
        while (Bypass() != 0 && bits < kMaxSuffixBits)
            ++bits;
        uint32_t value = 1;
        for (; bits > 0; --bits)
            value = 2 * value + Bypass();
        return value - (1U << order);
    }

    /// DecodeTerminate.
    bool Terminate()
    {
        m_range -= 2U << kCabacRangeShift;
        if (Offset() >= m_range)
            return true;
        RenormaliseAfterMps();
        return false;
    }

    /// The next half word of the stream with a marker behind it. Past the unit's end the bits are zero, and the
    /// position soon stops moving.
    static CabacState::Word Fetch(CabacState& state)
    {
        const auto bytes = LoadBe<uint32_t>(state.pu8Next);
        state.pu8Next = std::min(state.pu8Next + CabacState::kFetchBits / 8, state.pu8End + kBitReaderPadding / 2);
        return 2 * Word{bytes >> (32 - CabacState::kFetchBits)} + 1;
    }

private:
    using Word = CabacState::Word;

    /// codIOffset on the scale of the range. The bits below it never change a comparison.
    uint32_t Offset() const { return uint32_t(m_value >> (CabacState::kWordBits - 32)); }

    static Word Widen(uint32_t range) { return Word{range} << (CabacState::kWordBits - 32); }

    void Renormalise(uint32_t shift)
    {
        m_range <<= shift;
        ShiftValue(shift);
    }

    /// At least half of the range is left, so one step at most is needed.
    void RenormaliseAfterMps() { Renormalise(~m_range >> 31); }

    void ShiftValue(uint32_t shift)
    {
        constexpr Word kUpperHalf = Word{1} << CabacState::kFetchBits;
        m_value <<= shift;
        if (m_value % kUpperHalf == 0) [[unlikely]]
        {
            // The new bits begin where the old marker stands.
            const int overshoot = __builtin_ctz(uint32_t(m_value >> CabacState::kFetchBits));
            m_value += (Fetch(m_state) - kUpperHalf) << overshoot;
        }
    }

    CabacState& m_state;
    Word m_value;
    uint32_t m_range;
};

} // namespace zt
