#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"

namespace zt::test
{

/// A screen that refuses what it is told to, and writes down what happens on it. It has no lock: look at it, and change
/// it, only while nothing draws.
class CFakeGraphics : public IGraphics
{
public:
    /// The first operation of a surface that fails.
    enum class Refusal
    {
        None,
        Create,
        Clear,
        Lock,
        Unlock
    };

    std::optional<GraphicsFailure> failure;
    std::map<SurfaceFormat, Refusal> refusals;
    ScreenFormat screen = {32, 0xFF0000};
    bool mirrors = true;
    int32_t captionHeight = 0;
    std::optional<Rect> client = Rect{100, 50, 640, 480}; ///< Nothing once the window is gone.
    bool surfaceLost = false;
    bool screenLost = false;

    int liveObjects = 0;
    Rect destination;             ///< Of the last blit or bitmap.
    std::vector<uint8_t> shown;   ///< The bytes of that surface, whose rows are not padded, or of that bitmap.
    std::function<void()> onShow; ///< Called on the drawing thread once the two above are new.

    /// What has happened since the last call, in words like "open fill blit ".
    std::string TakeLog() { return std::exchange(m_log, {}); }

    OpenedOutput Open(void* /*window*/) override
    {
        m_log += "open ";
        if (failure)
            return *failure;
        return std::make_unique<COutput>(*this);
    }

private:
    class CSurface : public ISurface
    {
    public:
        CSurface(CFakeGraphics& owner, Refusal refusal, int32_t pitch, int32_t height)
            : m_owner(owner), m_refusal(refusal), m_pitch(pitch), m_bytes(pitch * height)
        {
            ++m_owner.liveObjects;
        }
        ~CSurface() override { --m_owner.liveObjects; }

        bool Clear() override { return m_refusal != Refusal::Clear; }
        bool Unlock() override { return m_refusal != Refusal::Unlock; }
        void Restore() override { m_owner.surfaceLost = false; }

        std::optional<SurfaceMemory> Lock() override
        {
            if (m_refusal == Refusal::Lock || m_owner.surfaceLost)
                return std::nullopt;
            return SurfaceMemory{m_bytes.data(), m_pitch};
        }

        bool Blit(const Rect& destination) override
        {
            if (m_owner.screenLost)
                return false;
            m_owner.Show("blit ", m_bytes, destination);
            return true;
        }

    private:
        CFakeGraphics& m_owner;
        Refusal m_refusal;
        int32_t m_pitch;
        std::vector<uint8_t> m_bytes;
    };

    class COutput : public IWindowOutput
    {
    public:
        explicit COutput(CFakeGraphics& owner) : m_owner(owner) { ++m_owner.liveObjects; }
        ~COutput() override { --m_owner.liveObjects; }

        bool CanMirror() const override { return m_owner.mirrors; }
        ScreenFormat GetScreenFormat() const override { return m_owner.screen; }
        std::optional<Rect> ClientRect() override { return m_owner.client; }

        std::optional<Rect> WindowRect() override
        {
            std::optional<Rect> window = m_owner.client;
            if (window)
                window->top -= m_owner.captionHeight;
            return window;
        }

        std::unique_ptr<ISurface> CreateSurface(SurfaceFormat format, int32_t width, int32_t height) override
        {
            const Refusal refusal = m_owner.refusals[format];
            if (refusal == Refusal::Create)
                return nullptr;
            const int32_t pitch =
                format == SurfaceFormat::Screen ? width * m_owner.screen.bitsPerPixel / 8 : (width + 1) / 2 * 4;
            return std::make_unique<CSurface>(m_owner, refusal, pitch, height);
        }

        void DrawBitmap(const Bitmap& bitmap, const Rect& place) override
        {
            m_owner.Show("bitmap ", bitmap.pixels, place);
        }

        void FillBlack() override { m_owner.m_log += "fill "; }
        void Invalidate() override { m_owner.m_log += "invalidate "; }
        void Restore() override { m_owner.screenLost = false; }

    private:
        CFakeGraphics& m_owner;
    };

    void Show(const char* how, std::span<const uint8_t> bytes, const Rect& place)
    {
        m_log += how;
        shown.assign(bytes.begin(), bytes.end());
        destination = place;
        if (onShow)
            onShow();
    }

    std::string m_log;
};

} // namespace zt::test
