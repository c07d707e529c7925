/*
 * Passes watermark key, log and OSD settings on to the decode stage or the renderer, through
 * pointers that it borrows and never deletes. A receiver can be replaced but not cleared. No
 * setting is kept here, so one refused for lack of a receiver must be made again once the receiver
 * is set.
 */
#include "engine/watermark_control.h"

#include "decode/video_decode_stage.h"
#include "display/video_renderer.h"
#include "ztplayer/result.h"

namespace zt
{

uint32_t CWatermarkControl::SetRenderer(CVideoRenderer* renderer)
{
    if (!renderer)
        return ERR_NULL_POINTER;
    m_renderer = renderer;
    return 0;
}

uint32_t CWatermarkControl::SetDecodeStage(CVideoDecodeStage* stage)
{
    if (!stage)
        return ERR_NULL_POINTER;
    m_decodeStage = stage;
    return 0;
}

uint32_t CWatermarkControl::SetCheck(uint32_t enable, const std::string& key)
{
    if (!m_decodeStage)
        return ERR_NULL_POINTER;
    m_decodeStage->SetWatermarkKey(enable, key);
    return 0;
}

uint32_t CWatermarkControl::EnableOsd(uint32_t enable)
{
    if (!m_renderer)
        return ERR_NULL_POINTER;
    m_renderer->EnableOsdText(enable);
    return 0;
}

uint32_t CWatermarkControl::EnableLog(uint32_t enable, const char* path)
{
    if (!m_decodeStage)
        return ERR_NULL_POINTER;
    m_decodeStage->SetWatermarkLog(enable, path ? path : "");
    return 0;
}

} // namespace zt
