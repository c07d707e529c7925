/*
 * Draws into a real window and compares the pixels read back, once for each pixel format mode that
 * the build offers. Shows repeats an action and a comparison until the window matches or the time
 * runs out. The renderer is declared after the window, so it is destroyed while the window object
 * still exists.
 */
#include <chrono>
#include <future>
#include <thread>

#include "display/video_renderer.h"
#include "quartered_picture.h"
#include "support/allocation_probe.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;

constexpr bool kDirectDraw = ZT_DIRECT_DRAW;
constexpr Rect kClient = {0, 0, 200, 120};

std::vector<PixelFormatMode> Modes()
{
    std::vector modes = {PIXEL_FORMAT_AUTO, PIXEL_FORMAT_RGB, PIXEL_FORMAT_GDI};
    if (kDirectDraw)
        modes.insert(modes.end(), {PIXEL_FORMAT_YUY2, PIXEL_FORMAT_UYVY});
    return modes;
}

class RealWindow : public testing::TestWithParam<PixelFormatMode>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.Create(), 0U);
        ASSERT_EQ(renderer.SetPixelFormatMode(GetParam()), 0U);
        ASSERT_EQ(renderer.SetWindow(window.Handle()), 0U);
    }

    /// Each draw has a thread of its own, and the window's thread does nothing but wait for it.
    uint32_t Draw(TestPicture picture)
    {
        return std::async(std::launch::async, [&] { return renderer.Draw(picture.Describe()); }).get();
    }

    /// X11 shows a picture at once. For Wine's ways, see test_window.h.
    template <typename Action>
    testing::AssertionResult Shows(const Action& action, const Rect& place)
    {
        const bool yuv = kDirectDraw && GetParam() < PIXEL_FORMAT_RGB;
        // Without DirectDraw the deadline has passed by the first comparison, so a single attempt
        // decides. The action comes before that check and so runs at least once, and a failing
        // result ends the wait immediately.
        const auto deadline = std::chrono::steady_clock::now() + (kDirectDraw ? 20s : 0s);
        for (;; std::this_thread::sleep_for(20ms))
        {
            if (const uint32_t result = action())
                return testing::AssertionFailure() << "result " << result;
            testing::AssertionResult shown = ShowsQuarters(window, kClient.width, place, yuv ? 20 : 2);
            if (shown || std::chrono::steady_clock::now() >= deadline)
                return shown;
        }
    }

    testing::AssertionResult Shows(int32_t width, int32_t height, const Rect& place)
    {
        return Shows([&] { return Draw(QuarteredPicture(width, height)); }, place);
    }

    CTestWindow window{kClient.width, kClient.height, 700, 600};
    CVideoRenderer renderer;
};

// One story, because every set-up takes Wine half a second.
TEST_P(RealWindow, ShowsPicturesStretchedCentredAndCutUntilItIsDestroyed)
{
    EXPECT_TRUE(Shows(101, 75, kClient));
    renderer.SetStretch(0);
    // Centred in 200 by 120: (200 - 101) / 2 = 49 and (120 - 75) / 2 = 22, rounded down. The 320
    // by 240 picture below starts at -60, -60 and is cut on all four sides.
    EXPECT_TRUE(Shows(101, 75, {49, 22, 101, 75}));
    EXPECT_TRUE(Shows(320, 240, {-60, -60, 320, 240}));
    renderer.SetStretch(1);
    EXPECT_TRUE(Shows(320, 240, kClient));

    TestPicture picture = QuarteredPicture(320, 240);
    {
        // The renderer is called directly, since the thread that Draw starts would allocate by
        // itself. This size has just been shown, and drawing it again must allocate nothing.
        const CAllocationProbe probe;
        EXPECT_EQ(renderer.Draw(picture.Describe()), 0U);
        EXPECT_EQ(probe.Count(), 0U);
    }
    // An empty place makes ShowsQuarters expect black everywhere.
    EXPECT_TRUE(Shows([this] { return renderer.Refresh(); }, {}));

    window.Close();
    EXPECT_EQ(Draw(picture), ERR_DISP_SURFACE_FAILED);
    EXPECT_EQ(renderer.Refresh(), 0U);
    EXPECT_NE(Draw(QuarteredPicture(32, 32)), 0U);
}

INSTANTIATE_TEST_SUITE_P(Modes, RealWindow, testing::ValuesIn(Modes()), testing::PrintToStringParamName());

} // namespace
} // namespace zt::test
