#pragma once

#include <cstdint>
#include <span>

// IMA ADPCM. A code of four bits travels in a byte of its own; each function gives one output for every input.

namespace zt
{

#pragma pack(push, 1)
struct VoiceAdpcmState
{
    uint16_t u16Mode;
    int16_t s16Predictor; ///< The last reconstructed sample.
    uint8_t u8StepIndex;  ///< May come from a frame: a value beyond the table counts as its last entry.
};
#pragma pack(pop)

/// Leaves the mode alone.
void VOICE_ADPCM_Reset(VoiceAdpcmState& state);

void VOICE_ADPCM_Encode(std::span<const int16_t> pcm, std::span<uint8_t> codes, VoiceAdpcmState& state);
void VOICE_ADPCM_Decode(std::span<const uint8_t> codes, std::span<int16_t> pcm, VoiceAdpcmState& state);

} // namespace zt
