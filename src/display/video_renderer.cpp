/*
 * Passes the player's calls to the DISP_ functions of one display, and answers with an error code
 * itself while there is none. Most methods go through Forward, or through ForwardOutput when they
 * fill in a value. Draw also records the picture size, which GetLastSize returns without asking
 * the display. Post-draw calls arrive at OnPostDraw, which finds the renderer through the user
 * pointer and passes them to the callback kept in m_postDraw.
 */
#include "display/video_renderer.h"

#include <utility>

#include "ztplayer/result.h"

namespace zt
{
namespace
{

// The argument types are deduced from the function and from the values alike, so a value must have
// exactly the parameter's type; a mismatch does not compile.
template <typename... Arguments>
uint32_t Forward(uint32_t (*function)(void*, Arguments...), void* display, Arguments... arguments)
{
    return display ? function(display, arguments...) : ERR_RENDER_NOT_READY;
}

template <typename Output>
uint32_t ForwardOutput(uint32_t (*function)(void*, Output*), void* display, Output* output)
{
    // A missing display outranks a null output: when both are missing, Forward gives
    // ERR_RENDER_NOT_READY.
    return display && !output ? ERR_NULL_POINTER : Forward(function, display, output);
}

} // namespace

uint32_t CVideoRenderer::Create()
{
    return m_display ? 0 : DISP_Create(&m_display, m_graphics);
}

uint32_t CVideoRenderer::Destroy()
{
    // The member is cleared before DISP_Destroy runs. A second call, such as the destructor's
    // after an explicit Destroy, therefore finds no display and destroys nothing twice.
    return Forward(DISP_Destroy, std::exchange(m_display, nullptr));
}

uint32_t CVideoRenderer::SetWindow(WindowHandle window)
{
    return Forward(DISP_SetWindow, m_display, window);
}

uint32_t CVideoRenderer::Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t width, uint32_t height,
                              uint32_t strideY, uint32_t strideUV, uint32_t word1, uint32_t word2, uint32_t flag)
{
    if (!m_display)
        return ERR_RENDER_NOT_READY;
    // A repaint shows the earlier picture again and Repaint sets no size, so storing its values
    // would lose the remembered one.
    if (flag != DISP_DRAW_REPAINT)
    {
        m_lastWidth = width;
        m_lastHeight = height;
    }
    return DISP_Draw(m_display, y, u, v, width, height, strideY, strideUV, word1, word2, flag);
}

uint32_t CVideoRenderer::Refresh()
{
    return Forward(DISP_Refresh, m_display);
}

uint32_t CVideoRenderer::CapturePicture(SnapPicture* picture)
{
    return ForwardOutput(DISP_CapturePicture, m_display, picture);
}

uint32_t CVideoRenderer::GetLastSize(uint32_t* width, uint32_t* height) const
{
    if (!m_display)
        return ERR_RENDER_NOT_READY;
    if (!width || !height)
        return ERR_NULL_POINTER;
    *width = m_lastWidth;
    *height = m_lastHeight;
    return 0;
}

uint32_t CVideoRenderer::SetPixelFormatMode(uint32_t mode)
{
    return Forward(DISP_SetPixelFormatMode, m_display, mode);
}

uint32_t CVideoRenderer::SetVSync(uint32_t vsync)
{
    return Forward(DISP_SetVSync, m_display, vsync);
}

uint32_t CVideoRenderer::SetMirror(uint32_t horizontal, uint32_t vertical)
{
    return Forward(DISP_SetMirror, m_display, horizontal, vertical);
}

uint32_t CVideoRenderer::SetStretch(uint32_t stretch)
{
    return Forward(DISP_SetStretch, m_display, stretch);
}

uint32_t CVideoRenderer::SetFreeze(uint32_t freeze)
{
    return Forward(DISP_SetFreeze, m_display, freeze);
}

uint32_t CVideoRenderer::GetPixelFormatMode(uint32_t* mode) const
{
    return ForwardOutput(DISP_GetPixelFormatMode, m_display, mode);
}

uint32_t CVideoRenderer::GetVSync(uint32_t* vsync) const
{
    return ForwardOutput(DISP_GetVSync, m_display, vsync);
}

uint32_t CVideoRenderer::GetMirror(uint32_t horizontalAndVertical[2]) const
{
    // Only the pointer is checked; the caller must provide room for both values.
    return ForwardOutput(DISP_GetMirror, m_display, horizontalAndVertical);
}

uint32_t CVideoRenderer::GetStretch(uint32_t* stretch) const
{
    return ForwardOutput(DISP_GetStretch, m_display, stretch);
}

uint32_t CVideoRenderer::GetFreeze(uint32_t* freeze) const
{
    return ForwardOutput(DISP_GetFreeze, m_display, freeze);
}

uint32_t CVideoRenderer::GetFrameRate(uint32_t* rate) const
{
    return ForwardOutput(DISP_GetFrameRate, m_display, rate);
}

uint32_t CVideoRenderer::ApplyOsdSurface0()
{
    return Forward(DISP_DisableOsdSurface, m_display);
}

uint32_t CVideoRenderer::EnableOsdText(uint32_t enable)
{
    if (!m_display)
        return ERR_RENDER_NOT_READY;
    // The 0 that follows says only that there was a display to take the setting.
    DISP_EnableOsdText(m_display, enable);
    return 0;
}

uint32_t CVideoRenderer::SetOsdText(std::string_view text)
{
    if (!m_display)
        return ERR_RENDER_NOT_READY;
    DISP_SetOsdText(m_display, text);
    return 0;
}

uint32_t CVideoRenderer::SetPostDrawCallBack(PlayerHandle handle, PostDrawCallBack callback, void* user)
{
    if (!m_display)
        return ERR_RENDER_NOT_READY;
    // Only the handle is required. A null callback is stored like any other, and OnPostDraw then
    // calls nothing.
    if (!handle)
        return ERR_NULL_POINTER;

    // Held across the registration too, so that two threads setting callbacks cannot interleave
    // their steps.
    const std::scoped_lock lock(m_postDrawLock);
    m_postDraw = {handle, callback, user};
    // The display is given this renderer as the user pointer; the caller's own pointer waits in
    // m_postDraw.
    return DISP_SetPostDrawCallback(m_display, OnPostDraw, this);
}

uint32_t CVideoRenderer::OnPostDraw(void* display, void* drawContext, uint32_t pictureWidth, uint32_t pictureHeight,
                                    uint32_t windowWidth, uint32_t windowHeight, uint32_t word1, uint32_t word2,
                                    void* user)
{
    auto* const renderer = static_cast<CVideoRenderer*>(user);
    // Refuses a call for a display that this renderer does not hold, as after Destroy has cleared
    // m_display.
    if (!renderer || !display || display != renderer->m_display)
        return ERR_UNSPECIFIED;

    std::unique_lock lock(renderer->m_postDrawLock);
    // The copy lets the callback run without the lock. It may then call SetPostDrawCallBack, which
    // takes the same non-recursive mutex and would otherwise deadlock. A callback replaced
    // meanwhile may still run once with its old values.
    const PostDraw target = renderer->m_postDraw;
    lock.unlock();

    if (target.callback)
        target.callback(target.handle, drawContext, pictureWidth, pictureHeight, windowWidth, windowHeight, word1,
                        word2, target.user);
    return 0;
}

} // namespace zt
