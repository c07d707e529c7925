#pragma once

#include <cstdint>
#include <optional>

#include "ztplayer/amr.h"
#include "ztplayer/types.h"
#include "ztplayer/voice.h"

// What an AudioFormat means to the speech codecs.

namespace zt
{

constexpr uint32_t kAmrFramePcmBytes = AMR_FRAME_SAMPLES * sizeof(int16_t);

/// Nothing for a type, or a G.726 bit rate, that the voice codec does not have.
std::optional<VoiceMode> VoiceModeOf(const AudioFormat& format);

/// The mode whose storage-format frames make up this bit rate; the highest mode for any other rate.
AmrMode AmrModeOf(const AudioFormat& format);

bool IsAmrSpeechFrameSize(uint32_t bytes);

/// The 16-bit PCM that a stream of this format decodes to, or is coded from.
AudioFormat PcmFormatOf(const AudioFormat& format);

} // namespace zt
