#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "ztplayer/voice.h"

namespace zt
{

constexpr size_t kVoiceHeadBytes = sizeof(VoiceFrameHead);
constexpr size_t kVoiceWordBytes = 2;
constexpr uint8_t kVoiceFrameKind = 1;
constexpr uint8_t kVoiceKindMask = 3;

/// Outside IMA ADPCM, a frame is decoded only when it holds a multiple of this many samples.
constexpr size_t kVoiceSampleStep = 80;

inline void VOICE_WriteHead(uint8_t* frame, size_t payloadBytes)
{
    StoreLe(frame, VoiceFrameHead{0, kVoiceFrameKind, static_cast<uint8_t>(payloadBytes / kVoiceWordBytes), 0});
}

inline size_t VOICE_PayloadBytes(const uint8_t* frame)
{
    return LoadLe<VoiceFrameHead>(frame).u8Words * kVoiceWordBytes;
}

inline size_t VOICE_FrameBytes(const uint8_t* frame)
{
    return kVoiceHeadBytes + VOICE_PayloadBytes(frame);
}

} // namespace zt
