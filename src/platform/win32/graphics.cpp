/*
 * Draws into a window through DirectDraw 7, with GDI for plain bitmaps. Opening an output sets up
 * the device, the primary surface and a clipper in that order, and the first step to fail is what
 * the caller learns. Surfaces made by the output are filled off screen and then blitted, scaled,
 * onto the primary. They refer to that primary without owning it, so the output must outlive them.
 * Since the primary spans the screen, blit destinations are in screen coordinates, the same that
 * ClientRect returns.
 */
#include "platform/graphics.h"

#include <windows.h>

#include <ddraw.h>

// Drawing threads call in here while the window's thread may be waiting for them. So nothing below may send the window
// a message: its rectangles, its drawing context and invalidation are all to be had without.

namespace zt
{
namespace
{

// Lets a unique_ptr own one COM reference; it is not called for a null pointer.
struct ComRelease
{
    void operator()(IUnknown* object) const { object->Release(); }
};

template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComRelease>;

/// DirectDraw's records begin with their own size.
template <typename Record>
Record EmptyRecord()
{
    Record record{};
    // DirectDraw tells a record's version by its size and refuses one where it is not filled in.
    record.dwSize = sizeof(Record);
    return record;
}

// The right and bottom edges lie just outside the rectangle: left 10 and right 110 give a width of
// 100, and ToEdges turns that back into 110.
Rect ToRect(const RECT& edges)
{
    return {edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top};
}

RECT ToEdges(const Rect& rect)
{
    return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

DDPIXELFORMAT YuvFormat(SurfaceFormat format)
{
    auto pixels = EmptyRecord<DDPIXELFORMAT>();
    pixels.dwFlags = DDPF_FOURCC;
    // Whatever is not Yuy2 becomes UYVY, so the Screen format must not come here; CreateSurface
    // sorts it out beforehand.
    pixels.dwFourCC = format == SurfaceFormat::Yuy2 ? MAKEFOURCC('Y', 'U', 'Y', '2') : MAKEFOURCC('U', 'Y', 'V', 'Y');
    return pixels;
}

bool FillWithZero(IDirectDrawSurface7& surface, DWORD flags)
{
    // The fill colour is part of this record and is already zero.
    auto effects = EmptyRecord<DDBLTFX>();
    return SUCCEEDED(surface.Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | flags, &effects));
}

class CDirectDrawSurface final : public ISurface
{
public:
    CDirectDrawSurface(ComPtr<IDirectDrawSurface7> surface, IDirectDrawSurface7& primary)
        : m_surface(std::move(surface)), m_primary(primary)
    {
    }

    bool Clear() override { return FillWithZero(*m_surface, DDBLT_WAIT); }

    std::optional<SurfaceMemory> Lock() override
    {
        auto locked = EmptyRecord<DDSURFACEDESC2>();
        // The wait flag retries while the surface is busy, but a lost surface still fails until it
        // is restored.
        if (FAILED(m_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)))
            return std::nullopt;
        // The driver chooses the pitch, which can be larger than a row of pixels, so rows must be
        // stepped by it and not by the width.
        return SurfaceMemory{static_cast<uint8_t*>(locked.lpSurface), locked.lPitch};
    }

    bool Unlock() override { return SUCCEEDED(m_surface->Unlock(nullptr)); }

    bool Blit(const Rect& destination) override
    {
        RECT edges = ToEdges(destination);
        // Without a source rectangle the whole surface is stretched to the destination, and the
        // primary's clipper cuts off what lies outside the window.
        return SUCCEEDED(m_primary.Blt(&edges, m_surface.get(), nullptr, DDBLT_WAIT, nullptr));
    }

    void Restore() override { m_surface->Restore(); }

private:
    ComPtr<IDirectDrawSurface7> m_surface;
    IDirectDrawSurface7& m_primary;
};

/// The primary surface is the whole screen, and a clipper confines it to the window.
class CDirectDrawOutput final : public IWindowOutput
{
public:
    explicit CDirectDrawOutput(HWND window) : m_window(window) {}

    ~CDirectDrawOutput() override
    {
        // The primary goes before the device is touched. The device may be missing, because Open
        // can fail at its first step.
        m_primary.reset();
        if (m_device)
            m_device->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }

    // Each step needs the one before: surfaces cannot be created until the cooperative level is
    // set, and the clipper needs the primary. After a failure the destructor releases what was
    // already opened.
    std::optional<GraphicsFailure> Open()
    {
        void* device = nullptr;
        if (FAILED(DirectDrawCreateEx(nullptr, &device, IID_IDirectDraw7, nullptr)))
            return GraphicsFailure::Device;
        m_device.reset(static_cast<IDirectDraw7*>(device));

        if (FAILED(m_device->SetCooperativeLevel(m_window, DDSCL_NORMAL)))
            return GraphicsFailure::Cooperation;
        if (FAILED(m_device->GetCaps(&m_capabilities, nullptr)))
            return GraphicsFailure::Capabilities;
        if (!CreatePrimary())
            return GraphicsFailure::Screen;
        if (!AttachClipper())
            return GraphicsFailure::Clipping;
        return std::nullopt;
    }

    bool CanMirror() const override
    {
        constexpr DWORD kBothWays = DDFXCAPS_BLTMIRRORLEFTRIGHT | DDFXCAPS_BLTMIRRORUPDOWN;
        // One direction is not enough; both bits must be set.
        return (m_capabilities.dwFXCaps & kBothWays) == kBothWays;
    }

    ScreenFormat GetScreenFormat() const override { return {m_screenFormat.dwRGBBitCount, m_screenFormat.dwRBitMask}; }

    std::optional<Rect> WindowRect() override
    {
        RECT edges;
        return GetWindowRect(m_window, &edges) ? std::optional(ToRect(edges)) : std::nullopt;
    }

    std::optional<Rect> ClientRect() override
    {
        // Client coordinates start at 0, 0, so the rectangle has to be moved to where the window
        // stands on the screen.
        RECT edges;
        if (!GetClientRect(m_window, &edges))
            return std::nullopt;
        // As a pair of points, the rectangle keeps left below right in a right-to-left window too.
        MapWindowPoints(m_window, HWND_DESKTOP, reinterpret_cast<POINT*>(&edges), 2);
        return ToRect(edges);
    }

    std::unique_ptr<ISurface> CreateSurface(SurfaceFormat format, int32_t width, int32_t height) override
    {
        const bool rgb = format == SurfaceFormat::Screen;
        auto wanted = EmptyRecord<DDSURFACEDESC2>();
        wanted.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        // A YUV width of 35 becomes 36, since two neighbouring pixels share their colour samples;
        // an even width stays as it is.
        wanted.dwWidth = rgb ? width : width + width % 2; // Drivers take YUV in whole pairs only, in blits too.
        wanted.dwHeight = height;
        wanted.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        // An RGB surface copies the format that CreatePrimary read from the screen, so the blit
        // has no formats to convert.
        wanted.ddpfPixelFormat = rgb ? m_screenFormat : YuvFormat(format);

        ComPtr<IDirectDrawSurface7> surface = Create(wanted);
        if (!surface)
            return nullptr;
        return std::make_unique<CDirectDrawSurface>(std::move(surface), *m_primary);
    }

    void DrawBitmap(const Bitmap& bitmap, const Rect& destination) override
    {
        // A positive biHeight means rows stored from the bottom up: the first row in the pixels is
        // the lowest on the screen.
        const BITMAPINFO info = {.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                               .biWidth = bitmap.width,
                                               .biHeight = bitmap.height,
                                               .biPlanes = 1,
                                               .biBitCount = 8 * Bitmap::kBytesPerPixel,
                                               .biCompression = BI_RGB,
                                               .biSizeImage = static_cast<DWORD>(bitmap.pixels.size())}};

        // A drawing context belongs to the thread that took it, and the next draw may come from another.
        HDC context = GetDC(m_window);
        if (!context)
            return;
        // This mode drops surplus rows and columns when shrinking; the default one merges them
        // with a bitwise AND, which darkens colour images.
        const int previousMode = SetStretchBltMode(context, COLORONCOLOR);
        StretchDIBits(context, destination.left, destination.top, destination.width, destination.height, 0, 0,
                      bitmap.width, bitmap.height, bitmap.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        // A window class can keep one context for its windows, and then the mode would outlast
        // this call.
        SetStretchBltMode(context, previousMode);
        ReleaseDC(m_window, context);
    }

    // Passes no wait flag, so a busy surface makes the fill fail at once instead of holding up the
    // caller; the result is ignored. The clipper limits the fill to the window.
    void FillBlack() override { FillWithZero(*m_primary, 0); }
    // Marks the whole client area for a later repaint, which the window's own thread carries out.
    void Invalidate() override { InvalidateRect(m_window, nullptr, /*erase*/ TRUE); }
    void Restore() override { m_primary->Restore(); }

private:
    ComPtr<IDirectDrawSurface7> Create(DDSURFACEDESC2& description)
    {
        IDirectDrawSurface7* surface = nullptr;
        const HRESULT result = m_device->CreateSurface(&description, &surface, nullptr);
        // Takes over the reference that CreateSurface handed out; null stands for any failure.
        return ComPtr<IDirectDrawSurface7>(SUCCEEDED(result) ? surface : nullptr);
    }

    bool CreatePrimary()
    {
        auto wanted = EmptyRecord<DDSURFACEDESC2>();
        // No size is given, because the primary takes that of the display mode.
        wanted.dwFlags = DDSD_CAPS;
        wanted.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        m_primary = Create(wanted);
        // The format is read once here and then serves both GetScreenFormat and the RGB surfaces.
        return m_primary && SUCCEEDED(m_primary->GetPixelFormat(&m_screenFormat));
    }

    bool AttachClipper()
    {
        IDirectDrawClipper* created = nullptr;
        if (FAILED(m_device->CreateClipper(0, &created, nullptr)))
            return false;
        const ComPtr<IDirectDrawClipper> clipper(created); // The primary takes a reference of its own.
        // Bound to the window, the clipper follows its visible region as it moves or gets covered,
        // so blits leave other windows alone.
        return SUCCEEDED(clipper->SetHWnd(0, m_window)) && SUCCEEDED(m_primary->SetClipper(clipper.get()));
    }

    HWND m_window;
    ComPtr<IDirectDraw7> m_device;
    // Declared after the device, so it is also released before it.
    ComPtr<IDirectDrawSurface7> m_primary;
    DDCAPS m_capabilities = EmptyRecord<DDCAPS>();
    DDPIXELFORMAT m_screenFormat = EmptyRecord<DDPIXELFORMAT>();
};

class CDirectDrawGraphics final : public IGraphics
{
public:
    OpenedOutput Open(void* window) override
    {
        auto output = std::make_unique<CDirectDrawOutput>(static_cast<HWND>(window));
        // Returning the failure destroys the half-opened output, which undoes its finished steps.
        if (const std::optional<GraphicsFailure> failure = output->Open())
            return *failure;
        return output;
    }
};

} // namespace

IGraphics& SystemGraphics()
{
    static CDirectDrawGraphics graphics;
    return graphics;
}

} // namespace zt
