/*
 * Builds RIFF files in memory and checks how the reader describes, reads and seeks them. Chunk is
 * the common building block: List wraps it, StreamList puts a stream's header and format into it,
 * and AviFile joins the header list, the movie list and a tail, which holds the idx1 index where a
 * seek is to succeed. A picture's time is not stored but follows from the number of video chunks
 * before it, 400,000 units of 100 ns for each at the default rate of 25. A seek goes to the first
 * key picture at or after the time.
 */
#include "base/container_info.h"
#include "base/stream_formats.h"
#include "input/input_fixture.h"

namespace zt::test
{
namespace
{

using Avi = CFileFixture;

Bytes Chunk(std::string_view id, const Bytes& data)
{
    // The padding byte after odd data is not part of the stated size, so a reader has to round up
    // to find the next chunk.
    return Join({Text(id), Le(data.size(), 4), data, Bytes(data.size() % 2)});
}

Bytes List(std::string_view type, const Bytes& children)
{
    return Chunk("LIST", Join({Text(type), children}));
}

Bytes StreamList(std::string_view typeAndHandler, uint32_t scale, uint32_t rate, const Bytes& format)
{
    return List("strl",
                Join({Chunk("strh", Join({Text(typeAndHandler), Bytes(12), Le(scale, 4), Le(rate, 4), Bytes(28)})),
                      Chunk("strf", format)}));
}

Bytes VideoStream(const std::string& handler = "H264", uint32_t scale = 1, uint32_t rate = 25)
{
    return StreamList("vids" + handler, scale, rate, Join({Le(40, 4), Le(352, 4), Le(288, 4), Bytes(28)}));
}

Bytes AudioStream(uint16_t tag)
{
    return StreamList("auds    ", 1, 50, Join({Le(tag, 2), Le(1, 2), Le(8000, 4), Le(8000, 4), Le(1, 2), Le(8, 2)}));
}

/// The main header claims 108,000 frames of 50 ms.
Bytes AviFile(const Bytes& streams, const Bytes& movie = {}, const Bytes& tail = {})
{
    const Bytes mainHeader =
        Chunk("avih", Join({Le(50'000, 4), Bytes(12), Le(108'000, 4), Bytes(4), Le(2, 4), Bytes(28)}));
    return Chunk("RIFF", Join({Text("AVI "), List("hdrl", Join({mainHeader, streams})), List("movi", movie), tail}));
}

TEST_F(Avi, HeadersGiveTypesRatesAndDuration)
{
    // The frame rate is rate over scale, rounded down: 30000 / 1001 gives 29. Where both are 0 it
    // comes from the main header, 1,000,000 / 50,000 = 20. The duration is 108,000 * 50 ms = 5,400
    // s, or 1 h 30 min, whatever the streams say.
    const struct
    {
        Bytes streams;
        uint32_t videoType, frameRate, audioType;
    } cases[] = {
        {Join({VideoStream("avc1"), AudioStream(0x0007)}), VIDEO_TYPE_H264, 25, AUDIO_TYPE_G711U},
        {Join({VideoStream("DX50", 1001, 30000), AudioStream(0x7A21)}), VIDEO_TYPE_MPEG4, 29, AUDIO_TYPE_AMR},
        {Join({VideoStream("MJPG", 0, 0), AudioStream(0x0001)}), VIDEO_TYPE_MJPEG, 20, AUDIO_TYPE_NONE},
        {Join({VideoStream("VP80"), AudioStream(0x0140)}), VIDEO_TYPE_NONE, 25, AUDIO_TYPE_G726},
        {AudioStream(0x0002), VIDEO_TYPE_NONE, 0, AUDIO_TYPE_ADPCM},
    };
    for (const auto& [streams, videoType, frameRate, audioType] : cases)
    {
        ASSERT_EQ(Open(AviFile(streams)), 0u);
        EXPECT_EQ(std::tuple(video.u32VideoType, video.u32FrameRate, audio.u32AudioType),
                  std::tuple(videoType, frameRate, audioType));
        EXPECT_EQ(std::tuple(attr.u32Hours, attr.u32Minutes, attr.u64Seconds), std::tuple(1u, 30u, 0u));
        EXPECT_EQ(reader.SeekTime(1, 0), ERR_NOT_SEEKABLE);
    }

    // Five streams are too many for an AVI file here. The open still succeeds, but the file is
    // taken for a raw stream.
    const Bytes stream = VideoStream();
    ASSERT_EQ(Open(AviFile(Join({stream, stream, stream, stream, stream}))), 0u);
    EXPECT_STREQ(attr.s8Name, "Raw video data");
}

TEST_F(Avi, MovieListIsReadThroughWhateverElseItHolds)
{
    // The chunk nested in ix01 must not come out as a frame, while those in the rec list must. The
    // empty 01dc gives no frame but still takes up its 40 ms, so the last picture is at 800,000
    // and not at 400,000. Stream 02 is not declared and comes out as another kind.
    const Bytes movie = Join({Chunk("JUNK", Bytes(301)), Chunk("ix01", Chunk("01dc", {1})),
                              List("rec ", Join({Chunk("01dc", Filler(5)), Chunk("00wb", Filler(160))})),
                              Chunk("01dc", {}), Chunk("02wb", Filler(2)), Chunk("01db", Filler(3))});
    ASSERT_EQ(Open(AviFile(Join({AudioStream(6), VideoStream()}), movie)), 0u);
    EXPECT_EQ(Read(), (Frames{{STREAM_KIND_VIDEO, 0, Filler(5), 1},
                              {STREAM_KIND_AUDIO, 0, Filler(160), 1},
                              {STREAM_KIND_OTHER, 200'000, Filler(2), 1},
                              {STREAM_KIND_VIDEO, 800'000, Filler(3), 1}}));
    EXPECT_EQ(ending, ERR_END_OF_FILE);
}

TEST_F(Avi, ChunkMayBeAsLongAsAnyRecordedFrameAndNoLonger)
{
    const Bytes start = AviFile(VideoStream(), Chunk("00dc", {}));
    File() = start;
    File().resize(start.size() + kMaxFrameBytes + 2);
    for (const uint32_t length : {kMaxFrameBytes, kMaxFrameBytes + 1, 0xFFFF'FFFFu})
    {
        // The last four bytes of start are the length of its empty chunk. The sizes of the lists
        // around it stay as they were, so the longest frame must be given although it runs past
        // the movie list.
        Patch(File(), start.size() - 4, Le(length, 4));
        ASSERT_EQ(Open(std::move(File())), 0u);
        CFrameDesc frame;
        EXPECT_EQ(reader.ReadFrame(&frame), length == kMaxFrameBytes ? 0 : ERR_READ_FAILED);
        EXPECT_EQ(frame.info.u32Length, length == kMaxFrameBytes ? length : 0);
    }
}

TEST_F(Avi, IndexLeadsToItsChunksWhenPaddingOpensTheMovieList)
{
    const Bytes movie = Join({Chunk("JUNK", Bytes(100)), Chunk("00dc", Filler(4)), Chunk("00dc", Filler(6))});
    // Index offsets may count from the movi tag or from the start of the file. From the tag, the
    // first chunk lies at 4 + 108 = 112, behind the tag and the JUNK chunk of 108 bytes; in the
    // other case the start is the size of a file with an empty movie list. A base derived by
    // taking the first entry for the list's first chunk would be 108 bytes off.
    for (const size_t movieStart : {sizeof "movi" - 1, AviFile(VideoStream()).size()})
    {
        const Bytes index = Join({Text("00dc"), Le(0x10, 4), Le(movieStart + 108, 4), Le(4, 4), //
                                  Text("00dc"), Le(0x10, 4), Le(movieStart + 120, 4), Le(6, 4)});
        ASSERT_EQ(Open(AviFile(VideoStream(), movie, Chunk("idx1", index))), 0u);
        ASSERT_EQ(reader.SeekTime(1, 40), 0u);
        EXPECT_EQ(Read(), (Frames{{STREAM_KIND_VIDEO, 400'000, Filler(6), 1}})) << movieStart;
    }
}

// A seek lands on a key video frame, so an index makes only a file with a video stream seekable.
TEST_F(Avi, OnlyAFileWithVideoIsSoughtByItsIndex)
{
    const Bytes movie = Join({Chunk("00wb", Filler(160)), Chunk("01dc", Filler(4))});
    const Bytes index = Join({Text("00wb"), Le(0x10, 4), Le(4, 4), Le(160, 4), //
                              Text("01dc"), Le(0x10, 4), Le(172, 4), Le(4, 4)});
    const std::pair<Bytes, bool> cases[] = {
        {Join({AudioStream(6), VideoStream()}), true}, {AudioStream(6), false}, {{}, false}};
    for (const auto& [streams, seekable] : cases)
    {
        ASSERT_EQ(Open(AviFile(streams, movie, Chunk("idx1", index))), 0u);
        EXPECT_EQ(attr.u32Seekable, uint32_t{seekable});
        EXPECT_EQ(reader.SeekTime(1, 0), seekable ? 0 : ERR_NOT_SEEKABLE);
    }
    ASSERT_EQ(Open(AviFile({}, {}, Chunk("idx1", {}))), 0u);
    EXPECT_EQ(std::tuple(video.u32VideoType, video.u32Height, attr.u32VideoStream, attr.u32Seekable),
              std::tuple(uint32_t{VIDEO_TYPE_NONE}, 0u, kNoStream, 0u));
}

TEST_F(Avi, LongIndexEndsTheDataForGoodAndLeadsToKeyFrames)
{
    constexpr uint32_t kPictures = 66'000;
    // The offsets count from neither the tag nor the file's start, so the base has to be found
    // from the entries and the movie list.
    constexpr uint32_t kOffsetOfMovie = 5000;
    Bytes movie(kPictures * 12);
    Bytes index(kPictures * 16);
    for (uint32_t picture = 0; picture < kPictures; ++picture)
    {
        const uint32_t chunk[] = {FourCc("00dc"), 4, picture};
        const uint32_t entry[] = {FourCc("00dc"), picture % 50 == 0 ? 0x10u : 0, kOffsetOfMovie + picture * 12, 4};
        std::memcpy(&movie[picture * sizeof chunk], chunk, sizeof chunk);
        std::memcpy(&index[picture * sizeof entry], entry, sizeof entry);
    }
    ASSERT_EQ(Open(AviFile(VideoStream(), movie, Chunk("idx1", index))), 0u);

    // At 40 ms a picture, 10,000 ms is key picture 250 exactly, and one millisecond more leads on
    // to 300. The last key picture is 65,950, with 49 pictures after it.
    for (const auto& [milliseconds, picture] : {std::pair{10'000, 250}, {10'001, 300}, {0, 0}, {2'638'000, 65'950}})
    {
        ASSERT_EQ(reader.SeekTime(1, milliseconds), 0u);
        EXPECT_EQ(Read(1), (Frames{{STREAM_KIND_VIDEO, int64_t{picture} * 400'000, Le(picture, 4), 1}}));
    }
    EXPECT_EQ(reader.SeekTime(1, 2'638'001), ERR_UNSPECIFIED);
    EXPECT_EQ(Read().size(), 49u) << "a failed seek moves nothing";
    EXPECT_EQ(ending, ERR_END_OF_FILE);
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(ending, ERR_END_OF_FILE);
}

} // namespace
} // namespace zt::test
