/*
 * Checks that a raw recording is the accepted video bytes end to end, without audio or part of a
 * refused frame.
 */
#include "record/sinks.h"
#include "support/memory_files.h"

namespace zt::test
{
namespace
{

TEST(RawSink, HoldsTheWholeVideoFramesAndNothingElse)
{
    CMemoryFiles files;
    const auto sink = BeginRecording<CRawRecordSink>(files, "a.raw", kCifVideo, &kALawAudio);
    const uint8_t data[] = {1, 2, 3};
    files.sizeLimit = 7;
    EXPECT_EQ(sink->Write(1, 0, data, 3, 0), 0u);
    EXPECT_EQ(sink->Write(2, 0, data, 1, 1), 0u);
    EXPECT_EQ(sink->Write(1, 0, nullptr, 1, 1), 0u);
    EXPECT_EQ(sink->Write(1, 0, data, 2, 1), 0u);
    // 3 + 2 bytes are stored, and 3 more would make 8, over the limit of 7.
    EXPECT_EQ(sink->Write(1, 0, data, 3, 0), ERR_OPERATE_FAILED);
    EXPECT_EQ(sink->End(), 0u);
    EXPECT_EQ(sink->Close(), 0u);
    EXPECT_EQ(files.contents["a.raw"], (Bytes{1, 2, 3, 1, 2}));
}

} // namespace
} // namespace zt::test
