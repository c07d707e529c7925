/*
 * Checks that an ASF recording can still be written, finished, sought and read once its size no
 * longer fits 32 bits.
 */
#include "record/sinks.h"
#include "support/hollow_files.h"

namespace zt::test
{
namespace
{

TEST(AsfSink, GoesOnBeyond4GiB)
{
    CHollowFiles files;
    const auto sink = BeginRecording<CAsfRecordSink>(files, "a.asf");
    const CodedFrames frames = RandomFrames({1'000'000, 70'000, 5});
    uint64_t second = 0;
    for (; files.SizeOf("a.asf") <= UINT32_MAX; ++second)
        ASSERT_EQ(WriteFrame(*sink, frames[0], second * 1000), 0u);
    // All three share one time, so the seek must stop at the first of them.
    for (const CodedFrame& frame : frames)
        ASSERT_EQ(WriteFrame(*sink, frame, second * 1000), 0u);
    EXPECT_EQ(sink->End(), 0u);

    CPlayback file("a.asf", files);
    ASSERT_EQ(file.reader.SeekTime(0, second * 1000), 0u);
    EXPECT_TRUE(file.Holds(frames));
}

} // namespace
} // namespace zt::test
