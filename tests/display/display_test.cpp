/*
 * Runs the renderer against a fake graphics layer and checks which surfaces it chooses, what it
 * reports and what reaches the screen. The fixture creates the renderer and gives it a window, but
 * the device is not opened before the first Draw. Tests steer the fake through its fields, then
 * compare its log of calls and the bytes in shown; TakeLog empties the log, so a comparison covers
 * the calls since the last one. TearDown destroys the renderer and expects no live objects. The
 * last test feeds a frame rate meter clock values of its own.
 */
#include <gtest/gtest.h>

#include "display/frame_rate_meter.h"
#include "display/video_renderer.h"
#include "support/allocation_probe.h"
#include "support/fake_graphics.h"
#include "support/test_files.h"
#include "support/test_picture.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

using Refusal = CFakeGraphics::Refusal;

constexpr Yuv kRed = {81, 90, 240};
constexpr Yuv kWhite = {235, 128, 128};

class Display : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.Create(), 0U);
        ASSERT_EQ(renderer.SetWindow(&graphics), 0U);
    }

    void TearDown() override
    {
        renderer.Destroy();
        EXPECT_EQ(graphics.liveObjects, 0);
    }

    uint32_t Draw(Yuv colour = kRed, uint32_t flag = DISP_DRAW_I420)
    {
        return renderer.Draw(TestPicture(34, 8, colour).Describe(flag));
    }

    /// Sets the device up in the given mode, and shows a red picture.
    void Start(PixelFormatMode mode)
    {
        renderer.SetPixelFormatMode(mode);
        ASSERT_EQ(Draw(), 0U);
        graphics.TakeLog();
    }

    // The caller must know that at least count bytes are shown; nothing checks it here.
    Bytes FirstShown(size_t count) const { return {graphics.shown.begin(), graphics.shown.begin() + count}; }

    CFakeGraphics graphics;
    CVideoRenderer renderer{graphics};
};

TEST_F(Display, ChoosesTheFormatByModeAndByWhatTheDeviceRefuses)
{
    using enum Refusal;
    constexpr ScreenFormat k32 = {32, 0xFF0000};
    const Bytes bgr = {0, 0, 254, 0, 0, 254};
    // A row gives the step at which the fake refuses each surface format, the screen's depth and
    // red mask, and the log and first bytes to expect. AUTO tries YUY2, UYVY, an RGB surface and
    // last a bitmap. The same red reads 81 90 81 240 as Y U Y V and 90 81 240 81 as U Y V Y; with
    // mask 0xF800 it is a little-endian word, bytes 0 and F8. YUY2 asked for by name has no
    // fallback, so its refusal becomes the result.
    const struct
    {
        PixelFormatMode mode;
        Refusal yuy2, uyvy, rgb;
        ScreenFormat screen;
        const char* log;
        Bytes red;
        uint32_t result = 0;
    } cases[] = {
        {PIXEL_FORMAT_AUTO, None, None, None, k32, "open fill blit ", {81, 90, 81, 240}},
        {PIXEL_FORMAT_AUTO, Create, None, None, k32, "open fill blit ", {90, 81, 240, 81}},
        {PIXEL_FORMAT_AUTO, Clear, Lock, None, k32, "open fill blit ", {0, 0, 254, 0, 0, 0, 254, 0}},
        {PIXEL_FORMAT_AUTO, Unlock, Create, None, {24, 0xFF0000}, "open fill blit ", bgr},
        {PIXEL_FORMAT_AUTO, Create, Create, None, {16, 0xF800}, "open fill blit ", {0, 0xF8, 0, 0xF8}},
        {PIXEL_FORMAT_AUTO, Create, Create, None, {16, 0x7C00}, "open fill blit ", {0, 0x7C, 0, 0x7C}},
        {PIXEL_FORMAT_AUTO, Create, Create, None, {8, 0}, "open invalidate fill bitmap ", bgr},
        {PIXEL_FORMAT_AUTO, Lock, Lock, Lock, k32, "open invalidate fill bitmap ", bgr},
        {PIXEL_FORMAT_YUY2, Create, None, None, k32, "open fill ", {}, ERR_DISP_NO_SURFACE},
        {PIXEL_FORMAT_YUY2, Lock, None, None, k32, "open fill ", {}, ERR_DISP_LOCK},
        {PIXEL_FORMAT_UYVY, None, Clear, None, k32, "open fill blit ", {90, 81, 240, 81}},
        {PIXEL_FORMAT_RGB, None, None, None, {16, 0x001F}, "open invalidate fill bitmap ", bgr},
        {PIXEL_FORMAT_RGB, None, None, Create, {8, 0}, "open fill ", {}, ERR_DISP_NO_SURFACE},
        {PIXEL_FORMAT_GDI, None, None, None, k32, "open invalidate fill bitmap ", bgr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        graphics.refusals = {
            {SurfaceFormat::Yuy2, test.yuy2}, {SurfaceFormat::Uyvy, test.uyvy}, {SurfaceFormat::Screen, test.rgb}};
        graphics.screen = test.screen;
        // Setting the mode forces a new set-up even when that mode is already in use, which is why
        // each row's log begins with open.
        ASSERT_EQ(renderer.SetPixelFormatMode(test.mode), 0U);
        EXPECT_EQ(Draw(), test.result);
        ASSERT_EQ(graphics.TakeLog(), test.log);
        EXPECT_EQ(FirstShown(test.red.size()), test.red);
    }
}

TEST_F(Display, AFailedSetUpIsReportedOnceAndRetriedOnlyAfterAChange)
{
    const std::pair<GraphicsFailure, uint32_t> failures[] = {{GraphicsFailure::Device, ERR_DISP_DDRAW_CREATE},
                                                             {GraphicsFailure::Cooperation, ERR_DISP_COOP_LEVEL},
                                                             {GraphicsFailure::Capabilities, ERR_DISP_GET_CAPS},
                                                             {GraphicsFailure::Screen, ERR_DISP_PRIMARY},
                                                             {GraphicsFailure::Clipping, ERR_DISP_CLIPPER}};
    for (const auto& [failure, result] : failures)
    {
        graphics.failure = failure;
        renderer.SetWindow(&graphics);
        EXPECT_EQ(Draw(), result);
        graphics.failure.reset();
        // The device would work by now, but the failed set-up is not repeated: the draw gives a
        // different code until something changes.
        EXPECT_EQ(Draw(), ERR_DISP_BAD_MODE);
        EXPECT_EQ(renderer.Refresh(), 0U);
    }
    // No setter was called since the last failure. What differs is the layout: still 34 by 8, but
    // with padded rows.
    EXPECT_EQ(renderer.Draw(TestPicture(34, 8, kRed, /*padding*/ 2).Describe()), 0U);
}

TEST_F(Display, RefusesPicturesOutsideItsLimitsButRemembersTheirSize)
{
    // The planes all point at this one byte, so the refusals must come before the samples are
    // read.
    const uint8_t sample = 0;
    // The limits are 32 to 2048 for width, 8 to 1536 for height, and for strides the width of the
    // plane's row up to 2048. Width 33 fails with a chroma stride of 16, because 33 pixels need 17
    // chroma samples.
    const uint32_t refused[][4] = {{31, 8, 32, 16},    {2049, 8, 2049, 1025}, {32, 7, 32, 16},
                                   {32, 1537, 32, 16}, {32, 8, 31, 16},       {32, 8, 2049, 16},
                                   {32, 8, 32, 2049},  {33, 8, 33, 16},       {INT32_MAX, 8, INT32_MAX, UINT32_MAX}};
    for (const auto& [width, height, strideY, strideUV] : refused)
        EXPECT_EQ(renderer.Draw(&sample, &sample, &sample, width, height, strideY, strideUV, 0, 0, 0),
                  ERR_DISP_INVALID_PARAM);
    EXPECT_EQ(renderer.Draw(&sample, nullptr, &sample, 40, 10, 40, 20, 0, 0, 0), ERR_DISP_NULL_POINTER);
    EXPECT_EQ(graphics.TakeLog(), "");

    renderer.Repaint();
    uint32_t size[2] = {};
    ASSERT_EQ(renderer.GetLastSize(&size[0], &size[1]), 0U);
    EXPECT_EQ(std::pair(size[0], size[1]), std::pair(40U, 10U));
    EXPECT_EQ(renderer.Draw(TestPicture(2048, 1536).Describe()), 0U);
}

TEST_F(Display, RepaintAndFreezeShowTheLastPictureIfThereIsOne)
{
    for (const auto& [mode, nothingToShow] : {std::pair(PIXEL_FORMAT_RGB, ERR_UNSPECIFIED), {PIXEL_FORMAT_GDI, 0}})
    {
        graphics.shown.clear();
        renderer.SetPixelFormatMode(mode);
        renderer.SetFreeze(1);
        // Changing the mode has dropped the previous picture, so there is nothing to repaint. RGB
        // reports that as an error and GDI as success, and a frozen Draw gives the same answer
        // without showing its own picture.
        EXPECT_EQ(renderer.Repaint(), nothingToShow);
        EXPECT_EQ(Draw(), nothingToShow);
        EXPECT_TRUE(graphics.shown.empty());

        renderer.SetFreeze(0);
        ASSERT_EQ(Draw(kRed), 0U);
        const Bytes red = std::exchange(graphics.shown, {});
        EXPECT_EQ(renderer.Repaint(), 0U);
        EXPECT_EQ(std::exchange(graphics.shown, {}), red);
        renderer.SetFreeze(1);
        // The frozen draw succeeds, but what it shows is the last red picture again, not its white
        // one.
        EXPECT_EQ(Draw(kWhite), 0U);
        EXPECT_EQ(graphics.shown, red);
    }
}

TEST_F(Display, OnlyYuy2HeedsTheDrawFlag)
{
    TestPicture tall(32, 16, kRed);
    tall.Set(0, 2, kWhite); // The second row of chroma.
    DecPicture fullChroma = tall.Describe(DISP_DRAW_I422);
    // Sixteen rows of 4:2:0 carry eight rows of chroma, just enough for eight rows of 4:2:2.
    fullChroma.u32Height = 8;
    ASSERT_EQ(renderer.Draw(fullChroma), 0U);
    // Row 1 starts at byte 64, at two bytes a pixel, and its second byte is U. In 4:2:2 it takes
    // chroma row 1, where U is 128; in 4:2:0 it would share row 0 and read red's 90.
    EXPECT_EQ(graphics.shown[32 * 2 + 1], kWhite.u);

    Start(PIXEL_FORMAT_YUY2);
    EXPECT_EQ(Draw(kWhite, 2), 0U);
    EXPECT_EQ(graphics.shown[0], kRed.y);
    Start(PIXEL_FORMAT_UYVY);
    EXPECT_EQ(Draw(kWhite, 2), 0U);
    EXPECT_EQ(graphics.shown[1], kWhite.y);
}

TEST_F(Display, StretchesOrCentresAndClearsInBetween)
{
    // The client area is 640 by 480, at 100, 50 on the screen. YUY2 places pictures in screen
    // coordinates, GDI in the window's own. Centring gives (640 - 705) / 2 = -32, truncated, and
    // (480 - 576) / 2 = -48, which on the screen become 68 and 2.
    const struct
    {
        PixelFormatMode mode;
        Rect stretched, centred;
        const char* log;
    } cases[] = {{PIXEL_FORMAT_YUY2, {100, 50, 640, 480}, {68, 2, 705, 576}, "fill fill blit "},
                 {PIXEL_FORMAT_GDI, {0, 0, 640, 480}, {-32, -48, 705, 576}, "invalidate bitmap "}};
    TestPicture picture(705, 576);
    for (const auto& test : cases)
    {
        renderer.SetPixelFormatMode(test.mode);
        renderer.SetStretch(1);
        ASSERT_EQ(renderer.Draw(picture.Describe()), 0U);
        EXPECT_EQ(graphics.destination, test.stretched);

        graphics.TakeLog();
        renderer.SetStretch(0);
        ASSERT_EQ(renderer.Draw(picture.Describe()), 0U);
        EXPECT_EQ(graphics.destination, test.centred);
        EXPECT_EQ(graphics.TakeLog(), test.log);
    }
}

TEST_F(Display, RefreshBlacksOutItsOwnWindowAndForgetsThePicture)
{
    Start(PIXEL_FORMAT_YUY2);
    EXPECT_EQ(renderer.Refresh(), 0U);
    EXPECT_EQ(graphics.TakeLog(), "fill ");
    EXPECT_EQ(renderer.Repaint(), ERR_UNSPECIFIED);
    Draw();
    EXPECT_EQ(graphics.TakeLog(), "fill blit ");

    Start(PIXEL_FORMAT_GDI);
    renderer.Refresh();
    // In GDI mode the first draw after a refresh puts out no bitmap; that waits for the next one.
    Draw();
    EXPECT_EQ(graphics.TakeLog(), "fill invalidate ");
    Draw();
    EXPECT_EQ(graphics.TakeLog(), "bitmap ");

    renderer.SetWindow(nullptr);
    renderer.Refresh();
    EXPECT_EQ(Draw(), 0U);
    EXPECT_EQ(graphics.TakeLog(), "");
    EXPECT_EQ(graphics.liveObjects, 0);
}

TEST_F(Display, ACaptionOrAVerticalMoveCostsOnePicture)
{
    graphics.captionHeight = 20;
    // The caption costs the first draw and the move down costs another, while the move sideways
    // costs none. So the log below has three blits for five draws.
    EXPECT_EQ(Draw(), ERR_DISP_SURFACE_FAILED);
    EXPECT_EQ(Draw(), 0U);
    graphics.client->left += 5;
    EXPECT_EQ(Draw(), 0U);
    graphics.client->top += 5;
    EXPECT_EQ(Draw(), ERR_DISP_SURFACE_FAILED);
    EXPECT_EQ(Draw(), 0U);
    EXPECT_EQ(graphics.TakeLog(), "open fill blit blit blit ");
}

TEST_F(Display, RecoversFromLostSurfaces)
{
    Start(PIXEL_FORMAT_YUY2);
    graphics.surfaceLost = graphics.screenLost = true;
    // Losing both surfaces costs two pictures: the first draw reports the failed lock, the second
    // succeeds without a blit, and the third blits.
    EXPECT_EQ(Draw(), ERR_DISP_LOCK);
    EXPECT_EQ(Draw(), 0U);
    EXPECT_EQ(Draw(), 0U);
    EXPECT_EQ(graphics.TakeLog(), "blit ");

    // An RGB surface is made anew, in the format that the screen has now.
    Start(PIXEL_FORMAT_RGB);
    graphics.surfaceLost = true;
    graphics.screen = {16, 0xF800};
    EXPECT_EQ(Draw(), ERR_DISP_LOCK);
    EXPECT_EQ(Draw(), ERR_UNSPECIFIED);
    EXPECT_EQ(Draw(), 0U);
    EXPECT_EQ(graphics.TakeLog(), "open fill blit ");
    EXPECT_EQ(FirstShown(2), (Bytes{0, 0xF8}));
}

TEST_F(Display, MirroringIsStoredAndReportedAvailableOnlyForYuvOnACapableDevice)
{
    uint32_t mirror[2] = {};
    EXPECT_EQ(renderer.SetMirror(1, 0), 0U);
    EXPECT_EQ(renderer.SetMirror(0, 2), ERR_DISP_INVALID_PARAM);
    Start(PIXEL_FORMAT_UYVY);
    EXPECT_EQ(renderer.GetMirror(mirror), 0U);
    EXPECT_EQ(std::pair(mirror[0], mirror[1]), std::pair(1U, 0U));

    Start(PIXEL_FORMAT_RGB);
    // Refused as unavailable, yet stored: the last lines read back 0 and 1 along with the same
    // error.
    EXPECT_EQ(renderer.SetMirror(0, 1), ERR_DISP_NO_MIRROR);
    graphics.mirrors = false;
    Start(PIXEL_FORMAT_YUY2);
    EXPECT_EQ(renderer.GetMirror(mirror), ERR_DISP_NO_MIRROR);
    EXPECT_EQ(std::pair(mirror[0], mirror[1]), std::pair(0U, 1U));
}

TEST_F(Display, SettingsKeepToTheirRangesAndNeedADisplay)
{
    using R = CVideoRenderer;
    const struct
    {
        uint32_t (R::*set)(uint32_t);
        uint32_t (R::*get)(uint32_t*) const;
        uint32_t initial, changed, invalid;
    } settings[] = {{&R::SetPixelFormatMode, &R::GetPixelFormatMode, 0, 4, 5},
                    {&R::SetVSync, &R::GetVSync, 0, 1, 2},
                    {&R::SetStretch, &R::GetStretch, 1, 0, 2},
                    {&R::SetFreeze, &R::GetFreeze, 0, 1, UINT32_MAX}};
    CVideoRenderer absent(graphics);
    for (const auto& [set, get, initial, changed, invalid] : settings)
    {
        uint32_t value = 0;
        EXPECT_EQ((renderer.*set)(invalid), ERR_DISP_INVALID_PARAM);
        EXPECT_EQ((renderer.*get)(&value), 0U);
        EXPECT_EQ(value, initial);
        EXPECT_EQ((renderer.*set)(changed), 0U);
        // Creating a renderer that already exists succeeds and keeps its settings.
        EXPECT_EQ(renderer.Create(), 0U);
        EXPECT_EQ((renderer.*get)(&value), 0U);
        EXPECT_EQ(value, changed);

        EXPECT_EQ((renderer.*get)(nullptr), ERR_NULL_POINTER);
        // The pointer is null as well, but the missing display is what gets reported.
        EXPECT_EQ((absent.*get)(nullptr), ERR_RENDER_NOT_READY);
        EXPECT_EQ((absent.*set)(changed), ERR_RENDER_NOT_READY);
    }
    EXPECT_EQ(absent.Repaint(), ERR_RENDER_NOT_READY);
    EXPECT_EQ(renderer.SetPostDrawCallBack(nullptr, nullptr, nullptr), ERR_NULL_POINTER);
    EXPECT_EQ(DISP_SetFreeze(nullptr, 2), ERR_DISP_NULL_POINTER);
}

TEST_F(Display, SurvivesAShortageOfMemoryAtAnyPoint)
{
    TestPicture picture(32, 8);
    for (const PixelFormatMode mode : {PIXEL_FORMAT_AUTO, PIXEL_FORMAT_GDI})
    {
        uint32_t result = ERR_UNSPECIFIED;
        // Allows one more allocation each time round until the draw succeeds. The set-up calls may
        // fail while memory is short, so their results are ignored and Draw's alone ends the loop.
        for (size_t allowed = 0; result != 0; ++allowed)
        {
            ASSERT_LT(allowed, 20U);
            renderer.Destroy();
            graphics.TakeLog();
            CAllocationProbe probe;
            probe.FailAfter(allowed);
            renderer.Create();
            renderer.SetWindow(&graphics);
            renderer.SetPixelFormatMode(mode);
            result = renderer.Draw(picture.Describe());
            renderer.Repaint();
        }
        // Emptied so that the GDI pass cannot succeed on bytes left by AUTO.
        EXPECT_FALSE(std::exchange(graphics.shown, {}).empty());
    }
}

TEST(FrameRateMeter, ReadsEvenlySpacedFramesExactlyAcrossTheWrapOfTheClock)
{
    CFrameRateMeter meter;
    // The clock wraps at the 13th frame, 520 ms on.
    uint32_t now = UINT32_MAX - 500;
    meter.ResetFrameRate(now);
    // The rate stays 0 until more than 1000 ms have passed. After 25 frames exactly 1000 have, so
    // the 26th, at 1040, completes the measurement: 26 * 1000 / 1040 = 25. Below, 11 frames in
    // 1100 ms give 10.
    for (int frame = 1; frame <= 26; ++frame)
    {
        EXPECT_EQ(meter.Rate(), 0U);
        meter.CountFrame(now += 40);
    }
    EXPECT_EQ(meter.Rate(), 25U);
    for (int frame = 1; frame <= 11; ++frame)
        meter.CountFrame(now += 100);
    EXPECT_EQ(meter.Rate(), 10U);
}

} // namespace
} // namespace zt::test
