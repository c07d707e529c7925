/*
 * Gives the player a drawing surface on an X window that the server scales with a bilinear filter.
 * The factory checks the pixel layout and RENDER first, then looks up the picture formats and lets
 * the surface create its server objects. Pixels written through Lock reach a pixmap at the next
 * Blit, by shared memory where the server can attach it and through the connection otherwise. Each
 * stage ends in Finish, which gathers the errors of the requests before it. The surface keeps a
 * reference to the connection, which must outlive it.
 */
#include "platform/linux/x11_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/render.h>
#include <xcb/shm.h>

#include <cstring>
#include <span>
#include <string_view>
#include <tuple>

namespace zt
{
namespace
{

// The pixmap, its picture format and the uploaded images must all have this depth, or the server
// refuses them.
constexpr uint8_t kDepth = 24;

template <typename VersionReply>
bool IsAtLeast(const X11Reply<VersionReply>& version, uint32_t major, uint32_t minor)
{
    // Tuples compare the major number first: 1.0 satisfies 0.10, while 0.9 does not. A failed
    // query counts as too old.
    return version && std::tuple(version->major_version, version->minor_version) >= std::tuple(major, minor);
}

/// RENDER 0.10 brought the padding of a picture's edges.
bool CanScale(const CX11Connection& connection)
{
    // The presence check has to come first: XCB shuts the whole connection down when a request
    // belongs to an extension that the server lacks.
    return connection.Has(xcb_render_id) &&
           IsAtLeast(connection.Await(xcb_render_query_version_reply, xcb_render_query_version(connection, 0, 10)), 0,
                     10);
}

/// MIT-SHM 1.2 brought segments that are passed as descriptors, which cannot be mistaken for another machine's.
bool CanShareMemory(const CX11Connection& connection)
{
    // The cheap tests come first, and a remote connection is ruled out without a round trip.
    return connection.IsLocal() && connection.Has(xcb_shm_id) &&
           IsAtLeast(connection.Await(xcb_shm_query_version_reply, xcb_shm_query_version(connection)), 1, 2);
}

xcb_render_pictformat_t FindSurfaceFormat(const xcb_render_query_pict_formats_reply_t& formats)
{
    for (const auto& format : std::span(xcb_render_query_pict_formats_formats(&formats), formats.num_formats))
    {
        // RENDER gives a channel as an unshifted mask and a shift: 0xFF shifted by 16 makes
        // 0xFF0000, which can be compared with the surface format.
        const uint32_t redMask = uint32_t{format.direct.red_mask} << format.direct.red_shift;
        if (format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == kDepth &&
            redMask == kX11SurfaceFormat.redMask)
            return format.id;
    }
    // No format has this id, so creating a picture with it fails and Create reports that.
    return XCB_NONE;
}

// The server lists visuals by screen and then by depth, so all three levels are walked until the
// window's visual turns up.
xcb_render_pictformat_t FindVisualFormat(const xcb_render_query_pict_formats_reply_t& formats, xcb_visualid_t visual)
{
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(&formats); screen.rem > 0;
         xcb_render_pictscreen_next(&screen))
    {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem > 0;
             xcb_render_pictdepth_next(&depth))
        {
            for (const auto& entry : std::span(xcb_render_pictdepth_visuals(depth.data), depth.data->num_visuals))
            {
                if (entry.visual == visual)
                    return entry.format;
            }
        }
    }
    return XCB_NONE;
}

/// The pixels are written in this process, in memory that a local server can read too. A blit copies them into a pixmap
/// and composites that onto the window; it waits for the server, so the memory is free again when it returns.
class CX11Surface final : public ISurface
{
public:
    // The size is widened before the multiplication. At 4 bytes per pixel and alignment 4, a width
    // of 101 gives rows of 404 bytes, and 10 rows take 4040.
    CX11Surface(const CX11Connection& connection, const X11ImageLayout& layout, int32_t width, int32_t height)
        : m_connection(connection), m_layout(layout), m_area{.width = width, .height = height},
          m_size(static_cast<size_t>(layout.RowBytes(width)) * height)
    {
    }

    // Also runs after a Create that failed halfway: freeing an id that never came to be is just an
    // error, which Finish takes off the queue.
    ~CX11Surface() override
    {
        xcb_render_free_picture(m_connection, m_target);
        xcb_render_free_picture(m_connection, m_source);
        xcb_free_gc(m_connection, m_context);
        xcb_free_pixmap(m_connection, m_pixmap);
        if (m_segment != XCB_NONE)
            xcb_shm_detach(m_connection, m_segment);
        // The server must have detached the segment and finished reading before the memory is
        // unmapped.
        m_connection.Finish();
        if (m_memory != MAP_FAILED)
            munmap(m_memory, m_size);
    }

    // Must succeed before any other method is used. The requests are sent without looking at each
    // one, and the Finish at the end judges them together.
    bool Create(xcb_window_t window, xcb_render_pictformat_t windowFormat, xcb_render_pictformat_t format)
    {
        if (CanShareMemory(m_connection))
            MapSharedMemory();
        // Reached without a shared mapping; private memory serves as well, since Upload then sends
        // the pixels through the connection.
        if (m_memory == MAP_FAILED)
            m_memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        // Without padding, the filter would blend the picture's edges with black.
        const uint32_t repeat = XCB_RENDER_REPEAT_PAD;
        // The protocol counts the name's length, so no terminator is sent.
        constexpr std::string_view kFilter = "bilinear";
        xcb_create_pixmap(m_connection, kDepth, m_pixmap, window, m_area.width, m_area.height);
        xcb_create_gc(m_connection, m_context, m_pixmap, 0, nullptr);
        xcb_render_create_picture(m_connection, m_source, m_pixmap, format, XCB_RENDER_CP_REPEAT, &repeat);
        xcb_render_set_picture_filter(m_connection, m_source, kFilter.size(), kFilter.data(), 0, nullptr);
        xcb_render_create_picture(m_connection, m_target, window, windowFormat, 0, nullptr);
        // Finish stands first so that it runs even when the mapping failed, and this batch's
        // errors do not spill into a later one.
        return m_connection.Finish() && m_memory != MAP_FAILED;
    }

    bool Clear() override
    {
        std::memset(m_memory, 0, m_size);
        return true;
    }

    // Needs no request: the mapping lasts as long as the surface, and Blit has waited for the
    // server before the caller can write again.
    std::optional<SurfaceMemory> Lock() override { return SurfaceMemory{Pixels(), m_layout.RowBytes(m_area.width)}; }
    bool Unlock() override { return true; }

    bool Blit(const Rect& destination) override
    {
        // An empty destination would make FixedRatio divide by zero.
        if (destination.width <= 0 || destination.height <= 0)
            return false;

        Upload();
        // The transform leads from destination to source coordinates, hence source size over
        // destination size: 320 pixels shown on 640 give a step of one half.
        xcb_render_set_picture_transform(m_connection, m_source,
                                         {.matrix11 = FixedRatio(m_area.width, destination.width),
                                          .matrix22 = FixedRatio(m_area.height, destination.height),
                                          .matrix33 = FixedRatio(1, 1)});
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_SRC, m_source, /*mask*/ XCB_NONE, m_target, 0, 0, 0, 0,
                             destination.left, destination.top, destination.width, destination.height);
        return m_connection.Finish();
    }

    void Restore() override {} // An X server takes nothing away.

private:
    // Fixed point with 16 fraction bits: 320 over 640 is 20971520 / 640 = 32768, or 0.5. The
    // dividend must stay below 32768 for the shifted value to fit.
    static xcb_render_fixed_t FixedRatio(int32_t dividend, int32_t divisor) { return (dividend << 16) / divisor; }

    uint8_t* Pixels() const { return static_cast<uint8_t*>(m_memory); }

    // Either step may fail without failing the surface. With no mapping, Create falls back to
    // private memory; with a mapping that the server cannot attach, the memory is kept and only
    // m_segment stays empty.
    void MapSharedMemory()
    {
        const int file = memfd_create("ztplayer-surface", MFD_CLOEXEC);
        if (file < 0)
            return;
        if (ftruncate(file, static_cast<off_t>(m_size)) == 0)
            m_memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (m_memory == MAP_FAILED)
        {
            close(file);
            return;
        }

        const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
        xcb_shm_attach_fd(m_connection, segment, file, /*read only*/ 1); // Closes the descriptor.
        // Recorded only once the server has confirmed it, so neither Upload nor the destructor
        // names a segment that was not attached.
        if (m_connection.Finish())
            m_segment = segment;
    }

    void Upload()
    {
        // PutImage splits the image to fit the request limit; the shared path sends one small
        // request, and the server fetches the pixels itself.
        if (m_segment == XCB_NONE)
            m_connection.PutImage(m_pixmap, m_context, m_layout, m_area, Pixels());
        else
            xcb_shm_put_image(m_connection, m_pixmap, m_context, m_area.width, m_area.height, 0, 0, m_area.width,
                              m_area.height, 0, 0, kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, /*send event*/ 0, m_segment, 0);
    }

    // Declared before the ids below, whose initialisers already use it.
    const CX11Connection& m_connection;
    const X11ImageLayout m_layout;
    const Rect m_area;
    const size_t m_size;
    void* m_memory = MAP_FAILED;
    xcb_shm_seg_t m_segment = XCB_NONE;
    // These ids are merely reserved on this side; the objects behind them come into being in
    // Create.
    const xcb_pixmap_t m_pixmap = xcb_generate_id(m_connection);
    const xcb_gcontext_t m_context = xcb_generate_id(m_connection);
    const xcb_render_picture_t m_source = xcb_generate_id(m_connection);
    const xcb_render_picture_t m_target = xcb_generate_id(m_connection);
};

} // namespace

std::unique_ptr<ISurface> CreateX11Surface(const CX11Connection& connection, xcb_window_t window, xcb_visualid_t visual,
                                           int32_t width, int32_t height)
{
    // Depth 24 may also be stored in 3 bytes, but the surface format promises 32 bits per pixel,
    // so such a server is turned down.
    const std::optional<X11ImageLayout> layout = connection.ImageLayout(kDepth);
    if (!layout || layout->bytesPerPixel * 8 != kX11SurfaceFormat.bitsPerPixel || !CanScale(connection))
        return nullptr;
    const auto formats =
        connection.Await(xcb_render_query_pict_formats_reply, xcb_render_query_pict_formats(connection));
    if (!formats)
        return nullptr;

    auto surface = std::make_unique<CX11Surface>(connection, *layout, width, height);
    // On failure the surface's destructor gives back whatever had been made.
    if (!surface->Create(window, FindVisualFormat(*formats, visual), FindSurfaceFormat(*formats)))
        return nullptr;
    return surface;
}

} // namespace zt
