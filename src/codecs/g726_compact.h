#pragma once

#include <array>
#include <cstdint>
#include <span>

// The recorders' compact 16 kbit/s coder: the adaptation of G.726 around a linear predictor, on all 16 bits of a
// sample. Its departures from G.726 are what the recorders compute, so they must stay. A code of two bits travels in a
// byte of its own; each function gives one output for every input.

namespace zt
{

struct VoiceG726sState
{
    uint16_t u16Mode;
    int16_t s16Sr1; ///< The last two reconstructed samples, halved.
    int16_t s16Sr2;
    int16_t s16A1; ///< 14 fractional bits.
    int16_t s16A2;
    std::array<int16_t, 6> as16B;  ///< B1 to B6; 13 fractional bits.
    std::array<int16_t, 6> as16Dq; ///< DQ6 to DQ1: oldest first.
    int16_t s16Dms;
    int16_t s16Dml;
    int16_t s16Ap;
    int16_t s16Yu;
    uint16_t u16Td;
    int16_t s16P1; ///< The last two samples as the zeros alone reconstruct them.
    int16_t s16P2;
    int32_t s32Yl;
};

/// Leaves the mode alone.
void VOICE_G726S_Reset(VoiceG726sState& state);

void VOICE_G726S_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceG726sState& state);
void VOICE_G726S_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceG726sState& state);

} // namespace zt
