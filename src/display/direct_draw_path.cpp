/*
 * Draws through an ISurface: the picture is converted into the locked surface, and the surface is
 * then blitted to the window. DrawDirectDraw runs Upload first and Present last, and a failure of
 * the upload or a moved window ends the draw between them. The caller holds m_drawLock, which
 * guards the surface and the flags that carry over from one draw to the next.
 */
#include <tuple>

#include "display/display_object.h"
#include "pixel/color_converter.h"
#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// Null when the surface is to keep its content.
PixelConverter* ConverterFor(DispOutputFormat format, uint32_t flag)
{
    switch (format)
    {
    case DISP_OUTPUT_YUY2:
        if (flag == DISP_DRAW_I420)
            return CColorConverter::CSC_I420ToYuy2_MMX;
        return flag == DISP_DRAW_I422 ? CColorConverter::CSC_I422ToYuy2_C : nullptr;
    // From here on the flag is not asked, so a picture marked I422 is read as I420.
    case DISP_OUTPUT_UYVY:
        return CColorConverter::CSC_I420ToUyvy_MMX;
    case DISP_OUTPUT_RGB32:
        return CColorConverter::CSC_I420ToRgb32_MMX;
    case DISP_OUTPUT_RGB24:
        return CColorConverter::CSC_I420ToRgb24_MMX;
    case DISP_OUTPUT_RGB565:
        return CColorConverter::CSC_I420ToRgb565_MMX;
    case DISP_OUTPUT_RGB555:
        return CColorConverter::CSC_I420ToRgb555_MMX;
    default:
        return nullptr;
    }
}

void Convert(const PlanarPicture& picture, DispOutputFormat format, const SurfaceMemory& memory)
{
    const auto& [width, height, strideY, strideUV] = picture.geometry;
    if (PixelConverter* const convert = ConverterFor(format, picture.flag))
        convert(picture.y, strideY, picture.u, picture.v, strideUV, memory.pixels, width, height, memory.pitch);
}

} // namespace

uint32_t CDisplay::DrawDirectDraw(const PlanarPicture& picture)
{
    if (!m_surface)
        return ERR_DISP_NO_SURFACE;
    if (const uint32_t result = Upload(picture))
        return result;

    // A window on the move loses a picture, lest that land where the window no longer is.
    const std::optional<Rect> client = m_output->ClientRect();
    // The new top is stored even when the draw fails: a move from 0 to 100 costs one draw, and the
    // next finds 100 and presents.
    if (!client || std::exchange(m_savedTop, client->top) != client->top)
        return ERR_DISP_SURFACE_FAILED;

    Present(*client);
    return 0;
}

uint32_t CDisplay::Upload(const PlanarPicture& picture)
{
    const std::optional<SurfaceMemory> memory = m_surface->Lock();
    if (!memory)
    {
        m_surface->Restore();
        // A lost RGB surface may mean that the screen has another format now.
        m_reinitialise = !OutputIsYuv();
        return ERR_DISP_LOCK;
    }

    if (ShowsNewPicture(picture))
    {
        Convert(picture, m_outputFormat, *memory);
        m_hasPicture = true;
    }
    std::ignore = m_surface->Unlock(); // The blit finds out.

    if (m_reinitialise)
        InitDirectDraw();
    return m_hasPicture ? 0 : ERR_UNSPECIFIED;
}

void CDisplay::Present(const Rect& client)
{
    // Comes before Placement, which reads the setting taken over here. An unstretched picture may
    // leave a border, so the old one is blacked out before the blit.
    if (ApplyStretch())
        Forget();
    if (std::exchange(m_clearPending, false))
        FillPrimaryBlack();

    if (!m_surface->Blit(Placement(client)))
    {
        m_output->Restore();
        m_surface->Restore();
    }
    m_meter.CountFrame(TickCountMs());
}

} // namespace zt
