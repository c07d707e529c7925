/*
 * Takes BMP and JPEG snapshots from a renderer while another thread draws into it. A snapshot
 * waits for a picture to be drawn, so a test that expects an image keeps a drawing thread alive
 * around the call, and without one the call times out. The pictures are plain white, which lets a
 * BMP be checked by counting its bytes of 255.
 */
#include "engine/snapshot_controller.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "display/video_renderer.h"
#include "support/allocation_probe.h"
#include "support/test_files.h"
#include "ztplayer/player.h"

namespace zt::test
{
namespace
{

class SnapshotController : public testing::Test
{
protected:
    SnapshotController()
    {
        m_renderer.Create();
        m_snapshots.SetRenderer(&m_renderer);
    }

    /// Draws white pictures, without a window, until the thread is dropped. All planes have the stride given.
    std::jthread KeepDrawing(uint32_t width, uint32_t height, uint32_t stride)
    {
        // Luma 235 with chroma 128 is white in video range and becomes 255 in each colour. An odd
        // height rounds the chroma rows up.
        m_luma.assign(stride * height, 235);
        m_chroma.assign(stride * ((height + 1) / 2), 128);
        // The sizes are captured by value because the thread outlives this call; the planes are
        // members for the same reason.
        return std::jthread([=, this](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(2)))
                m_renderer.Draw(m_luma.data(), m_chroma.data(), m_chroma.data(), width, height, stride, stride, 0, 0,
                                0);
        });
    }

    /// Resizes the image to what was written.
    uint32_t Snap(uint32_t format, Bytes& image, int32_t quality = 50)
    {
        // The size goes in as the capacity and comes back as the length. The image is resized
        // after a failure too, so set its size anew before another try.
        auto size = static_cast<int32_t>(image.size());
        const uint32_t result = m_snapshots.Snap(format, image.data(), &size, quality);
        image.resize(size);
        return result;
    }

    // Members are destroyed in reverse order, so the controller goes before the renderer it points
    // to.
    Bytes m_luma, m_chroma;
    CVideoRenderer m_renderer;
    CSnapshotController m_snapshots;
};

TEST_F(SnapshotController, RefusesBadRequestsAndTimesOutWithoutPictures)
{
    Bytes image(1000);
    int32_t size = 1000;
    EXPECT_EQ(Snap(2, image), ERR_INVALID_PARAM);
    EXPECT_EQ(Snap(SNAP_FORMAT_BMP, image, 0), ERR_INVALID_PARAM);
    EXPECT_EQ(Snap(SNAP_FORMAT_JPEG, image, 101), ERR_INVALID_PARAM);
    EXPECT_EQ(m_snapshots.Snap(SNAP_FORMAT_BMP, nullptr, &size, 50), ERR_NULL_POINTER);
    EXPECT_EQ(CSnapshotController().Snap(SNAP_FORMAT_BMP, image.data(), &size, 50), ERR_NULL_POINTER);
    // A valid request, but nothing is drawing.
    EXPECT_EQ(Snap(SNAP_FORMAT_BMP, image), ERR_DISP_SNAP_TIMEOUT);

    CAllocationProbe probe;
    // The request that has just timed out now reports the failed allocation by a code of its own.
    probe.FailAfter(1);
    EXPECT_EQ(Snap(SNAP_FORMAT_BMP, image), ERR_DISP_NULL_POINTER);
}

TEST_F(SnapshotController, TakesTheLargestPictureIfTheBufferDoes)
{
    const std::jthread drawing = KeepDrawing(2048, 1536, 2048);
    Bytes image(ZT_MIN_BMP_CAPACITY);
    EXPECT_EQ(Snap(SNAP_FORMAT_BMP, image), ERR_NO_BUFFER);

    image.resize(10'000'000);
    ASSERT_EQ(Snap(SNAP_FORMAT_BMP, image), 0u);
    // 54 bytes of headers and three per pixel make 9,437,238, which fits the 10,000,000 given.
    EXPECT_EQ(image.size(), 54u + 2048 * 1536 * 3);
    EXPECT_EQ(std::count(image.begin() + 54, image.end(), 255), 2048 * 1536 * 3);
}

TEST_F(SnapshotController, ServesSeveralThreadsAtOnce)
{
    // The stride exceeds the width, so padding copied by mistake would show: 352 * 288 * 3 is
    // 304,128, with padding 331,776.
    const std::jthread drawing = KeepDrawing(352, 288, 384);
    const auto take = [this](uint32_t format) {
        for (int round = 0; round < 3; ++round)
        {
            Bytes image(400'000);
            ASSERT_EQ(Snap(format, image, 75), 0u);
            if (format == SNAP_FORMAT_BMP)
                EXPECT_EQ(std::count(image.begin() + 54, image.end(), 255), 304'128);
            else
                EXPECT_EQ(LoadBe<uint32_t>(&image[163]), 288u << 16 | 352) << "the size in the frame header";
        }
    };
    // Declared after the drawing thread, the takers are joined first, so pictures keep coming
    // until the last one is done.
    const std::jthread takers[] = {std::jthread(take, SNAP_FORMAT_BMP), std::jthread(take, SNAP_FORMAT_JPEG),
                                   std::jthread(take, SNAP_FORMAT_BMP)};
}

} // namespace
} // namespace zt::test
