/*
 * Opens an output for the display's window and settles how pictures reach it: through a YUV
 * surface, a surface in the screen's own format, or GDI. InitDirectDraw drops what an earlier
 * set-up left, opens the output, and has ChooseOutputFormat try surfaces through TrySurface. The
 * surface it settles on stays in m_surface. The state leaves DISP_STATE_FAILED only as the last
 * step, so an early return leaves it there, even the one that gives 0 for want of a window.
 */
#include "display/display_object.h"
#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

uint32_t ResultOf(GraphicsFailure failure)
{
    switch (failure)
    {
    case GraphicsFailure::Cooperation:
        return ERR_DISP_COOP_LEVEL;
    case GraphicsFailure::Capabilities:
        return ERR_DISP_GET_CAPS;
    case GraphicsFailure::Screen:
        return ERR_DISP_PRIMARY;
    case GraphicsFailure::Clipping:
        return ERR_DISP_CLIPPER;
    default:
        return ERR_DISP_DDRAW_CREATE;
    }
}

/// A screen that no converter serves, one with a palette for instance, is left to GDI.
DispOutputFormat OutputFormatOf(const ScreenFormat& screen)
{
    constexpr uint32_t kRedMask565 = 0xF800;
    constexpr uint32_t kRedMask555 = 0x7C00;

    if (screen.bitsPerPixel == 32)
        return DISP_OUTPUT_RGB32;
    if (screen.bitsPerPixel == 24)
        return DISP_OUTPUT_RGB24;
    // Both layouts have 16 bits, so only the red mask tells them apart: 0xF800 is the top five
    // bits, 0x7C00 the five below the top one.
    if (screen.bitsPerPixel == 16 && screen.redMask == kRedMask565)
        return DISP_OUTPUT_RGB565;
    if (screen.bitsPerPixel == 16 && screen.redMask == kRedMask555)
        return DISP_OUTPUT_RGB555;
    return DISP_OUTPUT_GDI;
}

} // namespace

uint32_t CDisplay::InitDirectDraw()
{
    ReleaseDirectDraw();
    m_outputWindow = m_window;
    if (!m_outputWindow)
        return 0;

    OpenedOutput opened = m_graphics.Open(m_outputWindow);
    if (const auto* failure = std::get_if<GraphicsFailure>(&opened))
        return ResultOf(*failure);
    m_output = std::get<std::unique_ptr<IWindowOutput>>(std::move(opened));

    m_deviceMirrors = m_output->CanMirror();
    m_savedTop = m_output->WindowRect().value_or(Rect{}).top;
    m_outputFormat = ChooseOutputFormat();
    if (m_outputFormat == DISP_OUTPUT_GDI)
        InitGdi();

    FillPrimaryBlack();
    m_meter.ResetFrameRate(TickCountMs());
    m_state = m_outputFormat == DISP_OUTPUT_GDI ? DISP_STATE_GDI : DISP_STATE_DIRECT_DRAW;
    return 0;
}

void CDisplay::ReleaseDirectDraw()
{
    m_state = DISP_STATE_FAILED;
    m_hasPicture = false;
    m_reinitialise = false;
    // The surface goes before the output that created it.
    m_surface.reset();
    m_output.reset();
    m_bitmap = {};
    m_meter.ResetFrameRate(TickCountMs());
}

/// A forced format stands even when its surface is of no use: the draws then report that.
DispOutputFormat CDisplay::ChooseOutputFormat()
{
    const PixelFormatMode mode = m_mode;
    // In automatic mode a candidate must pass TrySurface, or the next one is tried. With UYVY
    // forced, YUY2 is skipped without making a surface, and UYVY is settled on even if TrySurface
    // fails.
    const auto settlesOn = [&](PixelFormatMode candidate, SurfaceFormat format) {
        if (mode != candidate && mode != PIXEL_FORMAT_AUTO)
            return false;
        return TrySurface(format) || mode == candidate;
    };

    if (settlesOn(PIXEL_FORMAT_YUY2, SurfaceFormat::Yuy2))
        return DISP_OUTPUT_YUY2;
    if (settlesOn(PIXEL_FORMAT_UYVY, SurfaceFormat::Uyvy))
        return DISP_OUTPUT_UYVY;
    // The surface can be null here only when RGB was forced, as automatic mode comes this far only
    // with a working one.
    if (settlesOn(PIXEL_FORMAT_RGB, SurfaceFormat::Screen))
        return m_surface ? OutputFormatOf(m_output->GetScreenFormat()) : DISP_OUTPUT_RGB32;
    return DISP_OUTPUT_GDI;
}

/// Some drivers make a surface that they can neither blit to nor lock.
bool CDisplay::TrySurface(SurfaceFormat format)
{
    // The previous candidate is freed first, so two surfaces are never held at once.
    m_surface.reset();
    m_surface = m_output->CreateSurface(format, m_geometry.width, m_geometry.height);
    return m_surface && m_surface->Clear() && m_surface->Lock() && m_surface->Unlock();
}

} // namespace zt
