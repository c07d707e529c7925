// Whole streams against checksums from outside: the conformance vectors' own, and ffmpeg's for the x264 clips.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/cpu_level.h"
#include "h264/decoding.h"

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

void ExpectChecksum(const std::string& path, const ListedStream& listed, const Way& way)
{
    const CCpuLevelCap cap(way.level);
    const DecConfig config = {(listed.width + 15) / 16, std::max((listed.height + 15) / 16, kLeastHeightMbs),
                              listed.refs,
                              (way.wholeFrames ? 0 : H264D_CFG_POC_ORDER) | (way.workers ? H264D_CFG_THREADS : 0)};
    const H264DecoderPtr decoder(H264D_Create(&config));
    ASSERT_TRUE(decoder);

    const Bytes stream = LoadFile(path);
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

class Exactness : public testing::TestWithParam<Way>
{
protected:
    static void ExpectChecksums(const std::string& folder, const std::string& list)
    {
        const std::vector<ListedStream> streams = ReadList(folder + list);
        ASSERT_FALSE(streams.empty());
        std::string leftOut;
        for (const ListedStream& stream : streams)
        {
            SCOPED_TRACE(stream.name);
            if (TakesTooLong(stream))
                leftOut += " " + stream.name;
            else if (!GetParam().workers || stream.exactWithWorkers == "yes")
                ExpectChecksum(folder + stream.name, stream, GetParam());
        }
        if (!leftOut.empty())
            std::printf("left out by this build, for time:%s\n", leftOut.c_str());
    }
};

TEST_P(Exactness, ConformanceVectorsGiveTheirChecksums)
{
    SKIP_WITHOUT_VECTORS();
    ExpectChecksums(VectorPath("h264/"), "streams.tsv");
}

TEST_P(Exactness, EncodedClipsGiveFfmpegsPictures)
{
    ExpectChecksums(MediaPath("h264/"), "clips.tsv");
}

// Every pair of kernel set, entry point and threading.
INSTANTIATE_TEST_SUITE_P(, Exactness,
                         testing::Values(Way{"Sse2Stream", CPU_LEVEL_SSE2, false, false},
                                         Way{"Sse2FramesWorkers", CPU_LEVEL_SSE2, true, true},
                                         Way{"PortableFrames", CPU_LEVEL_SSE, true, false},
                                         Way{"PortableStreamWorkers", CPU_LEVEL_SSE, false, true}),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace zt::test
