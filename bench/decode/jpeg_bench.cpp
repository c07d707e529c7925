// The JPEG decoder's CPU time over that of single-threaded ffmpeg on the same frames, in alternating turns.
// The counter "vs_ffmpeg" is to be at most 1.3.

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decode/jpeg/decoder.h"
#include "ffmpeg_time.h"

namespace zt
{
namespace
{

// ffmpeg plays the AVI file of the same name, so the two sides match while that file holds this
// many frames.
constexpr int kFramesPerFile = 50;
// -stream_loop takes the number of extra rounds, so ffmpeg gets 3 and plays the file 4 times: 4 *
// 50 = 200 frames, as many as OwnSeconds decodes in a turn.
constexpr int kLoops = 4;
constexpr int kFramesPerTurn = kFramesPerFile * kLoops;
constexpr int kTurns = 5;

/// 0 when a frame failed.
double OwnSeconds(JpegDecContext* context, const std::vector<uint8_t>& image)
{
    // std::clock gives the CPU time of this process, which leaves out the ffmpeg child.
    const std::clock_t start = std::clock();
    JpegDecOutput output;
    for (int frame = 0; frame < kFramesPerTurn; ++frame)
    {
        // A picture can come back with result 0 and still carry an error flag, so both are tested.
        if (JPGD_Decode(context, image.data(), image.size(), 0, 0, &output) != 0 || output.u32ErrorFlag != 0)
            return 0;
    }
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void Jpeg720p(benchmark::State& state, const std::string& name)
{
    const std::string stem = ZT_MEDIA_DIR "/jpeg_speed/" + name;
    std::ifstream file(stem + ".jpg", std::ios::binary);
    const std::vector<uint8_t> image(std::istreambuf_iterator<char>(file), {});
    const JpegDecParams params{.u32MaxWidth = 1280, .u32MaxHeight = 720};
    const JpegDecoderPtr context(JPGD_Create(&params));

    double own = 0;
    double ffmpeg = 0;
    for ([[maybe_unused]] const auto turn : state)
    {
        own += OwnSeconds(context.get(), image);
        ffmpeg += FfmpegSeconds("-threads 1 -stream_loop " + std::to_string(kLoops - 1) + " -i '" + stem + ".avi'");
    }
    if (own == 0 || ffmpeg == 0)
        return state.SkipWithError("one of the decoders failed");
    state.counters["frame_bytes"] = double(image.size());
    // The divisor is 5 * 200 = 1000 frames, so 2.5 s in total gives 2.5 ms per frame. It holds
    // because the registrations below fix the iterations at kTurns.
    state.counters["ms_per_frame"] = 1000 * own / (kTurns * kFramesPerTurn);
    state.counters["vs_ffmpeg"] = own / ffmpeg;
}

BENCHMARK_CAPTURE(Jpeg720p, smooth, "smooth")->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Jpeg720p, camera, "camera")->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Jpeg720p, noisy, "noisy")->Iterations(kTurns)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zt
