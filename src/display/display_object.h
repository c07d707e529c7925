#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/mem_util.h"
#include "display/display.h"
#include "display/frame_rate_meter.h"
#include "display/picture_capture.h"
#include "display/planar_picture.h"
#include "platform/graphics.h"

namespace zt
{

enum DispOutputFormat : uint32_t
{
    DISP_OUTPUT_YUY2 = 1,
    DISP_OUTPUT_UYVY = 2,
    DISP_OUTPUT_RGB32 = 3,
    DISP_OUTPUT_RGB24 = 4,
    DISP_OUTPUT_RGB565 = 5,
    DISP_OUTPUT_RGB555 = 6,
    DISP_OUTPUT_GDI = 7
};

enum DispState : uint32_t
{
    DISP_STATE_FAILED = 0, ///< The last initialisation failed.
    DISP_STATE_DIRECT_DRAW = 1,
    DISP_STATE_GDI = 2,
    DISP_STATE_INITIALISE = 3 ///< At the next draw.
};

/// The switches, each 0 or 1, that any thread may set.
struct DispSwitches
{
    using Switch = std::atomic<uint32_t>;

    Switch stretch = 1;
    Switch freeze = 0;
    Switch vsync = 0;
    Switch mirrorH = 0;
    Switch mirrorV = 0;
    Switch osdSurface = 0;
    Switch osdTextOn = 0;
};

/// The object behind a display handle. The DirectDraw path is the one through an ISurface, the GDI path the one through
/// a Bitmap, whatever the system calls them.
///
/// The drawing thread enters through Draw(), the caller's threads through everything else. m_drawLock guards the device
/// and the state of the drawing, and is held for a whole Draw() or Refresh(). Settings are atomic, or have
/// m_overlayLock, so that changing one never waits for the device.
class CDisplay
{
public:
    explicit CDisplay(IGraphics& graphics) : m_graphics(graphics) {}

    uint32_t Draw(const PlanarPicture& picture);
    void Refresh();
    uint32_t CapturePicture(SnapPicture& record) { return m_capture.Capture(record); }

    void SetWindow(WindowHandle window);
    void SetPixelFormatMode(PixelFormatMode mode);
    void SetOsdText(std::string_view text);
    void SetPostDrawCallback(DispPostDrawCallback callback, void* user);

    PixelFormatMode GetPixelFormatMode() const { return m_mode; }
    uint32_t FrameRate() const { return m_meter.Rate(); }
    bool CanMirror() const { return m_deviceMirrors && OutputIsYuv(); }

    DispSwitches switches;

private:
    uint32_t AcceptPicture(const PlanarPicture& picture);
    bool ShowsNewPicture(const PlanarPicture& picture) const;
    bool ApplyStretch();
    Rect Placement(const Rect& client) const;
    bool OutputIsYuv() const;
    void Forget();
    void FillPrimaryBlack();

    // display_set_up.cpp
    uint32_t InitDirectDraw();
    void ReleaseDirectDraw();
    DispOutputFormat ChooseOutputFormat();
    bool TrySurface(SurfaceFormat format);

    // direct_draw_path.cpp
    uint32_t DrawDirectDraw(const PlanarPicture& picture);
    uint32_t Upload(const PlanarPicture& picture);
    void Present(const Rect& client);

    // gdi_path.cpp
    void InitGdi();
    uint32_t DrawGdi(const PlanarPicture& picture);

    IGraphics& m_graphics;
    CPictureCapture m_capture;
    CFrameRateMeter m_meter;

    std::atomic<WindowHandle> m_window = nullptr;
    std::atomic<PixelFormatMode> m_mode = PIXEL_FORMAT_AUTO;
    std::atomic<bool> m_reconfigured = false; ///< Set after either of the two above, and taken by the next draw.
    std::atomic<DispOutputFormat> m_outputFormat = DISP_OUTPUT_YUY2;
    std::atomic<bool> m_deviceMirrors = true;

    std::mutex m_overlayLock;
    std::string m_osdText;
    DispPostDrawCallback m_postDraw = nullptr;
    void* m_postDrawUser = nullptr;

    std::mutex m_drawLock;
    DispState m_state = DISP_STATE_INITIALISE;
    PictureGeometry m_geometry = {.width = 352, .height = 288, .strideY = 352, .strideUV = 176};
    WindowHandle m_outputWindow = nullptr; ///< The window of the last initialisation.
    std::unique_ptr<IWindowOutput> m_output;
    std::unique_ptr<ISurface> m_surface; ///< After m_output, so that it is destroyed first.
    CAlignedBuffer<> m_bitmap;
    int32_t m_savedTop = 0; ///< Where the window was last seen.
    bool m_stretchApplied = true;
    bool m_hasPicture = false;
    bool m_clearPending = false;
    bool m_reinitialise = false; ///< After the next successful lock.
};

} // namespace zt
