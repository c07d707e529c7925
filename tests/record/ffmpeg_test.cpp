// Recordings as an independent player sees them.

#include <csignal>
#include <sstream>

#include "record/sinks.h"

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
std::string SourcePictures(const std::string& codec, size_t first, size_t count)
{
    constexpr size_t kLineBytes = 33;
    const Bytes lines = LoadFile(MediaPath("record/clip." + codec + ".md5"));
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
        return test::SourcePictures(GetParam().codec, first, count);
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
    EXPECT_EQ(pictures, SourcePictures("h264", 0, 75));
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
