#include <deque>
#include <future>

#include "display/video_renderer.h"
#include "quartered_picture.h"
#include "support/allocation_probe.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

constexpr Rect kClient = {0, 0, 200, 120};

std::vector<PixelFormatMode> Modes()
{
    std::vector modes = {PIXEL_FORMAT_AUTO, PIXEL_FORMAT_RGB, PIXEL_FORMAT_GDI};
    if (ZT_HAS_YUV_SURFACES)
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
        ASSERT_EQ(renderer.SetWindow(window->Handle()), 0U);
    }

    /// Each draw has a thread of its own, and the window's thread does nothing but wait for it.
    uint32_t Draw(TestPicture picture)
    {
        return std::async(std::launch::async, [&] { return renderer.Draw(picture.Describe()); }).get();
    }

    std::optional<CTestWindow> window{std::in_place, kClient.width, kClient.height, 700, 600};
    CVideoRenderer renderer;
};

TEST_P(RealWindow, ShowsPicturesStretchedCentredAndCut)
{
    for (const auto& [width, height] : {std::pair(101, 75), {704, 576}})
    {
        ASSERT_EQ(Draw(QuarteredPicture(width, height)), 0U);
        EXPECT_TRUE(ShowsQuarters(*window, kClient.width, kClient)) << width;
    }

    renderer.SetStretch(0);
    ASSERT_EQ(Draw(QuarteredPicture(64, 48)), 0U);
    EXPECT_TRUE(ShowsQuarters(*window, kClient.width, {68, 36, 64, 48}));
    ASSERT_EQ(Draw(QuarteredPicture(320, 240)), 0U);
    EXPECT_TRUE(ShowsQuarters(*window, kClient.width, {-60, -60, 320, 240}));

    EXPECT_EQ(renderer.Refresh(), 0U);
    EXPECT_TRUE(ShowsQuarters(*window, kClient.width, {}));
}

TEST_P(RealWindow, AllocatesNothingPerPictureAndOutlivesItsWindow)
{
    TestPicture picture = QuarteredPicture(64, 48);
    ASSERT_EQ(Draw(picture), 0U);
    {
        const CAllocationProbe probe;
        EXPECT_EQ(renderer.Draw(picture.Describe()), 0U);
        EXPECT_EQ(probe.Count(), 0U);
    }

    window.reset();
    EXPECT_EQ(Draw(picture), ERR_DISP_SURFACE_FAILED);
    EXPECT_NE(Draw(QuarteredPicture(32, 32)), 0U);

    window.emplace(kClient.width, kClient.height, 700, 600);
    renderer.SetWindow(window->Handle());
    ASSERT_EQ(Draw(picture), 0U);
    EXPECT_TRUE(ShowsQuarters(*window, kClient.width, kClient));
    window.reset();
    EXPECT_EQ(renderer.Refresh(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Modes, RealWindow, testing::ValuesIn(Modes()), testing::PrintToStringParamName());

TEST(RealWindows, SixteenStartAndDrawAtOnce)
{
    constexpr Rect kTile = {0, 0, 48, 40};
    struct Camera
    {
        CTestWindow window;
        CVideoRenderer renderer;
        std::future<uint32_t> result;

        Camera(int32_t index, const Rect& tile) : window(tile.width, tile.height, index * tile.width, 720) {}
    };

    TestPicture picture = QuarteredPicture(64, 48);
    std::deque<Camera> cameras;
    for (int32_t index = 0; index < 16; ++index)
        cameras.emplace_back(index, kTile);
    for (Camera& camera : cameras)
    {
        camera.renderer.Create();
        camera.renderer.SetWindow(camera.window.Handle());
        camera.result = std::async(std::launch::async, [&] { return camera.renderer.Draw(picture.Describe()); });
    }
    for (Camera& camera : cameras)
        EXPECT_EQ(camera.result.get(), 0U);
    for (const Camera& camera : cameras)
        EXPECT_TRUE(ShowsQuarters(camera.window, kTile.width, kTile));
}

} // namespace
} // namespace zt::test
