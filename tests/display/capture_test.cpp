/*
 * Checks that a caller can copy out a picture while another thread keeps drawing. KeepDrawing
 * supplies pictures from a background thread; CapturePicture, called from the test, waits for one
 * of them and fills the buffers that a Snapshot owns. The drawing thread uses the fixture's
 * picture and renderer, so a test holds it in a local variable, which stops and joins it before
 * the fixture goes.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "display/video_renderer.h"
#include "support/fake_graphics.h"
#include "support/test_files.h"
#include "support/test_picture.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;

// The record points into the three buffers, so they are declared before it and exist by the time
// its initializer takes their addresses.
struct Snapshot
{
    Snapshot(uint32_t capacityY, uint32_t capacityUV)
        : y(capacityY), u(capacityUV), v(capacityUV), record{.pu8Y = y.data(),
                                                             .pu8U = u.data(),
                                                             .pu8V = v.data(),
                                                             .u32CapacityY = capacityY,
                                                             .u32CapacityUV = capacityUV}
    {
    }

    Bytes y;
    Bytes u;
    Bytes v;
    SnapPicture record;
};

class Capture : public testing::Test
{
protected:
    // Exact sizes for 35 by 9 with 3 bytes of padding per row: 38 * 9 = 342 for luma and, with the
    // halves rounded up to 18 by 5, 21 * 5 = 105 for a chroma plane.
    static constexpr uint32_t kBytesY = (35 + 3) * 9;
    static constexpr uint32_t kBytesUV = (18 + 3) * 5;

    void SetUp() override { ASSERT_EQ(renderer.Create(), 0U); }

    std::jthread KeepDrawing(uint32_t flag = DISP_DRAW_I420)
    {
        return std::jthread([this, flag](const std::stop_token& stop) {
            while (!stop.stop_requested())
            {
                renderer.Draw(picture.Describe(flag));
                std::this_thread::sleep_for(1ms);
            }
        });
    }

    void ExpectPicture()
    {
        Snapshot snapshot(kBytesY, kBytesUV);
        ASSERT_EQ(renderer.CapturePicture(&snapshot.record), 0U);
        const SnapPicture& record = snapshot.record;
        EXPECT_EQ(std::tuple(record.u32Width, record.u32Height, record.u32StrideY, record.u32StrideUV),
                  std::tuple(35U, 9U, 38U, 21U));
        EXPECT_TRUE(std::equal(picture.y.begin(), picture.y.end(), snapshot.y.begin()));
        EXPECT_TRUE(std::equal(picture.u.begin(), picture.u.end(), snapshot.u.begin()));
        EXPECT_TRUE(std::equal(picture.v.begin(), picture.v.end(), snapshot.v.begin()));
    }

    TestPicture picture = TestPicture::Noise(35, 9, /*padding*/ 3);
    CFakeGraphics graphics;
    CVideoRenderer renderer{graphics};
};

TEST_F(Capture, CopiesTheNextPictureWithoutAWindowWithoutADeviceAndWhileFrozen)
{
    graphics.failure = GraphicsFailure::Device;
    const std::jthread drawing = KeepDrawing();
    ExpectPicture();
    renderer.SetWindow(&graphics);
    ExpectPicture();
    renderer.SetFreeze(1);
    ExpectPicture();
}

TEST_F(Capture, CopiesNothingThatDoesNotFit)
{
    const std::jthread drawing = KeepDrawing();
    for (const auto& [capacityY, capacityUV] : {std::pair(kBytesY - 1, kBytesUV), {kBytesY, kBytesUV - 1}})
    {
        Snapshot snapshot(capacityY, capacityUV);
        // One byte too few in either size, 341 or 104, refuses the request before the luma buffer
        // is touched: it still holds its zeros.
        EXPECT_EQ(renderer.CapturePicture(&snapshot.record), ERR_NO_BUFFER);
        EXPECT_EQ(snapshot.y, Bytes(capacityY));
        // The capacity is still too small here, so the result also shows that null planes are
        // checked first.
        snapshot.record.pu8U = nullptr;
        EXPECT_EQ(renderer.CapturePicture(&snapshot.record), ERR_DISP_NULL_POINTER);
    }
}

TEST_F(Capture, RepaintsLetARequestTimeOutAndItIsThenForgotten)
{
    Snapshot late(kBytesY, kBytesUV);
    {
        // Draws flagged as repaints do not satisfy a request, though they go on throughout the
        // wait. The block joins this thread before ordinary drawing starts.
        const std::jthread repainting = KeepDrawing(DISP_DRAW_REPAINT);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(renderer.CapturePicture(&late.record), ERR_DISP_SNAP_TIMEOUT);
        EXPECT_GT(std::chrono::steady_clock::now() - start, 900ms);
    }
    // Had the timed-out request stayed pending, this drawing would write into the late buffers.
    const std::jthread drawing = KeepDrawing();
    ExpectPicture();
    EXPECT_EQ(late.y, Bytes(kBytesY));
    EXPECT_EQ(late.record.u32Width, 0U);
}

TEST_F(Capture, CallersMayDoAnythingAtOnceWhileAThreadDraws)
{
    const auto meddle = [this](uint32_t turn) {
        for (const uint32_t end = turn + 30; turn < end; ++turn)
        {
            uint32_t values[2] = {};
            renderer.SetWindow(turn % 7 != 0 ? &graphics : nullptr);
            renderer.SetPixelFormatMode(turn % 5);
            renderer.SetStretch(turn % 2);
            renderer.SetMirror(turn % 2, 0);
            renderer.EnableOsdText(1);
            renderer.SetOsdText(std::string(turn, 'x'));
            renderer.SetPostDrawCallBack(this, nullptr, nullptr);
            ExpectPicture();
            renderer.Refresh();
            renderer.GetFrameRate(values);
            renderer.GetLastSize(&values[0], &values[1]);
        }
    };
    const std::jthread drawing = KeepDrawing();
    // Declared after the drawing thread and so joined before it: the callers finish their 30 turns
    // while pictures still arrive. In the other order their last captures would time out.
    const std::jthread callers[] = {std::jthread(meddle, 0), std::jthread(meddle, 11), std::jthread(meddle, 23)};
}

} // namespace
} // namespace zt::test
