// Pictures whose slices differ in filter mode, filter offsets and QPs, sent out of order, against ffmpeg's pictures of
// the same slices in order.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/cpu_level.h"
#include "h264/decoding.h"
#include "h264/stream_writer.h"

namespace zt::test
{
namespace
{

// Profile 66 is Baseline, which allows the slices of a picture to come in any order.
const Sequence kSequence = {.profile = 66, .widthMbs = 4, .heightMbs = 4};

/// Edges between slices of every mode, with Intra_16x16 macroblocks of QPs from 30 to 51 on either side.
std::vector<Slice> SlicesOfPicture(uint32_t frameNum)
{
    const Slice picture = {.idr = frameNum == 0, .frameNum = frameNum};
    const auto slice = [&](uint32_t firstMb, std::vector<int32_t> qps, uint32_t mode, int32_t offset) {
        Slice part = picture;
        part.firstMb = firstMb;
        part.mbCount = uint32_t(qps.size());
        part.qp = qps.front();
        part.qps = std::move(qps);
        part.deblockMode = mode;
        part.filterOffset = offset;
        return part;
    };
    // The slices cover all 16 macroblocks and mostly begin in the middle of a row of 4, so they
    // meet at vertical and horizontal edges. A macroblock's left and top edges follow the mode and
    // offsets of its own slice, but average the QPs of both sides.
    return {
        slice(0, {36, 40, 44}, kDeblockAllEdges, 0),  slice(3, {48, 30, 38}, kDeblockInsideSlice, 3),
        slice(6, {42, 46, 34, 50}, kDeblockOff, 0),   slice(10, {44, 51, 40}, kDeblockAllEdges, -4),
        slice(13, {38, 42, 47}, kDeblockAllEdges, 6),
    };
}

Bytes Write(const std::vector<std::vector<uint32_t>>& orders)
{
    // One writer serves all pictures, so the parameter sets come once, before the first. Each
    // inner list holds the slice indices of one picture in sending order.
    CStreamWriter writer(kSequence);
    for (uint32_t frameNum = 0; frameNum < orders.size(); ++frameNum)
    {
        const std::vector<Slice> slices = SlicesOfPicture(frameNum);
        for (const uint32_t index : orders[frameNum])
            writer.Add(slices.at(index));
    }
    return writer.Take();
}

TEST(OutOfOrderSlices, AreFilteredAsTheirOwnHeadersSay)
{
    const CTempDir folder;
    SaveFile(folder.Path("in_order.264"), Write({{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}));
    const Bytes expected =
        RunCommand("ffmpeg -nostdin -v error -i '" + folder.Path("in_order.264") + "' -f rawvideo -");

    // The first picture comes fully reversed, so each slice arrives before the neighbours above it
    // that its edges need. The second mixes early and late arrivals.
    const Bytes stream = Write({{4, 3, 2, 1, 0}, {0, 3, 1, 4, 2}});
    for (const CpuLevel level : {CPU_LEVEL_SSE2, CPU_LEVEL_SSE})
    {
        const CCpuLevelCap cap(level);
        // Each way of feeding the stream gets a new decoder, made while the cap is in force, so no
        // state passes between runs.
        for (const auto decode : {DecodeStream, DecodeFrames})
        {
            Bytes samples;
            for (const Picture& picture : decode(*MakeDecoder(), stream))
                samples.insert(samples.end(), picture.samples.begin(), picture.samples.end());
            EXPECT_TRUE(samples == expected) << "level " << level << (decode == DecodeStream ? ", stream" : ", frames");
        }
    }
}

} // namespace
} // namespace zt::test
