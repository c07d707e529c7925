#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "display/display.h"

namespace zt
{

/// The player's render component: owns one display, and remembers the size of the last picture.
///
/// A method does what the DISP_ function of its name does (see display.h), or gives ERR_RENDER_NOT_READY while there is
/// no display and ERR_NULL_POINTER for a null output.
///
/// Create() and Destroy() need the object to themselves. Everything else may be called from any thread, also while
/// another one draws. A draw never waits for the thread that owns the window, so that thread may join the drawing one.
class CVideoRenderer
{
public:
    explicit CVideoRenderer(IGraphics& graphics = SystemGraphics()) : m_graphics(graphics) {}
    ~CVideoRenderer() { Destroy(); }

    CVideoRenderer(const CVideoRenderer&) = delete;
    CVideoRenderer& operator=(const CVideoRenderer&) = delete;

    /// Keeps a display that already exists. Needs neither a window nor a screen.
    uint32_t Create();
    uint32_t Destroy();

    uint32_t SetWindow(WindowHandle window);

    /// Remembers the size of a new picture, even of one that the display refuses.
    uint32_t Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t width, uint32_t height,
                  uint32_t strideY, uint32_t strideUV, uint32_t word1, uint32_t word2, uint32_t flag);

    uint32_t Draw(const DecPicture& picture)
    {
        return Draw(picture.pu8Y, picture.pu8U, picture.pu8V, picture.u32Width, picture.u32Height, picture.u32StrideY,
                    picture.u32StrideUV, picture.u32TimeLow, picture.u32TimeHigh, picture.u32Flag);
    }

    uint32_t Repaint() { return Draw({.u32Flag = DISP_DRAW_REPAINT}); }
    uint32_t Refresh();

    /// Several threads may wait at once, each with its own record.
    uint32_t CapturePicture(SnapPicture* picture);

    /// 0 by 0 before the first picture.
    uint32_t GetLastSize(uint32_t* width, uint32_t* height) const;

    uint32_t SetPixelFormatMode(uint32_t mode);
    uint32_t SetVSync(uint32_t vsync);
    uint32_t SetMirror(uint32_t horizontal, uint32_t vertical);
    uint32_t SetStretch(uint32_t stretch);
    uint32_t SetFreeze(uint32_t freeze);

    uint32_t GetPixelFormatMode(uint32_t* mode) const;
    uint32_t GetVSync(uint32_t* vsync) const;
    uint32_t GetMirror(uint32_t horizontalAndVertical[2]) const;
    uint32_t GetStretch(uint32_t* stretch) const;
    uint32_t GetFreeze(uint32_t* freeze) const;
    uint32_t GetFrameRate(uint32_t* rate) const;

    /// For DisplayAttr::u32OsdSurface 0 and 1. Either leaves the overlay surface off.
    uint32_t ApplyOsdSurface0();
    uint32_t ApplyOsdSurface1() { return ApplyOsdSurface0(); }

    uint32_t EnableOsdText(uint32_t enable);
    uint32_t SetOsdText(std::string_view text);

    /// The handle must not be null. The display stores the callback and never calls it.
    uint32_t SetPostDrawCallBack(PlayerHandle handle, PostDrawCallBack callback, void* user);

private:
    struct PostDraw
    {
        PlayerHandle handle = nullptr;
        PostDrawCallBack callback = nullptr;
        void* user = nullptr;
    };

    static uint32_t OnPostDraw(void* display, void* drawContext, uint32_t pictureWidth, uint32_t pictureHeight,
                               uint32_t windowWidth, uint32_t windowHeight, uint32_t word1, uint32_t word2, void* user);

    IGraphics& m_graphics;
    void* m_display = nullptr;
    std::atomic<uint32_t> m_lastWidth = 0;
    std::atomic<uint32_t> m_lastHeight = 0;

    std::mutex m_postDrawLock;
    PostDraw m_postDraw;
};

} // namespace zt
