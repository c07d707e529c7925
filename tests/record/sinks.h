#pragma once

#include <memory>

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

} // namespace zt::test
