#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_encoder.h"
#include "base/frame_desc.h"

namespace zt
{

/// Codes captured blocks for talk. One thread uses it at a time.
class CAudioEncodeStage
{
public:
    /// Replaces the encoder by a fresh one. After a failure there is none.
    uint32_t CreateEncoder(const AudioFormat* format);
    uint32_t CloseEncoder();

    /// Codes the block into the buffer that out owns. The block's time is copied even when that fails.
    uint32_t Encode(const FrameInfo& in, CFrameDesc& out);

private:
    std::unique_ptr<IAudioEncoder> m_encoder;
};

} // namespace zt
