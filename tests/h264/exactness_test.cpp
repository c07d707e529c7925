// Whole streams against checksums from outside: the conformance vectors' own, and ffmpeg's for the x264 clips.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ranges>
#include <sstream>

#include "base/cpu_level.h"
#include "h264/decoding.h"
#include "h264/syntax/nal_header.h"

namespace zt::test
{
namespace
{

struct ListedStream
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refs = 0;
    uint32_t pictures = 0;
    std::string exactWithWorkers;
    std::string md5;
};

std::vector<ListedStream> ReadList(const std::string& path)
{
    std::ifstream list(path);
    std::vector<ListedStream> streams;
    std::string line;
    std::getline(list, line);
    while (std::getline(list, line))
    {
        ListedStream& s = streams.emplace_back();
        std::istringstream(line) >> s.name >> s.width >> s.height >> s.refs >> s.pictures >> s.exactWithWorkers >>
            s.md5;
    }
    return streams;
}

struct Way
{
    const char* name;
    CpuLevel level;
    bool wholeFrames;
    bool workers;
};

/// Slow builds leave out the streams with more samples than they have time for, unless ZT_ALL_STREAMS is set.
bool TakesTooLong(const ListedStream& stream)
{
    return stream.width * stream.height * stream.pictures > ZT_MOST_SAMPLES && std::getenv("ZT_ALL_STREAMS") == nullptr;
}

void ExpectChecksum(ByteSpan stream, const ListedStream& listed, const Way& way)
{
    const CCpuLevelCap cap(way.level);
    const DecConfig config = {(listed.width + 15) / 16, std::max((listed.height + 15) / 16, kLeastHeightMbs),
                              listed.refs,
                              (way.wholeFrames ? 0 : H264D_CFG_POC_ORDER) | (way.workers ? H264D_CFG_THREADS : 0)};
    const H264DecoderPtr decoder(H264D_Create(&config));
    ASSERT_TRUE(decoder);

    CMd5 md5;
    uint32_t pictures = 0;
    if (way.wholeFrames)
    {
        FeedFramesInOrder(*decoder, SplitFrames(stream), [&](ByteSpan samples) {
            ++pictures;
            md5.Add(samples);
        });
    }
    else
    {
        FeedStream(*decoder, stream, 1021, [&](const DecOutputPicture& picture) {
            ++pictures;
            EXPECT_EQ(picture.u32Incomplete, 0U);
            for (const ByteSpan plane : PlanesOf(picture))
                md5.Add(plane);
        });
    }
    EXPECT_EQ(pictures, listed.pictures);
    EXPECT_EQ(md5.Finish(), listed.md5);
}

using Reorder = Bytes(ByteSpan stream);

/// Checks the pictures of each listed stream that the way can decode exactly. With `reorder`, only the streams that it
/// changes are checked, as it changed them.
void ExpectChecksums(const std::string& folder, const std::string& list, const Way& way, Reorder* reorder = nullptr)
{
    const std::vector<ListedStream> streams = ReadList(folder + list);
    ASSERT_FALSE(streams.empty());
    std::string leftOut;
    uint32_t reordered = 0;
    for (const ListedStream& stream : streams)
    {
        SCOPED_TRACE(stream.name);
        if (TakesTooLong(stream))
        {
            leftOut += " " + stream.name;
            continue;
        }
        if (way.workers && stream.exactWithWorkers != "yes")
            continue;

        Bytes bytes = LoadFile(folder + stream.name);
        if (reorder != nullptr)
        {
            Bytes changed = reorder(bytes);
            if (changed == bytes)
                continue;
            bytes = std::move(changed);
            ++reordered;
        }
        ExpectChecksum(bytes, stream, way);
    }
    if (reorder != nullptr)
    {
        EXPECT_NE(reordered, 0U);
    }
    if (!leftOut.empty())
        std::printf("left out by this build, for time:%s\n", leftOut.c_str());
}

class Exactness : public testing::TestWithParam<Way>
{
};

TEST_P(Exactness, ConformanceVectorsGiveTheirChecksums)
{
    SKIP_WITHOUT_VECTORS();
    ExpectChecksums(VectorPath("h264/"), "streams.tsv", GetParam());
}

TEST_P(Exactness, EncodedClipsGiveFfmpegsPictures)
{
    ExpectChecksums(MediaPath("h264/"), "clips.tsv", GetParam());
}

// Every pair of kernel set, entry point and threading.
INSTANTIATE_TEST_SUITE_P(, Exactness,
                         testing::Values(Way{"Sse2Stream", CPU_LEVEL_SSE2, false, false},
                                         Way{"Sse2FramesWorkers", CPU_LEVEL_SSE2, true, true},
                                         Way{"PortableFrames", CPU_LEVEL_SSE, true, false},
                                         Way{"PortableStreamWorkers", CPU_LEVEL_SSE, false, true}),
                         [](const auto& test) { return test.param.name; });

/// The stream with the slices of each picture in reverse order, which Baseline allows.
Bytes ReverseSlices(ByteSpan stream)
{
    constexpr uint8_t kTypeBits = 0x1F;
    constexpr uint8_t kFirstMbIsZero = 0x80; // ue(v) 0 is the single bit 1

    const std::vector<ByteSpan> units = SplitNalUnits(stream);
    Bytes reversed(stream.data(), units.empty() ? stream.data() : units.front().data());
    std::vector<ByteSpan> slices;
    const auto endPicture = [&] {
        for (const ByteSpan slice : std::views::reverse(slices))
            reversed.insert(reversed.end(), slice.begin(), slice.end());
        slices.clear();
    };
    for (const ByteSpan unit : units)
    {
        const ByteSpan payload = unit.subspan(unit[2] == 1 ? 3 : 4);
        const uint8_t type = payload[0] & kTypeBits;
        const bool isSlice = type == kNalSlice || type == kNalIdrSlice;
        if (!isSlice || (payload[1] & kFirstMbIsZero) != 0)
            endPicture();
        if (isSlice)
            slices.push_back(unit);
        else
            reversed.insert(reversed.end(), unit.begin(), unit.end());
    }
    endPicture();
    return reversed;
}

class SliceOrder : public testing::TestWithParam<Way>
{
};

// The filter runs over a picture in raster order, whatever order its slices came in.
TEST_P(SliceOrder, ReversedGivesTheChecksumsOfTheVectors)
{
    SKIP_WITHOUT_VECTORS();
    ExpectChecksums(VectorPath("h264/"), "streams.tsv", GetParam(), ReverseSlices);
}

TEST_P(SliceOrder, ReversedGivesFfmpegsPicturesOfTheClipsInOrder)
{
    ExpectChecksums(MediaPath("h264/"), "clips.tsv", GetParam(), ReverseSlices);
}

// Slice workers filter no edge between slices, so their order does not matter to them.
INSTANTIATE_TEST_SUITE_P(, SliceOrder,
                         testing::Values(Way{"Sse2Stream", CPU_LEVEL_SSE2, false, false},
                                         Way{"Sse2Frames", CPU_LEVEL_SSE2, true, false},
                                         Way{"PortableStream", CPU_LEVEL_SSE, false, false},
                                         Way{"PortableFrames", CPU_LEVEL_SSE, true, false}),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace zt::test
