#pragma once

#include <cstdint>
#include <string>

namespace zt
{

class CVideoDecodeStage;
class CVideoRenderer;

/// Passes the watermark settings to the decode stage and the renderer, which keep and guard them.
/// Each setting gives ERR_NULL_POINTER without its receiver, and 0 whatever the receiver makes of it.
class CWatermarkControl
{
public:
    uint32_t SetRenderer(CVideoRenderer* renderer);
    uint32_t SetDecodeStage(CVideoDecodeStage* stage);

    uint32_t SetCheck(uint32_t enable, const std::string& key);
    uint32_t EnableOsd(uint32_t enable);

    /// A null path counts as an empty one.
    uint32_t EnableLog(uint32_t enable, const char* path);

private:
    CVideoRenderer* m_renderer = nullptr;
    CVideoDecodeStage* m_decodeStage = nullptr;
};

} // namespace zt
