#pragma once

#include "ztplayer/types.h"

namespace zt
{

/// Each gives 0, ERR_UNSUPPORTED_CODEC for a type that cannot be played, or ERR_INVALID_PARAM.
uint32_t ValidateVideoInfo(const VideoInfo* video);
uint32_t ValidateAudioFormat(const AudioFormat* format);

} // namespace zt
