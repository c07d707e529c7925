/*
 * Checks that watermark settings are refused while the object that receives them is unset, and
 * that they get through once it is set. The key and the log path go to the decode stage, which
 * begins the log when it is opened.
 */
#include "engine/watermark_control.h"

#include <gtest/gtest.h>

#include "decode/video_decode_stage.h"
#include "display/video_renderer.h"
#include "support/memory_files.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

TEST(WatermarkControl, SettingsNeedTheirReceiverAndReachIt)
{
    CWatermarkControl control;
    EXPECT_EQ(control.SetCheck(1, "12345678"), ERR_NULL_POINTER);
    EXPECT_EQ(control.EnableLog(1, "log"), ERR_NULL_POINTER);
    EXPECT_EQ(control.EnableOsd(1), ERR_NULL_POINTER);

    CMemoryFiles files;
    CVideoDecodeStage stage(files);
    CVideoRenderer renderer;
    control.SetDecodeStage(&stage);
    control.SetRenderer(&renderer);
    EXPECT_EQ(control.EnableOsd(1), 0u) << "though the renderer has no display";
    EXPECT_EQ(control.EnableLog(1, nullptr), 0u);
    // Replaces the null path. The percent sign must be kept literally, never used as a format.
    EXPECT_EQ(control.EnableLog(1, "100%s.log"), 0u);
    EXPECT_EQ(control.SetCheck(1, "12345678"), 0u);

    // The log is begun only with both a key and a path.
    const VideoInfo video{VIDEO_TYPE_H264, 64, 128, 1, 25};
    ASSERT_EQ(stage.Open(&video, 1), 0u);
    EXPECT_TRUE(files.contents.contains("100%s.log"));
}

} // namespace
} // namespace zt::test
