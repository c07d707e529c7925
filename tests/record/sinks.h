#pragma once

#include <map>
#include <memory>
#include <ranges>
#include <string_view>

#include "base/stream_formats.h"
#include "record/asf_record_sink.h"
#include "record/avi_record_sink.h"
#include "record/raw_record_sink.h"
#include "support/recordings.h"

namespace zt::test
{

constexpr uint32_t kVideoStream = 1;

/// A sink that has begun a recording of video, and has declared audio too when that is given.
template <typename Sink>
std::unique_ptr<IRecordSink> BeginRecording(IFileSystem& files, const std::string& path,
                                            const VideoInfo& video = kCifVideo, const AudioFormat* audio = nullptr)
{
    auto sink = std::make_unique<Sink>(files);
    uint32_t stream = 0;
    EXPECT_EQ(sink->Open(path.c_str()), 0u);
    EXPECT_EQ(sink->SetVideoFormat(&video, &stream), 0u);
    EXPECT_EQ(stream, kVideoStream);
    if (audio)
    {
        EXPECT_EQ(sink->SetAudioFormat(audio, &stream), 0u);
        EXPECT_EQ(stream, 2u);
    }
    EXPECT_EQ(sink->Begin(), 0u);
    return sink;
}

inline uint32_t WriteFrame(IRecordSink& sink, const CodedFrame& frame, uint64_t timeMs)
{
    return sink.Write(kVideoStream, timeMs, frame.bytes.data(), frame.Size(), frame.isKey);
}

/// Writes at 25 frames a second until the sink refuses one, and gives the count that it took.
inline size_t WriteFrames(IRecordSink& sink, std::span<const CodedFrame> frames)
{
    constexpr uint64_t kStartMs = 1'700'000'000'000;
    size_t count = 0;
    while (count < frames.size() && WriteFrame(sink, frames[count], kStartMs + count * kFramePeriodMs) == 0)
        ++count;
    return count;
}

/// Records all the frames 40 ms apart.
template <typename Sink>
void Record(IFileSystem& files, const std::string& path, std::span<const CodedFrame> frames,
            const VideoInfo& video = kCifVideo)
{
    const auto sink = BeginRecording<Sink>(files, path, video);
    EXPECT_EQ(WriteFrames(*sink, frames), frames.size());
    EXPECT_EQ(sink->End(), 0u);
}

/// An SEI NAL unit of one user_data_unregistered message (D.1.6) with this many bytes of payload.
inline Bytes SeiOfPayload(size_t payloadBytes)
{
    constexpr uint8_t kUserDataUnregistered = 5;
    constexpr uint8_t kMoreSize = 0xFF;
    Bytes sei = {0, 0, 1, 0x06, kUserDataUnregistered};
    sei.insert(sei.end(), payloadBytes / kMoreSize, kMoreSize);
    sei.push_back(static_cast<uint8_t>(payloadBytes % kMoreSize));
    sei.insert(sei.end(), payloadBytes, 0x55); // the UUID too; no emulation prevention is due
    sei.push_back(0x80);
    return sei;
}

/// An SEI NAL unit of this length, with bytes behind its header that no one reads.
inline Bytes SeiOfLength(size_t bytes)
{
    Bytes sei = {0, 0, 1, 0x06, 0x05};
    sei.resize(bytes, 0x80);
    return sei;
}

/// H.264 units by letters: D delimiter, S SEI, Q parameter sets, I IDR picture, P P picture, L an SEI of 70 KB, H one
/// that with a delimiter in front is a byte longer than a frame may be, X bytes that are not NAL units (such as the
/// later piece of an overlong picture).
inline Bytes UnitOf(std::string_view letters)
{
    static const std::map<char, Bytes> parts = {
        {'D', {0, 0, 0, 1, 0x09, 0x10}},
        {'S', {0, 0, 1, 0x06, 0x05, 0x01, 0x00, 0x80}},
        {'Q', {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x0D, 0x96, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80}},
        {'I', {0, 0, 1, 0x65, 0x88, 0x84, 0x21}},
        {'P', {0, 0, 0, 1, 0x41, 0x9A, 0x02, 0x04}},
        {'L', SeiOfPayload(70'000)},
        {'H', SeiOfLength(kMaxFrameBytes - 5)},
        {'X', {0x55, 0x55, 0x55, 0x55}},
    };
    Bytes unit;
    for (const char letter : letters)
        unit.insert(unit.end(), parts.at(letter).begin(), parts.at(letter).end());
    return unit;
}

/// The units, one for each word; those with an IDR picture are key frames.
inline CodedFrames UnitsOf(std::string_view words)
{
    CodedFrames units;
    for (const auto word : std::views::split(words, ' '))
    {
        const std::string_view letters(word.begin(), word.end());
        units.push_back({UnitOf(letters), letters.find('I') != std::string_view::npos});
    }
    return units;
}

} // namespace zt::test
