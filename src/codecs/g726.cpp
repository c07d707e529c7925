#include "codecs/g726.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codecs/g726_blocks.h"

// Functions and variables are named after the blocks and signals of ITU-T G.726, clause 4.2.

namespace zt
{
namespace
{

using namespace g726;

constexpr uint32_t kLinearLaw = 2;
constexpr unsigned kMinBits = 2;
constexpr unsigned kMaxBits = 5;

/// The coder works on 14 bits of each sample.
constexpr int kDroppedBits = 2;

/// The tables of one bit rate. All but the first are indexed by |I|.
struct Rate
{
    unsigned bits;
    int zeroLeakShift;
    std::array<int16_t, 15> decisionLevels;
    std::array<int16_t, 16> dqln;
    std::array<int16_t, 16> w;
    std::array<int8_t, 16> f;

    unsigned SignBit() const { return 1u << (bits - 1); }
    unsigned AllOnes() const { return (1u << bits) - 1; }
};

constexpr std::array<Rate, 4> kRates = {{
    {2, 8, {261}, {116, 365}, {-22, 439}, {0, 7}},
    {3, 8, {8, 218, 331}, {-2048, 135, 273, 373}, {-4, 30, 137, 582}, {0, 1, 2, 7}},
    {4,
     8,
     {-124, 80, 178, 246, 300, 349, 400},
     {-2048, 4, 135, 213, 273, 323, 373, 425},
     {-12, 18, 41, 64, 112, 198, 355, 1122},
     {0, 0, 0, 1, 1, 1, 3, 7}},
    {5,
     9,
     {-122, -16, 68, 139, 198, 250, 298, 339, 378, 413, 445, 475, 502, 528, 553},
     {-2048, -66, 28, 104, 169, 224, 274, 318, 358, 395, 429, 459, 488, 514, 539, 566},
     {14, 14, 24, 39, 40, 41, 58, 100, 141, 179, 219, 280, 358, 440, 529, 696},
     {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6}},
}};

const Rate& RateOf(const VoiceG726State& state)
{
    return kRates[std::clamp<unsigned>(state.u32Bits, kMinBits, kMaxBits) - kMinBits];
}

/// The Recommendation's sums are 16 bits wide and overflow on loud input.
constexpr int Wrap16(int value)
{
    return static_cast<int16_t>(value);
}

// The floating format: a sign, four bits of exponent and six of mantissa.
constexpr int kFloatSignShift = 10;
constexpr int kMantissaBits = 6;
constexpr uint32_t kFloatZero = 32;

/// FLOATA and FLOATB.
uint32_t ToFloat(bool negative, unsigned magnitude)
{
    const unsigned exponent = std::bit_width(magnitude);
    const unsigned mantissa = magnitude == 0 ? kFloatZero : (magnitude << kMantissaBits) >> exponent;
    return unsigned{negative} << kFloatSignShift | exponent << kMantissaBits | mantissa;
}

bool IsNegative(uint32_t floating)
{
    return (floating >> kFloatSignShift & 1) != 0;
}

/// FMULT: a predictor coefficient times a signal in the floating format.
int Fmult(int coefficient, uint32_t signal)
{
    const uint32_t factor = ToFloat(coefficient < 0, std::abs(coefficient >> 2) & 8191);
    const unsigned exponent = (factor >> kMantissaBits & 15) + (signal >> kMantissaBits & 15);
    const unsigned mantissa = (((factor & 63) * (signal & 63) + 48) >> 4) << 7;
    const int magnitude = exponent <= 26 ? mantissa >> (26 - exponent) : mantissa << (exponent - 26) & 32767;
    return IsNegative(factor ^ signal) ? -magnitude : magnitude;
}

/// What is known of a sample before its code is.
struct Estimate
{
    int sez; ///< From the zeros alone.
    int se;
    int y; ///< The quantizer's scale factor.
};

/// ACCUM and MIX.
Estimate Predict(const VoiceG726State& state)
{
    int sezi = 0;
    for (size_t i = 0; i < state.as32B.size(); ++i)
        sezi += Fmult(state.as32B[i], state.au32Dq[i]);
    const int sei = sezi + Fmult(state.s32A1, state.u32Sr1) + Fmult(state.s32A2, state.u32Sr2);

    const int slow = state.s32Yl >> 6;
    return {Wrap16(sezi) >> 1, Wrap16(sei) >> 1, slow + (state.s32Yu - slow) * Lima(state.s32Ap) / 64};
}

/// LOG, SUBTB and QUAN.
uint8_t Quantize(const Rate& rate, int d, int y)
{
    const int dln = Log(std::abs(d)) - (y >> 2);
    const auto levels = std::span(rate.decisionLevels).first(rate.SignBit() - 1);
    const auto level = static_cast<unsigned>(std::ranges::upper_bound(levels, dln) - levels.begin());

    // Above 16 kbit/s the lowest level stands for zero, which is always sent as all ones.
    const bool inverted = d < 0 || (level == 0 && rate.bits > kMinBits);
    return static_cast<uint8_t>(inverted ? level ^ rate.AllOnes() : level);
}

/// TRANS: whether a tone has just given way to another.
bool Trans(const VoiceG726State& state, int dqMagnitude)
{
    const int exponent = state.s32Yl >> 15 & 15;
    const int threshold = exponent > 9 ? 31 << 10 : (32 + (state.s32Yl >> 10 & 31)) << exponent;
    return state.u32Td != 0 && dqMagnitude > (threshold + (threshold >> 1)) >> 1;
}

/// UPA2, LIMC, UPA1 and LIMD.
void UpdatePoles(VoiceG726State& state, int dqsez)
{
    const uint32_t pk0 = dqsez < 0;
    const auto agreement = [&](uint32_t pk) { return dqsez == 0 ? 0 : pk == pk0 ? 1 : -1; };

    const int fa1 = std::clamp(state.s32A1, -8191, 8191) * 4;
    const int uga2 = (agreement(state.u32Pk2) * 16384 - agreement(state.u32Pk1) * fa1) >> 7;
    state.s32A2 = Limc(state.s32A2 - (state.s32A2 >> 7) + uga2);
    state.s32A1 = Upa1Limd(state.s32A1, agreement(state.u32Pk1), state.s32A2);

    state.u32Pk2 = state.u32Pk1;
    state.u32Pk1 = pk0;
}

/// XOR and UPB. A DQ of zero keeps its sign in the delay line.
void UpdateZeros(VoiceG726State& state, const Rate& rate, bool negative, int dqMagnitude)
{
    const int gain = dqMagnitude == 0 ? 0 : 128;
    for (size_t i = 0; i < state.as32B.size(); ++i)
    {
        int32_t& b = state.as32B[i];
        b = Wrap16(b - (b >> rate.zeroLeakShift) + (IsNegative(state.au32Dq[i]) == negative ? gain : -gain));
    }
    std::shift_right(state.au32Dq.begin(), state.au32Dq.end(), 1);
    state.au32Dq[0] = ToFloat(negative, dqMagnitude);
}

/// TONE, then the speed control (FILTA to FILTC) and the scale factors (FILTD to FILTE).
void UpdateQuantizer(VoiceG726State& state, const Rate& rate, unsigned level, int y)
{
    state.u32Td = Tone(state.s32A2);
    state.s32Dms = Filta(state.s32Dms, rate.f[level]);
    state.s32Dml = Filtb(state.s32Dml, rate.f[level]);
    const int ax = Subtc(state.s32Dms, state.s32Dml, y, state.u32Td != 0);
    state.s32Ap += ((ax << 9) - state.s32Ap) >> 4;

    state.s32Yu = FiltdLimb(y, rate.w[level]);
    state.s32Yl += state.s32Yu + (-state.s32Yl >> 6);
}

/// TRIGA and TRIGB.
void Trigger(VoiceG726State& state)
{
    state.s32A1 = state.s32A2 = 0;
    state.as32B = {};
    state.u32Td = 0;
    state.s32Ap = kUnlockedAp;
}

/// The half of the codec that encoder and decoder share: adapts to one code and returns SR.
int VOICE_G726_Step(VoiceG726State& state, const Rate& rate, const Estimate& estimate, unsigned code)
{
    const bool negative = (code & rate.SignBit()) != 0;
    const unsigned level = (negative ? ~code : code) & (rate.SignBit() - 1);
    const int dqMagnitude = Antilog(rate.dqln[level] + (estimate.y >> 2));
    const int dq = negative ? -dqMagnitude : dqMagnitude;
    const int sr = Wrap16(estimate.se + dq);
    const bool transition = Trans(state, dqMagnitude);

    UpdatePoles(state, Wrap16(estimate.sez + dq));
    UpdateZeros(state, rate, negative, dqMagnitude);
    UpdateQuantizer(state, rate, level, estimate.y);
    if (transition)
        Trigger(state);

    state.u32Sr2 = state.u32Sr1;
    state.u32Sr1 = ToFloat(sr < 0, std::abs(sr) & 32767);
    return sr;
}

uint8_t VOICE_G726_EncodeSample(VoiceG726State& state, const Rate& rate, int16_t sample)
{
    const Estimate estimate = Predict(state);
    const uint8_t code = Quantize(rate, (sample >> kDroppedBits) - estimate.se, estimate.y);
    VOICE_G726_Step(state, rate, estimate, code);
    return code;
}

int16_t VOICE_G726_DecodeSample(VoiceG726State& state, const Rate& rate, uint8_t code)
{
    const int sr = VOICE_G726_Step(state, rate, Predict(state), code);
    return static_cast<int16_t>(std::clamp(sr, INT16_MIN >> kDroppedBits, INT16_MAX >> kDroppedBits) << kDroppedBits);
}

} // namespace

void VOICE_G726_Reset(VoiceG726State& state, unsigned bits)
{
    state = {.u16Mode = state.u16Mode,
             .u16Unused = state.u16Unused,
             .u32Law = kLinearLaw,
             .u32Bits = bits,
             .u32Sr1 = kFloatZero,
             .u32Sr2 = kFloatZero,
             .s32Yl = kResetYl,
             .s32Yu = kMinYu};
    state.au32Dq.fill(kFloatZero);
}

void VOICE_G726_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceG726State& state)
{
    const Rate& rate = RateOf(state);
    for (size_t i = 0; i < pcm.size(); ++i)
        codes[i] = VOICE_G726_EncodeSample(state, rate, pcm[i]);
}

void VOICE_G726_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceG726State& state)
{
    const Rate& rate = RateOf(state);
    for (size_t i = 0; i < codes.size(); ++i)
        pcm[i] = VOICE_G726_DecodeSample(state, rate, codes[i]);
}

} // namespace zt
