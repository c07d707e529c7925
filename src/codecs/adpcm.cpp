#include "codecs/adpcm.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zt
{
namespace
{

constexpr int kSignBit = 8;
constexpr int kTopMagnitudeBit = 4;

constexpr std::array<int8_t, 8> kIndexAdjustment = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr std::array<int16_t, 89> kStepSize = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int kLastStepIndex = kStepSize.size() - 1;

int StepIndex(const VoiceAdpcmState& state)
{
    return std::min<int>(state.u8StepIndex, kLastStepIndex);
}

uint8_t Quantize(int16_t sample, const VoiceAdpcmState& state)
{
    const int difference = sample - state.s16Predictor;
    int code = difference < 0 ? kSignBit : 0;
    int rest = std::abs(difference);
    for (int bit = kTopMagnitudeBit, step = kStepSize[StepIndex(state)]; bit != 0; bit >>= 1, step >>= 1)
    {
        if (rest >= step)
        {
            code |= bit;
            rest -= step;
        }
    }
    return static_cast<uint8_t>(code);
}

/// The half of the codec that encoder and decoder share. Each term is truncated by itself, as the IMA prescribes.
int16_t Reconstruct(uint8_t code, VoiceAdpcmState& state)
{
    const int index = StepIndex(state);
    const int step = kStepSize[index];
    const int change = (step >> 3) + (code & 4 ? step : 0) + (code & 2 ? step >> 1 : 0) + (code & 1 ? step >> 2 : 0);
    const int sample = state.s16Predictor + (code & kSignBit ? -change : change);

    state.s16Predictor = static_cast<int16_t>(std::clamp(sample, INT16_MIN, INT16_MAX));
    state.u8StepIndex = static_cast<uint8_t>(std::clamp(index + kIndexAdjustment[code % kSignBit], 0, kLastStepIndex));
    return state.s16Predictor;
}

} // namespace

void VOICE_ADPCM_Reset(VoiceAdpcmState& state)
{
    state.s16Predictor = 0;
    state.u8StepIndex = 0;
}

void VOICE_ADPCM_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceAdpcmState& state)
{
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        codes[i] = Quantize(pcm[i], state);
        Reconstruct(codes[i], state);
    }
}

void VOICE_ADPCM_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceAdpcmState& state)
{
    for (size_t i = 0; i < codes.size(); ++i)
        pcm[i] = Reconstruct(codes[i], state);
}

} // namespace zt
