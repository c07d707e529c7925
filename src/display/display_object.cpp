/*
 * Decides what a draw does and keeps the state that both drawing paths share. Draw checks a new
 * picture, hands it to the capture, sets the device up if anything has changed, and then passes
 * the picture to the path that m_state names. SetWindow and SetPixelFormatMode only store a value
 * and raise m_reconfigured, which the next draw takes.
 */
#include "display/display_object.h"

#include "ztplayer/result.h"

namespace zt
{

uint32_t CDisplay::Draw(const PlanarPicture& picture)
{
    const std::scoped_lock lock(m_drawLock);
    if (picture.flag != DISP_DRAW_REPAINT)
    {
        if (const uint32_t result = AcceptPicture(picture))
            return result;
    }

    // The exchange comes first so that the flag is taken even when the state asks for a set-up
    // too; otherwise the next draw would repeat it.
    if (m_reconfigured.exchange(false) || m_state == DISP_STATE_INITIALISE)
    {
        if (const uint32_t result = InitDirectDraw())
            return result;
    }
    if (!m_outputWindow)
        return 0;

    switch (m_state)
    {
    case DISP_STATE_DIRECT_DRAW:
        return DrawDirectDraw(picture);
    case DISP_STATE_GDI:
        return DrawGdi(picture);
    default:
        return ERR_DISP_BAD_MODE;
    }
}

uint32_t CDisplay::AcceptPicture(const PlanarPicture& picture)
{
    if (!picture.y || !picture.u || !picture.v)
        return ERR_DISP_NULL_POINTER;
    if (!picture.geometry.IsValid())
        return ERR_DISP_INVALID_PARAM;

    if (picture.geometry != m_geometry)
    {
        m_geometry = picture.geometry;
        m_state = DISP_STATE_INITIALISE;
    }
    m_capture.CopyToSnapshot(picture);
    return 0;
}

void CDisplay::Refresh()
{
    const std::scoped_lock lock(m_drawLock);
    Forget();
}

// The caller holds m_drawLock, as Refresh and Draw do.
void CDisplay::Forget()
{
    m_hasPicture = false;
    m_clearPending = true;
    FillPrimaryBlack();
}

void CDisplay::FillPrimaryBlack()
{
    // A window that has been given up may show another camera by now.
    if (m_output && m_outputWindow == m_window)
        m_output->FillBlack();
}

void CDisplay::SetWindow(WindowHandle window)
{
    m_window = window;
    // Raised after the window is stored: the other way round, a draw could take the flag and still
    // see the old window.
    m_reconfigured = true;
}

void CDisplay::SetPixelFormatMode(PixelFormatMode mode)
{
    m_mode = mode;
    m_reconfigured = true;
}

void CDisplay::SetOsdText(std::string_view text)
{
    const std::scoped_lock lock(m_overlayLock);
    if (switches.osdTextOn == 1)
        m_osdText = text;
}

void CDisplay::SetPostDrawCallback(DispPostDrawCallback callback, void* user)
{
    const std::scoped_lock lock(m_overlayLock);
    m_postDraw = callback;
    m_postDrawUser = user;
}

bool CDisplay::ShowsNewPicture(const PlanarPicture& picture) const
{
    return picture.flag != DISP_DRAW_REPAINT && switches.freeze == 0;
}

/// Takes over the stretch setting, and tells whether it has changed.
bool CDisplay::ApplyStretch()
{
    const bool stretch = switches.stretch != 0;
    return std::exchange(m_stretchApplied, stretch) != stretch;
}

/// An unstretched picture may reach beyond the client area.
Rect CDisplay::Placement(const Rect& client) const
{
    if (m_stretchApplied)
        return client;
    // A picture of 352 x 288 in a client area of 640 x 480 starts 144 to the right and 96 down.
    return {.left = client.left + (client.width - m_geometry.width) / 2,
            .top = client.top + (client.height - m_geometry.height) / 2,
            .width = m_geometry.width,
            .height = m_geometry.height};
}

bool CDisplay::OutputIsYuv() const
{
    // Read once, because CanMirror calls this without m_drawLock while a draw may change the
    // format.
    const DispOutputFormat format = m_outputFormat;
    return format == DISP_OUTPUT_YUY2 || format == DISP_OUTPUT_UYVY;
}

} // namespace zt
