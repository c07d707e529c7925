#pragma once

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/file_reader.h"
#include "support/test_files.h"
#include "ztplayer/result.h"

// Frames to record, and the way back from a recording to its frames.

namespace zt::test
{

constexpr VideoInfo kCifVideo{VIDEO_TYPE_H264, 288, 352, 2'000'000, 25};
constexpr AudioFormat kALawAudio{AUDIO_TYPE_G711A, 8000, 8, 64000, 1, 1};
constexpr uint32_t kFramePeriodMs = 40;

struct CodedFrame
{
    Bytes bytes;
    bool isKey = false;

    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};

using CodedFrames = std::vector<CodedFrame>;

/// Random bytes in frames of the given sizes. The first is a key frame, and so is every fifth.
inline CodedFrames RandomFrames(const std::vector<uint32_t>& sizes, uint32_t seed = 1)
{
    std::minstd_rand random(seed);
    CodedFrames frames;
    for (const uint32_t size : sizes)
    {
        frames.push_back({Bytes(size), frames.size() % 5 == 0});
        std::ranges::generate(frames.back().bytes, [&] { return static_cast<uint8_t>(random() >> 8); });
    }
    return frames;
}

/// The frames of "clip.h264" or "clip.mjpeg" of the recipe "record".
inline CodedFrames LoadClip(const std::string& name)
{
    const Bytes clip = LoadFile(MediaPath("record/" + name));
    std::ifstream list(MediaPath("record/" + name + ".frames"));
    CodedFrames frames;
    auto next = clip.begin();
    std::string flags;
    for (ptrdiff_t size = 0; list >> size >> flags; next += size)
        frames.push_back({Bytes(next, next + size), flags.starts_with(",K")});
    return frames;
}

inline std::vector<Bytes> PayloadsOf(std::span<const CodedFrame> frames)
{
    std::vector<Bytes> payloads;
    for (const CodedFrame& frame : frames)
        payloads.push_back(frame.bytes);
    return payloads;
}

/// A recording, opened as the player would open it.
class CPlayback
{
public:
    explicit CPlayback(const std::string& path, IFileSystem& files = SystemFiles()) : reader(files)
    {
        reader.SetOutputs(&attr, &video, &audio);
        EXPECT_EQ(reader.Open(path.c_str(), {}), 0u) << path;
    }

    /// Reads the frames that are left, and expects a clean end after them.
    CPlayback& ReadToEnd()
    {
        CFrameDesc frame;
        uint32_t result = 0;
        while ((result = reader.ReadFrame(&frame)) == 0)
        {
            payloads.emplace_back(frame.info.Bytes().begin(), frame.info.Bytes().end());
            timesMs.push_back(frame.info.s64Time / kTicksPerMs);
            keyFlags.push_back(frame.info.u32KeyFlag);
        }
        EXPECT_EQ(result, ERR_END_OF_FILE);
        return *this;
    }

    /// Whether the frames that are left are just these. Says little, because they can be long.
    testing::AssertionResult Holds(std::span<const CodedFrame> frames)
    {
        if (ReadToEnd().payloads == PayloadsOf(frames))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << payloads.size() << " frames differ from the " << frames.size() << " due";
    }

    FileAttr attr{};
    VideoInfo video{};
    AudioFormat audio{};
    CFileReader reader;
    std::vector<Bytes> payloads;
    std::vector<int64_t> timesMs;
    std::vector<uint32_t> keyFlags;
};

} // namespace zt::test
