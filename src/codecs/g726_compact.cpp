/*
 * Turns 16-bit samples into two-bit codes and back with a predictor and a step size that adapt
 * after each sample. Predict forms an estimate from the state, the encoder picks a code for the
 * distance from it, and Step rebuilds the sample from estimate and code and adapts the state. Step
 * sees nothing of the original sample, so an encoder and a decoder that start from the same reset
 * and handle the same codes in order keep equal states.
 */
#include "codecs/g726_compact.h"

#include <algorithm>
#include <cstdlib>

#include "codecs/g726_blocks.h"

namespace zt
{
namespace
{

using namespace g726;

// A1 and A2 have 14 fractional bits but multiply halved samples, so their products have 13, like
// those of the B terms.
constexpr int kFractionBits = 13;
constexpr int16_t kResetSr = 16;
constexpr int16_t kResetDq = 32;

// The codes are: small positive, large positive, large negative, small negative.
constexpr unsigned kCodeMask = 3;
constexpr unsigned kSignBit = 2;
constexpr int kDecisionLevel = 261;
constexpr std::array<int, 4> kDqln = {116, 365, 365, 116};
constexpr std::array<int, 4> kF = {0, 7, 7, 0};
constexpr std::array<int, 4> kW = {-22, 439, 439, -22};

/// Stands in for the threshold of G.726's transition detector.
constexpr int kTransitionFactor = 7147;

/// What is known of a sample before its code is. The sums wrap at 32 bits.
struct Estimate
{
    int32_t zeros;
    int32_t whole;
    int y;
};

Estimate Predict(const VoiceG726sState& state)
{
    int64_t zeros = 0;
    for (size_t i = 0; i < state.as16B.size(); ++i)
        zeros += state.as16B[i] * state.as16Dq.rbegin()[i];
    const int64_t whole = zeros + state.s16A1 * state.s16Sr1 + state.s16A2 * state.s16Sr2;

    // s32Yl has six fractional bits more than s16Yu. A Lima result of 0 makes y the slow s32Yl >>
    // 6, one of 64 makes it s16Yu, and values between blend the two.
    const auto spread = static_cast<int16_t>(state.s16Yu - (state.s32Yl >> 6));
    return {static_cast<int32_t>(zeros), static_cast<int32_t>(whole), (spread * Lima(state.s16Ap) + state.s32Yl) >> 6};
}

uint8_t VOICE_G726S_Quantize(int16_t sample, const Estimate& estimate)
{
    // Subtracting before the shift rounds the difference down: sample 0 against a sum of 1 gives
    // -1, which takes a negative code.
    const auto d = static_cast<int16_t>(((int64_t{sample} << kFractionBits) - estimate.whole) >> kFractionBits);
    const unsigned level = Log(std::abs(d)) - (estimate.y >> 2) >= kDecisionLevel;
    // Flipping both bits mirrors the level: a large negative difference goes from 1 to 2, a small
    // one from 0 to 3.
    return static_cast<uint8_t>(d < 0 ? level ^ kCodeMask : level);
}

/// 1 when the two have the same sign, -1 when not; 0 when the newer has none.
int Agreement(int16_t newer, int16_t older)
{
    if (newer == 0)
        return 0;
    return (newer < 0) == (older < 0) ? 1 : -1;
}

void VOICE_G726S_UpdateA2(VoiceG726sState& state, int16_t p0)
{
    const int fa1 = std::clamp<int>(state.s16A1, -8192, 8192);
    const int change = (Agreement(p0, state.s16P2) * 4096 - Agreement(p0, state.s16P1) * fa1) >> 5;
    state.s16A2 = static_cast<int16_t>(Limc(state.s16A2 - (state.s16A2 >> 7) + change));
}

// A2 comes first because the limit on A1 depends on the new A2. Both compare p0 with the old
// signs, so the history moves on last.
void UpdatePoles(VoiceG726sState& state, int16_t p0)
{
    VOICE_G726S_UpdateA2(state, p0);
    state.s16A1 = static_cast<int16_t>(Upa1Limd(state.s16A1, Agreement(p0, state.s16P1), state.s16A2));

    state.s16P2 = state.s16P1;
    state.s16P1 = p0;
}

void UpdateZeros(VoiceG726sState& state, int16_t dq)
{
    for (size_t i = 0; i < state.as16B.size(); ++i)
    {
        int16_t& b = state.as16B[i];
        // The leak of 1/256 equals the step of 64 at 16384, so a coefficient stops growing there
        // without a clamp. With equal signs, 512 becomes 512 - 2 + 64 = 574.
        b = static_cast<int16_t>(b - (b >> 8) + 64 * Agreement(dq, state.as16Dq.rbegin()[i]));
    }
    std::shift_left(state.as16Dq.begin(), state.as16Dq.end(), 1);
    state.as16Dq.back() = dq;
}

void UpdateQuantizer(VoiceG726sState& state, unsigned code, int y)
{
    state.u16Td = Tone(state.s16A2);
    state.s16Dms = static_cast<int16_t>(Filta(state.s16Dms, kF[code]));
    state.s16Dml = static_cast<int16_t>(Filtb(state.s16Dml, kF[code]));
    const int ax = Subtc(state.s16Dms, state.s16Dml, y, state.u16Td != 0);
    state.s16Ap = static_cast<int16_t>(state.s16Ap - (state.s16Ap >> 4) + 32 * ax);

    state.s16Yu = static_cast<int16_t>(FiltdLimb(y, kW[code]));
    state.s32Yl += state.s16Yu - (state.s32Yl >> 6);
}

void Trigger(VoiceG726sState& state)
{
    state.s16A1 = state.s16A2 = 0;
    state.as16B = {};
    state.u16Td = 0;
    state.s16Ap = kUnlockedAp;
}

/// The half of the codec that encoder and decoder share: adapts to one code and returns the unsaturated sample.
int Step(VoiceG726sState& state, const Estimate& estimate, unsigned code)
{
    const int dql = (estimate.y >> 2) + kDqln[code];
    const auto dq = static_cast<int16_t>(code & kSignBit ? -Antilog(dql) : Antilog(dql));
    const int sr = (estimate.whole >> kFractionBits) + dq;
    // Decided before the updates, since UpdateQuantizer replaces both u16Td and s32Yl.
    const bool transition = state.u16Td != 0 && kTransitionFactor * dql > state.s32Yl;

    UpdatePoles(state, static_cast<int16_t>((estimate.zeros >> kFractionBits) + dq));
    UpdateZeros(state, dq);
    UpdateQuantizer(state, code, estimate.y);
    if (transition)
        Trigger(state);

    state.s16Sr2 = state.s16Sr1;
    // Halving keeps an overshoot within 16 bits: 40000 is stored as 20000.
    state.s16Sr1 = static_cast<int16_t>(sr >> 1);
    return sr;
}

} // namespace

void VOICE_G726S_Reset(VoiceG726sState& state)
{
    state = {.u16Mode = state.u16Mode, .s16Sr1 = kResetSr, .s16Sr2 = kResetSr, .s16Yu = kMinYu, .s32Yl = kResetYl};
    state.as16Dq.fill(kResetDq);
}

void VOICE_G726S_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceG726sState& state)
{
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const Estimate estimate = Predict(state);
        codes[i] = VOICE_G726S_Quantize(pcm[i], estimate);
        Step(state, estimate, codes[i]);
    }
}

void VOICE_G726S_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceG726sState& state)
{
    for (size_t i = 0; i < codes.size(); ++i)
    {
        // The mask keeps the code within the four-entry tables.
        const int sr = Step(state, Predict(state), codes[i] & kCodeMask);
        pcm[i] = static_cast<int16_t>(std::clamp(sr, INT16_MIN, INT16_MAX));
    }
}

} // namespace zt
