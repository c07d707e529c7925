/*
 * Runs the decoder program through the shell and judges it by its output, messages and exit
 * status. Pictures are compared with those of ffmpeg or a stored file, and watermark lines are
 * picked out of the printed text. Failing calls have to give both a reason and a status other than
 * 0.
 */
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace zt::test
{
namespace
{

std::string RunTool(const std::string& arguments)
{
    // The braces send the errors of the tool into the same output, and the echo runs whatever the
    // tool returns, so its status always ends the text.
    const Bytes output = RunCommand("{ '" ZT_H264DEC "' " + arguments + "; echo \" exit $?\"; } 2>&1");
    return {output.begin(), output.end()};
}

// The results of the lines "watermark TOP BOTTOM" whose two results are 16 bytes in hex, and the same, as in a frame.
std::vector<std::string> FrameWatermarks(const std::string& output)
{
    std::vector<std::string> results;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string word, top, bottom;
        // 32 lowercase hex digits are 16 bytes. Lines with fewer words or other text are passed
        // over.
        if (words >> word >> top >> bottom && word == "watermark" && top.size() == 32 &&
            top.find_first_not_of("0123456789abcdef") == std::string::npos && bottom == top)
            results.push_back(top);
    }
    return results;
}

TEST(Tool, WritesFfmpegsPicturesWithEveryOption)
{
    const CTempDir folder;
    const std::string clip = MediaPath("h264/cabac_four_slices.264");
    const Bytes expected = RunCommand("ffmpeg -nostdin -v error -i '" + clip + "' -f rawvideo -");

    EXPECT_TRUE(RunTool("'" + clip + "' " + folder.Path("out.yuv")).starts_with("6 pictures, "));
    EXPECT_TRUE(LoadFile(folder.Path("out.yuv")) == expected);
    const std::string everyOption = "--size 350x280 --refs 2 --threads --portable --whole-frame --watermark 12345678";
    // The pictures go to standard output here, so the messages have to be kept out of it, and
    // RunTool, which mixes both, would not do.
    EXPECT_TRUE(RunCommand("'" ZT_H264DEC "' " + everyOption + " '" + clip + "' - 2>/dev/null") == expected);
}

TEST(Tool, WritesTheWatermarkResultsOfEachPictureByItsKey)
{
    const std::string clip = "'" + MediaPath("h264/cabac_four_slices.264") + "'";
    const std::vector<std::string> results = FrameWatermarks(RunTool("--watermark 12345678 " + clip));
    // Without this count, two empty lists would pass the next comparison.
    EXPECT_EQ(results.size(), 6U);
    EXPECT_EQ(FrameWatermarks(RunTool("--watermark 12345678 --whole-frame " + clip)), results);
    EXPECT_NE(FrameWatermarks(RunTool("--watermark 87654321 " + clip)), results);
}

TEST(Tool, ShowsNoPictureLargerThanItsSize)
{
    const std::string clip = MediaPath("h264/resized.264");
    EXPECT_TRUE(RunCommand("'" ZT_H264DEC "' --size 176x144 '" + clip + "' - 2>/dev/null") ==
                LoadFile(MediaPath("h264/resized.yuv")));
}

TEST(Tool, SaysWhyItFails)
{
    const std::string clip = "'" + MediaPath("h264/cabac_high.264") + "'";
    // Opening /dev/full works but every write to it fails, which tests the output path. The 17 is
    // just above the limit, and the key is one character short.
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent.264", "cannot open /nonexistent.264"},
        {"--size 160x144 " + clip, "no picture came out"},
        {clip + " /dev/full", "cannot write /dev/full"},
        {"--refs 17 " + clip, "not a number from 0 to 16"},
        {"--watermark 1234567 " + clip, "a watermark key has 8 characters"},
        {"", "usage:"},
    };
    for (const auto& [arguments, message] : cases)
    {
        const std::string output = RunTool(arguments);
        EXPECT_NE(output.find(message), std::string::npos) << output;
        // The text ends with the newline of the echo, so it is part of the match.
        EXPECT_FALSE(output.ends_with(" exit 0\n")) << output;
    }
}

} // namespace
} // namespace zt::test
