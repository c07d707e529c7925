/*
 * Draws through GDI: a new I420 picture is converted to 24-bit RGB in m_bitmap, and a repaint
 * draws that bitmap again without converting.
 */
#include "display/display_object.h"
#include "pixel/color_converter.h"
#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{

void CDisplay::InitGdi()
{
    // A surface may still be held, either one that failed its trial or one in a screen format
    // without a converter.
    m_surface.reset();
    m_bitmap = CAlignedBuffer<>(Bitmap::RowBytes(m_geometry.width) * m_geometry.height);
    ApplyStretch();
    m_output->Invalidate();
}

uint32_t CDisplay::DrawGdi(const PlanarPicture& picture)
{
    if (!m_bitmap)
        return ERR_DISP_NO_SURFACE;
    const std::optional<Rect> client = m_output->ClientRect();
    if (!client)
        return ERR_DISP_SURFACE_FAILED;

    if (ApplyStretch() || m_clearPending)
        m_output->Invalidate();
    // The draw that takes up a pending clear ends here, so its picture is neither converted nor
    // shown.
    if (std::exchange(m_clearPending, false))
        return 0;

    const auto& [width, height, strideY, strideUV] = m_geometry;
    if (ShowsNewPicture(picture))
    {
        CColorConverter::CSC_I420ToRgb24_MMX(picture.y, strideY, picture.u, picture.v, strideUV, m_bitmap.Data(), width,
                                             -height, Bitmap::RowBytes(width));
        m_hasPicture = true;
    }
    if (m_hasPicture)
    {
        m_output->DrawBitmap({m_bitmap.Span(), width, height},
                             Placement({.width = client->width, .height = client->height}));
        m_meter.CountFrame(TickCountMs());
    }
    return 0;
}

} // namespace zt
