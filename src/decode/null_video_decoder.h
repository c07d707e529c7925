#pragma once

#include "decode/video_decoder.h"
#include "ztplayer/result.h"

namespace zt
{

/// Stands in for a codec that is accepted but not decoded: it takes every frame and leaves the output alone.
class CNullVideoDecoder final : public IVideoDecoder
{
public:
    uint32_t GetEnhance(uint32_t*, uint32_t*) override { return 0; }
    uint32_t SetEnhance(uint32_t, uint32_t) override { return 0; }
    uint32_t Open(const VideoInfo*) override { return 0; }
    uint32_t Close() override { return 0; }
    uint32_t Flush() override { return 0; }

    /// Whoever asks for held pictures does so until there are none, so that request must not succeed.
    uint32_t Decode(const CFrameDesc* input, CDecFrameDesc*, uint32_t) override
    {
        return input && input->info.pu8Data && input->info.u32Length != 0 ? 0 : ERR_DEC_NO_OUTPUT;
    }
};

} // namespace zt
