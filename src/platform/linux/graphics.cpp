/*
 * Draws pictures into an existing X11 window over a connection of its own. Opening looks up the
 * window's visual and depth, and from them prepares the pixel packer, the image layout and a
 * graphics context, on which the drawing calls then rely. Pictures reach the window in two ways:
 * through surfaces created elsewhere on the same connection, or as bitmaps that are scaled and
 * packed here and sent in bands. Drawing calls end by finishing the connection's requests.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_surface.h"

namespace zt
{
namespace
{

// Searches every screen, since the window may be on any of them. Null also when the visual exists
// but is not true colour, because the packer needs fixed channel masks.
const xcb_visualtype_t* FindTrueColorVisual(const CX11Connection& connection, xcb_visualid_t id)
{
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0; xcb_screen_next(&screen))
    {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth))
        {
            for (const xcb_visualtype_t& visual : std::span(xcb_depth_visuals(depth.data), depth.data->visuals_len))
            {
                if (visual.visual_id == id && visual._class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return &visual;
            }
        }
    }
    return nullptr;
}

/// Turns 8-bit channels into the pixels of a visual.
class CPixelPacker
{
public:
    CPixelPacker() = default;

    /// The bits that belong to no channel are alpha, if anything.
    explicit CPixelPacker(const xcb_visualtype_t& visual)
        : m_blue(Levels(visual.blue_mask)), m_green(Levels(visual.green_mask)), m_red(Levels(visual.red_mask)),
          m_opaque(~(visual.red_mask | visual.green_mask | visual.blue_mask))
    {
    }

    // All colour channels at zero, with the remaining bits set.
    uint32_t Black() const { return m_opaque; }
    uint32_t Pack(const uint8_t* bgr) const { return m_blue[bgr[0]] | m_green[bgr[1]] | m_red[bgr[2]] | m_opaque; }

private:
    using Channel = std::array<uint32_t, UINT8_MAX + 1>;

    // Tabulates the bits of one channel for each 8-bit level, so that packing a pixel takes three
    // lookups.
    static Channel Levels(uint32_t mask)
    {
        Channel levels{};
        // An empty mask must skip the loop: its 32 leading zeros would make the shift below
        // undefined.
        for (uint32_t level = 0; mask != 0 && level < levels.size(); ++level)
        {
            // The factor is 0x01010101, which repeats the level in all four bytes, so 255 fills
            // any mask completely. With the mask 0xF800, level 0x80 becomes 0x80808080, is shifted
            // by 16 to 0x8080 and masked to 0x8000.
            const uint32_t fullScale = level * (UINT32_MAX / UINT8_MAX);
            levels[level] = (fullScale >> std::countl_zero(mask)) & mask;
        }
        return levels;
    }

    Channel m_blue{};
    Channel m_green{};
    Channel m_red{};
    uint32_t m_opaque = 0;
};

/// Draws straight into the window, so the origin of all coordinates is the window's own corner.
class CX11Output final : public IWindowOutput
{
public:
    explicit CX11Output(xcb_window_t window) : m_window(window) {}

    // Gives nothing on success, otherwise the step that failed. The other members may be used only
    // after a success, since the visual, layout, packer and context are filled in here.
    std::optional<GraphicsFailure> Open()
    {
        if (m_connection.IsBroken())
            return GraphicsFailure::Device;

        const auto attributes =
            m_connection.Await(xcb_get_window_attributes_reply, xcb_get_window_attributes(m_connection, m_window));
        const auto geometry = Geometry();
        if (!attributes || !geometry)
            return GraphicsFailure::Cooperation;

        const xcb_visualtype_t* const visual = FindTrueColorVisual(m_connection, attributes->visual);
        const std::optional<X11ImageLayout> layout = m_connection.ImageLayout(geometry->depth);
        if (!visual || !layout)
            return GraphicsFailure::Screen;
        m_visual = visual->visual_id;
        m_layout = *layout;
        m_packer = CPixelPacker(*visual);

        // The context's foreground is black, which is what FillBlack() paints with.
        const uint32_t black = m_packer.Black();
        m_context = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_context, m_window, XCB_GC_FOREGROUND, &black);
        // Creating a context brings no reply, so a failure shows only when the requests are
        // finished.
        return m_connection.Finish() ? std::nullopt : std::optional(GraphicsFailure::Clipping);
    }

    bool CanMirror() const override { return false; }
    ScreenFormat GetScreenFormat() const override { return kX11SurfaceFormat; }
    std::optional<Rect> WindowRect() override { return ClientRect(); }

    std::optional<Rect> ClientRect() override
    {
        // The position in the reply is relative to the parent window, so left and top stay 0.
        if (const auto geometry = Geometry())
            return Rect{.width = geometry->width, .height = geometry->height};
        m_connection.Finish(); // Takes the error off the queue.
        return std::nullopt;
    }

    std::unique_ptr<ISurface> CreateSurface(SurfaceFormat format, int32_t width, int32_t height) override
    {
        if (format != SurfaceFormat::Screen)
            return nullptr;
        return CreateX11Surface(m_connection, m_window, m_visual, width, height);
    }

    /// Needs no extension: the bitmap is scaled here, a band of rows at a time.
    void DrawBitmap(const Bitmap& bitmap, const Rect& destination) override
    {
        // Both the row size and the scaling step divide by a value that comes from this width. A
        // height of zero or less just skips the loop.
        if (destination.width <= 0)
            return;
        const int32_t rowBytes = m_layout.RowBytes(destination.width);
        // As many rows as one image request can carry, but at least one, so that the loop
        // advances.
        const int32_t bandRows = std::max(m_connection.MaxImageBytes() / rowBytes, 1);
        m_band.resize(bandRows * rowBytes + sizeof(uint32_t));

        for (int32_t first = 0; first < destination.height; first += bandRows)
        {
            const int32_t rows = std::min(bandRows, destination.height - first);
            for (int32_t row = 0; row < rows; ++row)
            {
                // Samples at the middle of each destination row, which keeps the result below the
                // bitmap's height. From 4 rows to 2, the rows from the top are 1 and 3; as the
                // bitmap is stored bottom row first, these lie at indices 2 and 0.
                const int32_t fromTop = (2 * (first + row) + 1) * bitmap.height / (2 * destination.height);
                const uint8_t* source = &bitmap.pixels[(bitmap.height - 1 - fromTop) * Bitmap::RowBytes(bitmap.width)];
                ScaleRow(source, bitmap.width, &m_band[row * rowBytes], destination.width);
            }
            m_connection.PutImage(m_window, m_context, m_layout,
                                  {destination.left, destination.top + first, destination.width, rows}, m_band.data());
        }
        m_connection.Finish();
    }

    void FillBlack() override
    {
        // The server cuts the rectangle to the window, so the size need not be asked for.
        const xcb_rectangle_t everything = {.width = INT16_MAX, .height = INT16_MAX};
        xcb_poly_fill_rectangle(m_connection, m_window, m_context, 1, &everything);
        m_connection.Finish();
    }

    void Invalidate() override
    {
        // The exposures flag makes the server send Expose events, upon which the window's owner
        // can repaint.
        xcb_clear_area(m_connection, /*exposures*/ 1, m_window, 0, 0, /*to the edges*/ 0, 0);
        m_connection.Finish();
    }

    void Restore() override {} // An X server takes nothing away.

private:
    X11Reply<xcb_get_geometry_reply_t> Geometry() const
    {
        return m_connection.Await(xcb_get_geometry_reply, xcb_get_geometry(m_connection, m_window));
    }

    /// Stores four bytes for every pixel, whatever its size; the band has room for the excess of the last one.
    void ScaleRow(const uint8_t* source, int32_t sourceWidth, uint8_t* row, int32_t width) const
    {
        constexpr int kFractionBits = 16;
        // Positions are 16.16 fixed point and start half a step in. From 320 pixels to 640 the
        // step is 32768, so the positions 16384, 49152 and 81920 pick source pixels 0, 0 and 1.
        const int32_t step = (sourceWidth << kFractionBits) / width;
        const int32_t bytesPerPixel = m_layout.bytesPerPixel;
        for (int32_t x = 0, position = step / 2; x < width; ++x, position += step)
        {
            const uint32_t pixel = m_packer.Pack(source + (position >> kFractionBits) * Bitmap::kBytesPerPixel);
            // When pixels are shorter than four bytes, each store spills into the next pixel,
            // which then overwrites the excess. Pixels must therefore go left to right, and rows
            // top to bottom.
            std::memcpy(row + x * bytesPerPixel, &pixel, sizeof(pixel));
        }
    }

    CX11Connection m_connection;
    const xcb_window_t m_window;
    xcb_visualid_t m_visual = XCB_NONE;
    xcb_gcontext_t m_context = XCB_NONE;
    X11ImageLayout m_layout;
    CPixelPacker m_packer;
    std::vector<uint8_t> m_band;
};

class CX11Graphics final : public IGraphics
{
public:
    OpenedOutput Open(void* window) override
    {
        // The pointer is never followed; its value is the window id.
        auto output = std::make_unique<CX11Output>(static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window)));
        if (const std::optional<GraphicsFailure> failure = output->Open())
            return *failure;
        return output;
    }
};

} // namespace

IGraphics& SystemGraphics()
{
    static CX11Graphics graphics;
    return graphics;
}

} // namespace zt
