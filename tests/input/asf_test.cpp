/*
 * Builds small ASF files in memory and checks what the reader makes of them. Object and Stream
 * nest the header objects, AsfFile sets them in front of a data object, and Fragment, Whole and
 * Packet fill the fixed-size packets inside it. The tests hand the bytes to Open and compare the
 * frames from Read, or the descriptions in attr, video and audio, with expected values. Stored
 * payload times include the preroll, while frames come back without it in units of 100 ns, so a
 * payload of 140 ms is stored as 1140 and read as 1,400,000.
 */
#include "asf/objects.h"
#include "input/input_fixture.h"

// Files put together by hand, for what the format allows and ffmpeg never writes.

namespace zt::test
{
namespace
{

using Asf = CFileFixture;

constexpr size_t kPacketBytes = 200;
constexpr uint32_t kPrerollMs = 1000;
constexpr uint8_t kVideo = 5;
constexpr uint8_t kAudio = 9;
constexpr uint8_t kKey = 0x80;

Bytes Id(const asf::Guid& guid)
{
    Bytes bytes(asf::Guid::kBytes);
    CByteWriter writer(bytes);
    guid.Write(writer);
    return bytes;
}

Bytes Object(const asf::Guid& id, const Bytes& body)
{
    // The size counts the object's own header, 16 bytes of id and 8 of size, so an empty body
    // gives 24.
    return Join({Id(id), Le(24 + body.size(), 8), body});
}

Bytes Stream(const asf::Guid& type, uint8_t number, const Bytes& format)
{
    return Object(asf::kStreamPropertiesObject,
                  Join({Id(type), Bytes(24), Le(format.size(), 4), Bytes(4), Le(number, 6), format}));
}

Bytes VideoStream(std::string_view codec = "H264")
{
    return Stream(asf::kVideoMedia, kVideo,
                  Join({Bytes(11), Le(40, 4), Le(352, 4), Le(288, 4), Bytes(4), Text(codec), Bytes(20)}));
}

Bytes AudioStream(uint16_t tag = 0x0006, uint16_t bits = 8)
{
    return Stream(asf::kAudioMedia, kAudio,
                  Join({Le(tag, 2), Le(1, 2), Le(8000, 4), Le(1000 * bits, 4), Le(1, 2), Le(bits, 4)}));
}

Bytes AsfFile(const Bytes& objects, const Bytes& packets = {}, uint64_t durationMs = 10'000)
{
    // The stored duration includes the preroll: 10,000 ms become 11,000 ms, in units of 100 ns,
    // and the reader has to take the 1,000 ms off again.
    const Bytes properties = Join({Bytes(40), Le((durationMs + kPrerollMs) * 10'000, 8), Bytes(8), Le(kPrerollMs, 8),
                                   Le(2, 4), Le(kPacketBytes, 4), Le(kPacketBytes, 4), Bytes(4)});
    return Join({Object(asf::kHeaderObject, Join({Bytes(6), objects, Object(asf::kFilePropertiesObject, properties)})),
                 Object(asf::kDataObject, Join({Bytes(26), packets}))});
}

/// A payload of a packet that has several, with fields of two bytes.
Bytes Fragment(uint8_t stream, uint8_t number, uint32_t timeMs, const Bytes& object, size_t offset, size_t length)
{
    return Join({{stream},
                 Le(number, 2),
                 Le(offset, 2),
                 Le(8, 2),
                 Le(object.size(), 4),
                 Le(timeMs + kPrerollMs, 4),
                 Le(length, 2),
                 Bytes(object.data() + offset, object.data() + offset + length)});
}

Bytes Whole(uint8_t stream, uint32_t timeMs, const Bytes& object)
{
    return Fragment(stream, 0, timeMs, object, 0, object.size());
}

Bytes Packet(std::initializer_list<Bytes> payloads)
{
    // The flags use the layout that FieldsMayHaveAnyWidth spells out: 0x01 means several payloads
    // and no length or padding field, and 0x6A is 2 | 2 << 2 | 2 << 4 | 0x40, the two-byte fields
    // that Fragment writes. This start takes 12 bytes, which leaves 188 for payloads; the resize
    // would cut off anything beyond that.
    Bytes packet = Join({{0x82, 0, 0, 0x01, 0x6A}, Bytes(6), {uint8_t(0x80 | payloads.size())}, Join(payloads)});
    packet.resize(kPacketBytes);
    return packet;
}

TEST_F(Asf, CodecsBecomeThePlayersTypes)
{
    // Tag 0x0045 does not settle the codec by itself: with 8 bits per sample it is A-law, with 2
    // or 5 it is G.726. A codec without a type does no harm while another stream is known.
    const struct
    {
        Bytes streams;
        uint32_t videoType, audioType;
    } cases[] = {
        {Join({VideoStream("H264"), AudioStream(0x0045, 8)}), VIDEO_TYPE_H264, AUDIO_TYPE_G711A},
        {Join({VideoStream("MPG4"), AudioStream(0x0045, 2)}), VIDEO_TYPE_MPEG4, AUDIO_TYPE_G726},
        {Join({VideoStream("MJPG"), AudioStream(0x0045, 5)}), VIDEO_TYPE_MJPEG, AUDIO_TYPE_G726},
        {Join({VideoStream("WMV9"), AudioStream(0x00A9, 0)}), VIDEO_TYPE_NONE, AUDIO_TYPE_AMR},
        {Join({VideoStream("VP80"), AudioStream(0x0001, 16)}), VIDEO_TYPE_NONE, AUDIO_TYPE_PCM},
        {Join({VideoStream("H264"), AudioStream(0x0055)}), VIDEO_TYPE_H264, AUDIO_TYPE_NONE},
    };
    for (const auto& [streams, videoType, audioType] : cases)
    {
        ASSERT_EQ(Open(AsfFile(streams)), 0u);
        EXPECT_EQ(std::pair(video.u32VideoType, audio.u32AudioType), std::pair(videoType, audioType));
    }

    const Bytes packet = Packet({Whole(kVideo, 0, Filler(4)), Whole(3, 0, Filler(5)), Whole(kAudio, 0, Filler(6))});
    ASSERT_EQ(Open(AsfFile(Join({VideoStream("VP80"), AudioStream()}), packet)), 0u);
    EXPECT_EQ(Read(), (Frames{{STREAM_KIND_AUDIO, 0, Filler(6)}})) << "streams of unknown codecs are left out";
    EXPECT_EQ(Open(AsfFile(VideoStream("VP80"))), ERR_OPEN_FAILED);
}

TEST_F(Asf, StreamMayBeDeclaredInsideItsExtendedProperties)
{
    const Bytes name = Join({Le(0, 2), Le(4, 2), Text("name")});
    const Bytes extensionSystem = Join({Bytes(18), Le(3, 4), Bytes(3)});
    const Bytes extended = Object(asf::kExtendedStreamPropertiesObject,
                                  Join({Bytes(16), Le(500'000, 4), Bytes(28), Le(kVideo, 4), Le(1'000'000, 8), Le(1, 2),
                                        Le(1, 2), name, extensionSystem, VideoStream()}));
    const Bytes extension = Object(asf::kHeaderExtensionObject, Join({Bytes(18), Le(extended.size(), 4), extended}));

    path = std::string(300, 'p');
    // 3,723,999 ms are 1 h 2 min 3.999 s. The fraction is dropped, and seeks are bounded by the
    // whole seconds, which is why 3,723,001 is out of range below. The object of 100,000 bytes has
    // to be skipped by its size.
    ASSERT_EQ(Open(AsfFile(Join({extension, Object({1}, Bytes(100'000)), AudioStream()}), {}, 3'723'999)), 0u);
    EXPECT_EQ(Words(video), (std::vector<uint32_t>{VIDEO_TYPE_H264, 288, 352, 500'000, 10}));
    EXPECT_EQ(std::tuple(attr.u32Hours, attr.u32Minutes, attr.u64Seconds), std::tuple(1u, 2u, 3u));
    EXPECT_EQ(std::tuple(attr.u32StreamCount, attr.u32VideoStream, attr.u32AudioStream),
              std::tuple(2u, kVideo, kAudio));
    EXPECT_EQ(attr.s8Path, path);
    EXPECT_EQ(reader.SeekTime(1, 3'723'000), 0u);
    EXPECT_EQ(reader.SeekTime(1, 3'723'001), ERR_SEEK_RANGE);
}

TEST_F(Asf, FieldsMayHaveAnyWidth)
{
    const auto field = [](uint32_t value, int type) { return Le(value, type == 3 ? 4 : type); };
    const Bytes object = Filler(30);
    Bytes packets;
    Frames expected;
    for (int variant = 0; variant < 4 * 4 * 3 * 2; ++variant)
    {
        // A single payload ends where a short packet length or the padding says.
        const int outer = variant % 4;
        const int inner = variant / 4 % 4;
        const int sized = 1 + variant / 16 % 3;
        const bool multiple = variant / 48 != 0;
        // An odd outer gives a packet length and an even one a padding count, so each packet
        // states where it ends. Variant 77 has outer 1, inner 3, sized 2 and several payloads: a
        // two-byte length and no padding field.
        const int lengthType = outer % 2 ? sized : 0;
        const int paddingType = outer % 2 ? outer - 1 : sized;
        const auto build = [&](uint32_t length, uint32_t padding) {
            return Join({{uint8_t(multiple | outer << 1 | paddingType << 3 | lengthType << 5),
                          uint8_t(sized | inner << 2 | inner << 4 | 0x40)},
                         field(length, lengthType),
                         field(0, outer),
                         field(padding, paddingType),
                         Bytes(6),
                         multiple ? Le(1 | sized << 6, 1) : Bytes(),
                         {kVideo},
                         field(7, inner),
                         field(0, inner),
                         field(10, sized),
                         Le(object.size(), 4),
                         Le(kPrerollMs + variant, 4),
                         Bytes(2),
                         multiple ? field(30, sized) : Bytes(),
                         object});
        };
        // Widths do not depend on values, so a build with zeros already has the final size.
        const auto used = uint32_t(build(0, 0).size());
        Bytes packet = lengthType != 0 ? build(used, 0) : build(0, kPacketBytes - used);
        // The fill is not zero, so that a payload read past its stated end would differ from the
        // object.
        packet.resize(kPacketBytes, 0xFF);
        packets = Join({packets, packet});
        expected.push_back({STREAM_KIND_VIDEO, variant * 10'000, object});
    }
    ASSERT_EQ(Open(AsfFile(VideoStream(), packets)), 0u);
    EXPECT_EQ(Read(), expected);
}

TEST_F(Asf, CompressedPayloadHoldsARunOfSamples)
{
    const Bytes run = Join({{3}, Filler(3), {5}, Filler(5)});
    // A replicated length of 1 marks the run. The offset field then holds the time, 1100 with the
    // preroll, and the one replicated byte is the step of 20 ms, which puts the samples at 100 and
    // 120 ms.
    const Bytes compressed =
        Join({{kAudio}, Le(0, 2), Le(kPrerollMs + 100, 2), Le(1, 2), {20}, Le(run.size(), 2), run});
    ASSERT_EQ(Open(AsfFile(AudioStream(), Packet({compressed, Whole(kAudio, 140, Filler(7))}))), 0u);
    const Frames expected = {{STREAM_KIND_AUDIO, 1'000'000, Filler(3)},
                             {STREAM_KIND_AUDIO, 1'200'000, Filler(5)},
                             {STREAM_KIND_AUDIO, 1'400'000, Filler(7)}};
    EXPECT_EQ(Read(), expected);

    ASSERT_EQ(reader.SeekTime(1, 130), 0u);
    EXPECT_EQ(Read(1).at(0), expected[1]);
}

TEST_F(Asf, DamageCostsOnlyTheSamplesThatItTouches)
{
    const Bytes picture = Filler(100, 1);
    const Bytes sound = Filler(20, 2);
    Bytes endless = Fragment(kVideo, 4, 120, picture, 0, 50);
    // Byte 7 is the object size, behind the stream byte and three two-byte fields.
    Patch(endless, 7, Le(0xFFFF'FFFF, 4));
    Bytes overlong = Whole(kVideo, 160, picture);
    // Byte 15 is the payload length, which now reaches far beyond the packet.
    Patch(overlong, 15, Le(0xFFFF, 2));

    // Object 1 of each stream is complete. Picture 2 lacks its second half and picture 3 its
    // first, and after the damaged packets the reader has to recover for the picture at 200 ms.
    const Bytes packets = Join({
        Packet({Fragment(kVideo | kKey, 1, 0, picture, 0, 60), Fragment(kAudio, 1, 5, sound, 0, 10)}),
        Packet({Fragment(kAudio, 1, 5, sound, 10, 10), Fragment(kVideo, 1, 0, picture, 60, 40),
                Fragment(kVideo, 2, 40, picture, 0, 50)}),
        Bytes(kPacketBytes),
        Packet({Fragment(kVideo, 3, 80, picture, 50, 50), endless}),
        Packet({overlong}),
        Packet({Whole(kVideo, 200, picture)}),
    });
    // The packet joined on at the end lies outside the data object, so its frame must not appear.
    ASSERT_EQ(Open(Join({AsfFile(Join({VideoStream(), AudioStream()}), packets), Packet({Whole(kVideo, 0, sound)})})),
              0u);
    // The sound comes first because its last fragment arrives first, although its time is later.
    // The picture takes its key mark from its first fragment alone.
    EXPECT_EQ(Read(), (Frames{{STREAM_KIND_AUDIO, 50'000, sound},
                              {STREAM_KIND_VIDEO, 0, picture, 1},
                              {STREAM_KIND_VIDEO, 2'000'000, picture}}));
    EXPECT_EQ(ending, ERR_END_OF_FILE);
}

} // namespace
} // namespace zt::test
