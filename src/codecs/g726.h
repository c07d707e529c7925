#pragma once

#include <array>
#include <cstdint>
#include <span>

// ITU-T G.726 for linear PCM, bit for bit. A code travels in a byte of its own; each function gives one output for
// every input.

namespace zt
{

/// The delayed variables of the Recommendation, under its names.
struct VoiceG726State
{
    uint16_t u16Mode;
    uint16_t u16Unused;
    uint32_t u32Law;  ///< Always 2: linear.
    uint32_t u32Bits; ///< Per code, 2 to 5.
    int32_t s32A1;
    int32_t s32A2;
    int32_t s32Ap;
    std::array<int32_t, 6> as32B;
    int32_t s32Dml;
    int32_t s32Dms;
    std::array<uint32_t, 6> au32Dq; ///< Newest first, in the floating format of 11 bits.
    uint32_t u32Pk1;
    uint32_t u32Pk2;
    uint32_t u32Sr1; ///< In the floating format.
    uint32_t u32Sr2;
    uint32_t u32Td;
    int32_t s32Yl;
    int32_t s32Yu;
};

/// Leaves the first word, with the mode in it, alone.
void VOICE_G726_Reset(VoiceG726State& state, unsigned bits);

void VOICE_G726_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceG726State& state);
void VOICE_G726_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceG726State& state);

} // namespace zt
