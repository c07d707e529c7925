// Recordings as an independent player sees them.

#include <csignal>
#include <sstream>

#include "input/h264_frame_parser.h"
#include "record/sinks.h"
#include "support/access_units.h"

namespace zt::test
{
namespace
{

std::string TextOf(const std::string& command)
{
    const Bytes output = RunCommand(command + " 2>&1");
    return {output.begin(), output.end()};
}

/// The checksums of the decoded pictures, a line each, among any complaints that ffmpeg has.
std::string PicturesOf(const std::string& input)
{
    const std::string options = " -map 0:v -fps_mode passthrough -f framemd5 -";
    return TextOf("ffmpeg -nostdin -v error " + input + options + " 2>&1 | sed '/^#/d; s/^0,.* //'");
}

/// The checksums of the source clip's pictures from the first on, a line each.
std::string SourcePictures(const std::string& clip, size_t first, size_t count)
{
    constexpr size_t kLineBytes = 33;
    const Bytes lines = LoadFile(MediaPath("record/" + clip + ".md5"));
    return std::string(lines.begin(), lines.end()).substr(first * kLineBytes, count * kLineBytes);
}

struct Case
{
    const char* name;
    decltype(&BeginRecording<CRawRecordSink>) begin;
    std::string codec;
    const char* description; ///< What ffprobe says of the video and the file; null for a bare stream.
};

class InFfmpeg : public testing::TestWithParam<Case>
{
protected:
    std::unique_ptr<IRecordSink> Begin() const
    {
        // ffmpeg complains of the tag under which A-law is declared.
        constexpr AudioFormat kAudio{AUDIO_TYPE_G711U, 8000, 8, 64000, 1, 1};
        const VideoInfo video{GetParam().codec == "h264" ? VIDEO_TYPE_H264 : VIDEO_TYPE_MJPEG, 288, 352, 300'000, 25};
        return GetParam().begin(SystemFiles(), m_path, video, &kAudio);
    }

    static std::string SourcePictures(size_t first, size_t count)
    {
        return test::SourcePictures("clip." + GetParam().codec, first, count);
    }

    const CTempDir m_folder;
    const std::string m_path = m_folder.Path("recording");
    const std::string m_input = (GetParam().description ? "" : "-f " + GetParam().codec) + " -i " + m_path;
    const CodedFrames m_frames = LoadClip("clip." + GetParam().codec);
};

TEST_P(InFfmpeg, DecodesToThePicturesOfTheSource)
{
    const auto sink = Begin();
    ASSERT_EQ(WriteFrames(*sink, m_frames), 75u);
    ASSERT_EQ(sink->End(), 0u);
    EXPECT_EQ(PicturesOf(m_input), SourcePictures(0, 75));
    if (!GetParam().description)
        return;

    const std::string entries = "stream=codec_tag_string,width,height,r_frame_rate:format=format_name,duration";
    EXPECT_EQ(TextOf("ffprobe -v error -select_streams v -of csv=p=0 -show_entries " + entries + m_input),
              GetParam().description);
    EXPECT_EQ(PicturesOf("-noaccurate_seek -ss 2" + m_input), SourcePictures(50, 25));
}

TEST_P(InFfmpeg, KilledRecordingLosesNoFrame)
{
    const auto frames = std::span(m_frames).first(68);
    const auto recordAndDie = [&] {
        const auto sink = Begin();
        WriteFrames(*sink, frames);
        std::raise(SIGKILL);
    };
    EXPECT_EXIT(recordAndDie(), testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(PicturesOf(m_input), SourcePictures(0, 68));
    if (GetParam().description)
    {
        EXPECT_TRUE(CPlayback(m_path).Holds(frames));
    }
}

// ffmpeg takes the tag under which ASF declares A-law for G.726, whose decoder refuses 8 bits per sample. Told to map
// only the video, it still gives every picture.
TEST(AsfDeclaringALaw, GivesFfmpegItsPicturesWithOnlyTheVideoMapped)
{
    const CTempDir folder;
    const std::string path = folder.Path("recording");
    const VideoInfo video{VIDEO_TYPE_H264, 288, 352, 300'000, 25};
    const auto sink = BeginRecording<CAsfRecordSink>(SystemFiles(), path, video, &kALawAudio);
    ASSERT_EQ(WriteFrames(*sink, LoadClip("clip.h264")), 75u);
    ASSERT_EQ(sink->End(), 0u);

    std::string pictures;
    std::istringstream lines(PicturesOf(" -i " + path));
    for (std::string line; std::getline(lines, line);)
    {
        const size_t repeated = line.find("Last message repeated ");
        const bool complaint = (line.starts_with("[g726 @ ") && line.ends_with("] Invalid number of bits 8")) ||
                               (repeated != std::string::npos && repeated == line.find_first_not_of(' '));
        if (!complaint)
            pictures += line + "\n";
    }
    EXPECT_EQ(pictures, SourcePictures("clip.h264", 0, 75));
}

/// A "K" for each key frame of the list, a "_" for each other frame.
std::string KeyPattern(std::span<const CodedFrame> frames)
{
    std::string pattern;
    for (const CodedFrame& frame : frames)
        pattern += frame.isKey ? 'K' : '_';
    return pattern;
}

/// The same, of the video packets of a file as ffprobe reads them.
std::string KeyPatternOf(const std::string& path)
{
    return TextOf("ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 " + path +
                  " | cut -c1 | tr -d '\\n'");
}

Bytes Concatenated(std::span<const CodedFrame> frames)
{
    Bytes stream;
    for (const CodedFrame& frame : frames)
        stream.insert(stream.end(), frame.bytes.begin(), frame.bytes.end());
    return stream;
}

/// The units of the stream as the live input cuts them. A last delimiter completes the last picture, as the next
/// picture of a camera would.
CodedFrames CutAsTheLiveInput(Bytes stream)
{
    stream.insert(stream.end(), {0, 0, 0, 1, 0x09, 0x10});
    CH264FrameParser parser;
    EXPECT_EQ(parser.Init(kCifVideo.u32Width), 0u);
    CodedFrames units;
    std::span<const uint8_t> rest = stream;
    while (const std::optional<ParsedUnit> unit = parser.Parse(rest))
    {
        if (!unit->frame.empty())
            units.push_back({Bytes(unit->frame.begin(), unit->frame.end()), unit->key});
        rest = rest.subspan(unit->advance);
    }
    return units;
}

/// The nal_unit_type of each NAL unit.
std::vector<int> NalTypes(std::span<const uint8_t> bytes)
{
    constexpr uint8_t kStartCode[] = {0, 0, 1};
    std::vector<int> types;
    for (auto code = std::ranges::search(bytes, kStartCode); code.end() != bytes.end();
         code = std::ranges::search(code.end(), bytes.end(), std::begin(kStartCode), std::end(kStartCode)))
        types.push_back(*code.end() & 0x1F);
    return types;
}

/// Encoders and cameras put SEI messages before every picture, or before the parameter sets.
TEST(StreamWithSei, RecordsAsFfmpegReadsItsSourceWithEachSeiBeforeItsPicture)
{
    const CodedFrames timed = LoadClip("timed.h264");
    Bytes led = UserDataSei();
    std::ranges::copy(Concatenated(LoadClip("clip.h264")), std::back_inserter(led));
    const struct
    {
        const char* name;
        Bytes stream;
        const char* source;
    } streams[] = {
        {"HRD timing before every picture", Concatenated(timed), "timed.h264"},
        {"user data before the parameter sets, which come before every IDR picture", led, "clip.h264"},
        {"user data before the parameter sets, which come once", WithParameterSetsOnce(led), "clip.h264"},
    };
    const struct
    {
        const char* name;
        decltype(&BeginRecording<CAviRecordSink>) begin;
    } containers[] = {{"AVI", BeginRecording<CAviRecordSink>}, {"ASF", BeginRecording<CAsfRecordSink>}};

    const CTempDir folder;
    const std::string path = folder.Path("recording");
    for (const auto& [name, stream, source] : streams)
    {
        for (const auto& [container, begin] : containers)
        {
            SCOPED_TRACE(std::string(name) + ", in " + container);
            const auto sink = begin(SystemFiles(), path, kCifVideo, nullptr);
            const CodedFrames units = CutAsTheLiveInput(stream);
            ASSERT_EQ(WriteFrames(*sink, units), units.size());
            ASSERT_EQ(sink->End(), 0u);

            EXPECT_EQ(TextOf("ffmpeg -nostdin -v error -i " + path + " -f null -"), "");
            EXPECT_EQ(PicturesOf(" -i " + path), SourcePictures(source, 0, 75));
            const CodedFrames pictures = LoadClip(source);
            const std::vector<Bytes> samples = CPlayback(path).ReadToEnd().payloads;
            ASSERT_EQ(samples.size(), pictures.size());
            for (size_t n = 0; n < samples.size(); ++n)
            {
                const std::vector<int> types = NalTypes(samples[n]);
                if (!pictures[n].isKey)
                {
                    EXPECT_EQ(types, NalTypes(pictures[n].bytes)) << n;
                }
                else
                {
                    // However seldom the source sends them, each key picture has its parameter sets in front.
                    EXPECT_EQ(std::vector(types.begin(), types.begin() + std::min<size_t>(types.size(), 2)),
                              (std::vector{7, 8}))
                        << n;
                }
            }
        }
    }
}

/// Many cameras put an access unit delimiter before each picture, and the live input hands it on by itself.
class DelimitedStream : public testing::Test
{
protected:
    static constexpr size_t kPictures = 250;

    /// The pictures of the stream from the first on.
    static CodedFrames SourceUpTo(size_t pictures)
    {
        CodedFrames source = LoadClip("delimited.h264");
        source.resize(pictures);
        return source;
    }

    /// The units of the stream as the live input cuts them.
    static CodedFrames Cut(std::span<const CodedFrame> source)
    {
        const CodedFrames units = CutAsTheLiveInput(Concatenated(source));
        EXPECT_EQ(units.size(), 2 * source.size()) << "a delimiter, then a picture";
        return units;
    }

    static CodedFrames CutUpTo(size_t pictures) { return Cut(SourceUpTo(pictures)); }

    /// Of a camera that pushes a picture at a time, the live input hands on a delimiter with the time of its
    /// picture's push, and the picture with that of the next.
    static void WriteAsCut(IRecordSink& sink, std::span<const CodedFrame> units)
    {
        for (size_t unit = 0; unit < units.size(); ++unit)
            ASSERT_EQ(WriteFrame(sink, units[unit], (unit + 1) / 2 * kFramePeriodMs), 0u);
    }

    std::string ComplaintsOf() const { return TextOf("ffmpeg -nostdin -v error -i " + m_path + " -f null -"); }
    std::string DurationOf() const
    {
        return TextOf("ffprobe -v error -show_entries format=duration -of csv=p=0 " + m_path);
    }

    std::unique_ptr<IRecordSink> Begin() const { return BeginRecording<CAviRecordSink>(SystemFiles(), m_path); }

    const CTempDir m_folder;
    const std::string m_path = m_folder.Path("recording");
};

TEST_F(DelimitedStream, RecordsAsAnAviOfOneChunkForEachPictureAtItsPace)
{
    const CodedFrames units = CutUpTo(kPictures);
    const auto sink = Begin();
    ASSERT_EQ(WriteFrames(*sink, units), units.size());
    ASSERT_EQ(sink->End(), 0u);

    EXPECT_EQ(DurationOf(), "10.000000\n");
    EXPECT_EQ(KeyPatternOf(m_path), KeyPattern(LoadClip("delimited.h264"))) << "a picture a chunk, keys at IDR";
    EXPECT_EQ(PicturesOf(" -i " + m_path), SourcePictures("delimited.h264", 0, kPictures));
}

TEST_F(DelimitedStream, RecordsAsAnAsfOfOneSampleForEachPictureWithItsDelimiter)
{
    CodedFrames units = CutUpTo(kPictures);
    units.push_back({UnitOf("D")}); // that of a picture which never comes
    const auto sink = BeginRecording<CAsfRecordSink>(SystemFiles(), m_path);
    ASSERT_NO_FATAL_FAILURE(WriteAsCut(*sink, units));
    ASSERT_EQ(sink->End(), 0u);

    std::vector<Bytes> pictures(kPictures);
    for (size_t picture = 0; picture < kPictures; ++picture)
    {
        pictures[picture] = units[2 * picture].bytes;
        std::ranges::copy(units[2 * picture + 1].bytes, std::back_inserter(pictures[picture]));
    }
    EXPECT_EQ(CPlayback(m_path).ReadToEnd().payloads, pictures) << "each picture with its delimiter in front";
    EXPECT_EQ(KeyPatternOf(m_path), KeyPattern(LoadClip("delimited.h264")));
    EXPECT_EQ(ComplaintsOf(), "");
    EXPECT_EQ(PicturesOf(" -i " + m_path), SourcePictures("delimited.h264", 0, kPictures));
    EXPECT_EQ(DurationOf(), "10.000000\n");
}

// Much SEI behind the delimiter of a picture goes with the delimiter, and both wait for their picture.
TEST_F(DelimitedStream, RecordsALongSeiInThePictureThatItGoesWith)
{
    constexpr size_t kPicture = 110; // not a key picture
    CodedFrames source = SourceUpTo(kPictures);
    Bytes& picture = source[kPicture].bytes;
    const Bytes delimiter = UnitOf("D");
    const Bytes sei = UnitOf("L");
    ASSERT_TRUE(std::ranges::equal(std::span(picture).first(5), std::span(delimiter).first(5)));
    picture.insert(picture.begin() + delimiter.size(), sei.begin(), sei.end());
    const CodedFrames units = Cut(source);

    for (const auto begin : {BeginRecording<CAviRecordSink>, BeginRecording<CAsfRecordSink>})
    {
        const auto sink = begin(SystemFiles(), m_path, kCifVideo, nullptr);
        ASSERT_NO_FATAL_FAILURE(WriteAsCut(*sink, units));
        ASSERT_EQ(sink->End(), 0u);
        EXPECT_EQ(ComplaintsOf(), "");
        EXPECT_EQ(PicturesOf(" -i " + m_path), SourcePictures("delimited.h264", 0, kPictures));
        EXPECT_EQ(DurationOf(), "10.000000\n");
    }
}

// A picture before the first key picture refers to pictures and parameter sets that are not in the file.
TEST_F(DelimitedStream, RecordsAsAnAviFromTheNextKeyPictureOn)
{
    constexpr size_t kStart = 10;
    constexpr size_t kNextKey = 25;
    const CodedFrames units = CutUpTo(kPictures);
    const auto sink = Begin();
    const auto written = std::span(units).subspan(2 * kStart);
    ASSERT_EQ(WriteFrames(*sink, written), written.size());
    ASSERT_EQ(sink->End(), 0u);

    EXPECT_EQ(ComplaintsOf(), "");
    EXPECT_EQ(PicturesOf(" -i " + m_path), SourcePictures("delimited.h264", kNextKey, kPictures - kNextKey));
    EXPECT_EQ(DurationOf(), "9.000000\n");
    const CodedFrames source = SourceUpTo(kPictures);
    EXPECT_EQ(KeyPatternOf(m_path), KeyPattern(std::span(source).subspan(kNextKey)));
}

TEST_F(DelimitedStream, KilledRecordingLosesNoPicture)
{
    constexpr size_t kWritten = 60;
    const auto recordAndDie = [&] {
        const CodedFrames units = CutUpTo(kWritten + 1);
        const auto sink = Begin();
        // The next picture's delimiter is waiting when the process dies.
        WriteFrames(*sink, std::span(units).first(2 * kWritten + 1));
        std::raise(SIGKILL);
    };
    EXPECT_EXIT(recordAndDie(), testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(PicturesOf(" -i " + m_path), SourcePictures("delimited.h264", 0, kWritten));
}

INSTANTIATE_TEST_SUITE_P(
    , InFfmpeg,
    testing::Values(Case{"H264InAsf", BeginRecording<CAsfRecordSink>, "h264", "H264,352,288,25/1\nasf,3.000000\n"},
                    Case{"H264InAvi", BeginRecording<CAviRecordSink>, "h264", "H264,352,288,25/1\navi,3.000000\n"},
                    Case{"H264Raw", BeginRecording<CRawRecordSink>, "h264", nullptr},
                    Case{"MjpegInAsf", BeginRecording<CAsfRecordSink>, "mjpeg", "MJPG,352,288,25/1\nasf,3.000000\n"},
                    Case{"MjpegInAvi", BeginRecording<CAviRecordSink>, "mjpeg", "MJPG,352,288,25/1\navi,3.000000\n"},
                    Case{"MjpegRaw", BeginRecording<CRawRecordSink>, "mjpeg", nullptr}),
    [](const auto& row) { return row.param.name; });

} // namespace
} // namespace zt::test
