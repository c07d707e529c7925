// The processor time of a recording in each container, beside that of the raw dump, and the time of a snapshot.

#include <filesystem>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "record/asf_record_sink.h"
#include "record/avi_record_sink.h"
#include "record/bmp_snapshot.h"
#include "record/jpeg_snapshot.h"
#include "record/raw_record_sink.h"

namespace zt
{
namespace
{

constexpr uint32_t kFrameRate = 25;
constexpr uint32_t kKeyFramePeriod = 50;
constexpr uint32_t kKeyFrameWeight = 8;

/// The processor microseconds, the system's included, of recording a minute of video into a file.
template <typename Sink>
double RecordAMinute(benchmark::State& state, uint32_t bitRate)
{
    const uint32_t frameBytes = bitRate / 8 / kFrameRate * kKeyFramePeriod / (kKeyFramePeriod - 1 + kKeyFrameWeight);
    const std::vector<uint8_t> data(frameBytes * kKeyFrameWeight, 0x55);
    const VideoInfo video{VIDEO_TYPE_H264, 576, 704, bitRate, kFrameRate};
    const auto path = std::filesystem::temp_directory_path() / ("ztplayer-" + std::to_string(std::random_device()()));

    const auto start = ProcessCpuTime();
    Sink sink;
    uint32_t stream = 0;
    bool failed = sink.Open(path.string().c_str()) || sink.SetVideoFormat(&video, &stream) || sink.Begin();
    for (uint32_t frame = 0; frame < 60 * kFrameRate && !failed; ++frame)
    {
        const bool isKey = frame % kKeyFramePeriod == 0;
        const uint32_t length = isKey ? frameBytes * kKeyFrameWeight : frameBytes + frame % 7;
        failed = sink.Write(stream, frame * 1000 / kFrameRate, data.data(), length, isKey);
    }
    if (sink.End() || failed)
        state.SkipWithError("the recording failed");
    const auto spent = ProcessCpuTime() - start;

    std::filesystem::remove(path);
    return static_cast<double>(spent.count());
}

/// The sinks take turns, so that the load of the machine falls on all alike.
void Recording(benchmark::State& state)
{
    const auto bitRate = static_cast<uint32_t>(state.range(0) * 1000);
    double raw = 0, avi = 0, asf = 0;
    for ([[maybe_unused]] auto round : state)
    {
        raw += RecordAMinute<CRawRecordSink>(state, bitRate);
        avi += RecordAMinute<CAviRecordSink>(state, bitRate);
        asf += RecordAMinute<CAsfRecordSink>(state, bitRate);
    }
    state.counters["raw_us"] = {raw, benchmark::Counter::kAvgIterations};
    state.counters["avi/raw"] = avi / raw;
    state.counters["asf/raw"] = asf / raw;
}
BENCHMARK(Recording)->ArgName("kbit/s")->Arg(128)->Arg(512)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

/// A full-HD snapshot of slopes with a little noise. Quality 0 stands for BMP.
void Snapshot(benchmark::State& state)
{
    constexpr uint32_t kWidth = 1920, kHeight = 1080;
    std::vector<uint8_t> plane(kWidth * kHeight);
    std::minstd_rand random;
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<uint8_t>(i % kWidth / 3 + i / kWidth / 2 + random() % 16);
    const SnapPicture picture{plane.data(), kWidth, plane.data(), plane.data(), kWidth, kWidth, kHeight};

    std::vector<uint8_t> image(plane.size() * 4);
    const auto quality = static_cast<uint32_t>(state.range(0));
    for ([[maybe_unused]] auto round : state)
    {
        auto size = static_cast<int32_t>(image.size());
        benchmark::DoNotOptimize(quality == 0 ? CBmpSnapshot::Encode(picture, image.data(), &size)
                                              : CJpegSnapshot::Encode(picture, image.data(), &size, quality));
    }
}
BENCHMARK(Snapshot)->ArgName("quality")->Arg(0)->Arg(75)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zt
