// The arithmetic decoding engine of H.264 clause 9.3.3.2.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "h264/bit_reader.h"

namespace zt
{

/// 2 * pStateIdx + valMPS. An enumeration, so that the compiler knows that storing one changes nothing else.
enum class CabacContext : uint8_t
{
};

constexpr CabacContext MakeCabacContext(uint32_t stateIndex, uint32_t mostProbable)
{
    return CabacContext(2 * stateIndex + mostProbable);
}

constexpr uint32_t kCabacContextCount = 460;
using CabacContexts = std::array<CabacContext, kCabacContextCount>;

/// The engine between two runs of bins.
///
/// `value` is one machine word. From the top down it holds codIOffset, the bits of the stream that have been fetched
/// but not yet used, a single 1 that marks their end, and zeros. Renormalising shifts the marker up; when it leaves
/// the lower half, half a word is fetched. So no counter has to be kept.
struct CabacState
{
    using Word = uintptr_t;
    static constexpr uint32_t kFetchBits = 4 * sizeof(Word);
    static constexpr uint32_t kOffsetShift = kFetchBits + 1;

    Word value;
    uint32_t u32Range; ///< codIRange
    const uint8_t* pu8Next;
    const uint8_t* pu8End; ///< of the unit
    CabacContexts aContexts;
};

void H264D_CabacInitContexts(CabacContexts& contexts, bool intraSlice, uint32_t cabacInitIdc, int32_t sliceQp);

/// Starts the engine at the reader's position, which is a byte boundary (clause 9.3.1.2).
void H264D_CabacInitEngine(CabacState& state, const H264BitReader& reader);

/// Moves the reader to the position that the bit-serial engine of the standard has reached.
inline void H264D_CabacSyncReader(const CabacState& state, H264BitReader& reader)
{
    const uint32_t unusedBits = CabacState::kFetchBits - uint32_t(std::countr_zero(state.value));
    reader.u32BitPos = 8 * uint32_t(state.pu8Next - reader.pu8Buf) - unusedBits;
}

namespace cabac_tables
{

constexpr uint32_t kContextValues = 128;

/// Table 9-44, as [qCodIRangeIdx][CabacContext].
extern const std::array<std::array<uint8_t, kContextValues>, 4> g_au8LpsRange;
/// Table 9-45, as [CabacContext][whether the bin was the least probable symbol].
extern const std::array<std::array<CabacContext, 2>, kContextValues> g_aNextContext;
/// How far a range must be shifted to reach 256.
extern const std::array<uint8_t, 512> g_au8RenormShift;

} // namespace cabac_tables

/// Decodes bins with the range and the offset in registers, and puts them back into the CabacState when it goes out of
/// scope. Only one may exist for a state at a time.
///
/// Which symbol a bin is cannot be predicted, so the engine selects with masks and does not branch on it.
class CCabacEngine
{
public:
    explicit CCabacEngine(CabacState& state) : m_state(state), m_value(state.value), m_range(state.u32Range) {}
    CCabacEngine(const CCabacEngine&) = delete;
    CCabacEngine& operator=(const CCabacEngine&) = delete;

    [[gnu::always_inline]] ~CCabacEngine()
    {
        m_state.value = m_value;
        m_state.u32Range = m_range;
    }

    /// DecodeDecision.
    [[gnu::always_inline]] uint32_t Decision(size_t contextIndex)
    {
        using namespace cabac_tables;
        CabacContext& context = m_state.aContexts[contextIndex];
        const auto state = uint32_t(context);
        const uint32_t lpsRange = g_au8LpsRange[(m_range >> 6) & 3][state];
        m_range -= lpsRange;

        const Word isLps = TakeRangeIfReached();
        m_range += (lpsRange - m_range) & uint32_t(isLps);
        context = g_aNextContext[state][isLps & 1];
        Renormalise(g_au8RenormShift[m_range]);
        return (state ^ uint32_t(isLps)) & 1;
    }

    /// DecodeBypass.
    [[gnu::always_inline]] uint32_t Bypass() { return uint32_t(BypassMask()) & 1; }

    /// Gives `magnitude` the sign that a bypass bin tells.
    [[gnu::always_inline]] int32_t BypassSign(uint32_t magnitude)
    {
        const auto negative = uint32_t(BypassMask());
        return int32_t((magnitude ^ negative) - negative);
    }

    /// An Exp-Golomb code of order `order` in bypass bins (clause 9.3.2.3), cut off at 16 suffix bits.
    [[gnu::always_inline]] uint32_t BypassExpGolomb(uint32_t order)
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
    [[gnu::always_inline]] bool Terminate()
    {
        m_range -= 2;
        if (m_value >= Word{m_range} << CabacState::kOffsetShift)
            return true;
        Renormalise(m_range < 256 ? 1 : 0);
        return false;
    }

    /// The next half word of the stream. Past the unit's end it is zero, and the position soon stops moving.
    [[gnu::always_inline]] static CabacState::Word Fetch(CabacState& state)
    {
        const auto bytes = LoadBe<uint32_t>(state.pu8Next);
        state.pu8Next = std::min(state.pu8Next + CabacState::kFetchBits / 8, state.pu8End + kBitReaderPadding / 2);
        return bytes >> (32 - CabacState::kFetchBits);
    }

private:
    using Word = CabacState::Word;

    /// If the offset has reached the range, takes the range off it and returns all ones; else returns 0.
    [[gnu::always_inline]] Word TakeRangeIfReached()
    {
        // The marker keeps the two from ever being equal.
        const Word range = Word{m_range} << CabacState::kOffsetShift;
        const auto reached = Word(std::make_signed_t<Word>(range - m_value) >> (8 * sizeof(Word) - 1));
        m_value -= range & reached;
        return reached;
    }

    [[gnu::always_inline]] Word BypassMask()
    {
        ShiftValue(1);
        return TakeRangeIfReached();
    }

    [[gnu::always_inline]] void Renormalise(uint32_t shift)
    {
        m_range <<= shift;
        ShiftValue(shift);
    }

    [[gnu::always_inline]] void ShiftValue(uint32_t shift)
    {
        constexpr Word kUpperHalf = Word{1} << CabacState::kFetchBits;
        m_value <<= shift;
        if (m_value % kUpperHalf == 0) [[unlikely]]
        {
            // The new bits begin where the marker stands, and a new marker follows them.
            const int overshoot = std::countr_zero(uint32_t(m_value >> CabacState::kFetchBits));
            m_value += (2 * Fetch(m_state) + 1 - kUpperHalf) << overshoot;
        }
    }

    CabacState& m_state;
    Word m_value;
    uint32_t m_range;
};

} // namespace zt
