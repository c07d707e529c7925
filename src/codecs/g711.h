#pragma once

#include <cstdint>
#include <span>

// ITU-T G.711 for 16-bit samples. Each function gives one output for every element of its input.

namespace zt
{

struct VoiceG711State
{
    uint16_t u16Mode;
};

void VOICE_G711_AlawCompress(std::span<const int16_t> pcm, std::span<uint8_t> codes);
void VOICE_G711_UlawCompress(std::span<const int16_t> pcm, std::span<uint8_t> codes);
void VOICE_G711_AlawExpand(std::span<const uint8_t> codes, std::span<int16_t> pcm);
void VOICE_G711_UlawExpand(std::span<const uint8_t> codes, std::span<int16_t> pcm);

} // namespace zt
