#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

namespace zt
{

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const Rect&) const = default;
};

enum class SurfaceFormat
{
    Yuy2,
    Uyvy,
    Screen ///< RGB, as IWindowOutput::GetScreenFormat() describes it.
};

struct ScreenFormat
{
    uint32_t bitsPerPixel = 0;
    uint32_t redMask = 0;
};

struct SurfaceMemory
{
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
};

/// Pixels of three bytes (B, G, R), the bottom row first and each row padded to a multiple of four bytes.
struct Bitmap
{
    static constexpr int32_t kBytesPerPixel = 3;
    static constexpr int32_t RowBytes(int32_t width) { return (width * kBytesPerPixel + 3) / 4 * 4; }

    std::span<const uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

/// An off-screen picture that the device can scale into the window. It must not outlive its IWindowOutput.
///
/// The system may take a surface's memory away at any time. Its operations then fail until it is restored.
class ISurface
{
public:
    virtual ~ISurface() = default;

    /// Sets every byte to 0.
    [[nodiscard]] virtual bool Clear() = 0;

    /// The memory, to be written until Unlock(). The rows of a YUV surface hold whole pairs of pixels.
    [[nodiscard]] virtual std::optional<SurfaceMemory> Lock() = 0;
    [[nodiscard]] virtual bool Unlock() = 0;

    /// Scales the whole surface to a rectangle in the coordinates of IWindowOutput::ClientRect().
    [[nodiscard]] virtual bool Blit(const Rect& destination) = 0;

    virtual void Restore() = 0;
};

/// The way to one window of the caller's. Whatever is drawn is cut to the part of the window that can be seen.
///
/// One thread at a time uses an object and its surfaces, though not always the same. No operation waits for the thread
/// that owns the window, and all of them merely fail once the window has been destroyed.
class IWindowOutput
{
public:
    virtual ~IWindowOutput() = default;

    /// Whether the device could mirror a blit in both directions.
    virtual bool CanMirror() const = 0;
    virtual ScreenFormat GetScreenFormat() const = 0;

    /// The window with its frame and caption, and its inside. The system chooses the origin, the same for both.
    virtual std::optional<Rect> WindowRect() = 0;
    virtual std::optional<Rect> ClientRect() = 0;

    /// Null when the device has no such surface.
    virtual std::unique_ptr<ISurface> CreateSurface(SurfaceFormat format, int32_t width, int32_t height) = 0;

    /// Scales a bitmap, by dropping and repeating pixels, to a rectangle measured from the client area's corner.
    virtual void DrawBitmap(const Bitmap& bitmap, const Rect& destination) = 0;

    virtual void FillBlack() = 0;

    /// Has the window paint its own background again.
    virtual void Invalidate() = 0;

    /// Regains the screen after the system took it away.
    virtual void Restore() = 0;
};

/// The step at which IGraphics::Open() gave up.
enum class GraphicsFailure
{
    Device,
    Cooperation,
    Capabilities,
    Screen,
    Clipping
};

using OpenedOutput = std::variant<std::unique_ptr<IWindowOutput>, GraphicsFailure>;

class IGraphics
{
public:
    virtual ~IGraphics() = default;

    /// Takes an HWND or an X11 window id.
    virtual OpenedOutput Open(void* window) = 0;
};

/// DirectDraw 7 and GDI, or the X server that DISPLAY names. Any thread may use it.
IGraphics& SystemGraphics();

} // namespace zt
