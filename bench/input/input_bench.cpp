// The CPU time of cutting a live stream and of reading each kind of file, over that of "ffmpeg -c copy" on the same
// 200 MB of video, in alternating turns. The counter "vs_ffmpeg" is to be at most 1. ffmpeg knows no chunk streams, so
// those are held against its time for the AVI file.
//
// The counter "growth" is the time per byte of large frames over that of small ones, all in pushes of 64 bytes. It is
// to stay near 1; scanning a frame again at every push would make it 32.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "ffmpeg_time.h"
#include "input/file_reader.h"
#include "input/live_stream_input.h"
#include "support/chunk_writer.h"

namespace zt
{
namespace
{

namespace fs = std::filesystem;

constexpr int kTurns = 5;
// The least that a consumer has to deliver in AgainstFfmpeg, and the measure for the length of the
// clips.
constexpr int64_t kFileBytes = 200'000'000;
constexpr size_t kNetworkPacketBytes = 1400;

// Hands the bytes of the frames to visit in file order. The loop ends at the first result other
// than 0, be it the end of the file or an error, so a caller learns of a broken file by the byte
// count.
template <typename Visit>
void ForEachFrame(const std::string& path, Visit visit)
{
    FileAttr attr{};
    VideoInfo video{};
    AudioFormat audio{};
    CFileReader reader;
    reader.SetOutputs(&attr, &video, &audio);
    reader.Open(path.c_str(), {});
    for (CFrameDesc frame; reader.ReadFrame(&frame) == 0;)
        visit(frame.info.Bytes());
}

/// One video in five forms, in a temporary folder.
class CClips
{
public:
    // The steps build on one another: a short encoded clip, its repetition as a raw stream, the
    // two containers copied from that, and last the chunk files, whose frames are read back out of
    // the AVI file.
    CClips()
    {
        fs::create_directory(m_folder);
        const std::string source = "-f lavfi -i testsrc2=s=704x576:r=25,noise=alls=6:allf=t -t 4";
        Ffmpeg(source + " -preset veryfast -bf 0 -g 50 -b:v 2M " + Path("short.264"));
        // Appends the short clip until 210,000,000 bytes are reached, 5 % above kFileBytes, so
        // that a consumer may leave a little behind and still pass the check. A failed write, or a
        // short clip with nothing in it, sets the stream's fail state and ends the loop too.
        for (std::ofstream clip(Path("clip.264"), std::ios::binary); clip && clip.tellp() < kFileBytes * 21 / 20;)
            clip << std::ifstream(Path("short.264"), std::ios::binary).rdbuf();
        // A raw stream has no container timestamps, so -r 25 before the input sets the frame rate.
        // -c copy keeps the compressed video as it is.
        for (const char* name : {"clip.avi", "clip.asf"})
            Ffmpeg("-r 25 -i " + Path("clip.264") + " -c copy " + Path(name));
        WriteChunks("clip.raw", test::CChunkWriter());
        WriteChunks("clip.rec", test::CChunkWriter(test::RecordingHeader{}));
    }

    ~CClips() { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return m_folder / name; }

private:
    static void Ffmpeg(const std::string& arguments)
    {
        if (std::system(("ffmpeg -nostdin -v error " + arguments).c_str()) != 0)
            throw std::runtime_error("ffmpeg failed");
    }

    void WriteChunks(const std::string& name, test::CChunkWriter writer) const
    {
        ForEachFrame(Path("clip.avi"), [&](std::span<const uint8_t> frame) { writer.Video(frame, false); });
        if (!SystemFiles().Open(Path(name), FileMode::Create)->WriteAt(0, writer.bytes))
            throw std::runtime_error("cannot write " + name);
    }

    // The random number keeps runs at the same time out of each other's folder.
    fs::path m_folder = fs::temp_directory_path() / ("zt-bench-" + std::to_string(std::random_device()()));
};

// Built at the first call and shared by the later benchmarks. AgainstFfmpeg calls it ahead of its
// loop, so that the encoding falls outside the measured time.
const CClips& Clips()
{
    static const CClips clips;
    return clips;
}

/// A live input whose consumer keeps up.
class CLivePath
{
public:
    CLivePath()
    {
        const VideoInfo video = {VIDEO_TYPE_H264, 720, 1280, 2'000'000, 25};
        m_ring.Allocate(2 * 1024 * 1024);
        m_input.SetVideoRing(&m_ring);
        m_input.SetStreamFormat(&video, nullptr);
    }

    /// Gives the bytes that came out of the ring.
    int64_t Push(std::span<const uint8_t> bytes, size_t pushBytes)
    {
        int64_t delivered = 0;
        // The last push takes what is left: 3000 bytes in pushes of 1400 go as 1400, 1400 and 200.
        for (size_t count = 0; !bytes.empty(); bytes = bytes.subspan(count))
        {
            count = std::min(pushBytes, bytes.size());
            m_input.PushVideo(bytes.data(), static_cast<int32_t>(count), 0, 0);
            // Empties the ring after each push, so that packets don't pile up in its 2 MiB.
            // m_packet holds 1 MiB, which leaves room for the frames of 512,000 bytes below.
            for (uint32_t length = 0; m_ring.Get(m_packet.data(), uint32_t(m_packet.size()), &length) == 0;)
                delivered += length;
        }
        return delivered;
    }

private:
    // Declared ahead of the input, which holds a pointer to it, and so destroyed after it.
    CPacketRing m_ring;
    CLiveStreamInput m_input;
    std::vector<uint8_t> m_packet = std::vector<uint8_t>(1024 * 1024);
};

int64_t PushFile(const std::string& path)
{
    CLivePath live;
    const auto file = SystemFiles().Open(path, FileMode::Read);
    // A multiple of the packet size, so that a full block splits into 100 whole packets and the
    // cut between blocks adds no short ones.
    std::vector<uint8_t> block(100 * kNetworkPacketBytes);
    int64_t delivered = 0;
    // A failed read counts as 0 bytes and ends the loop like the end of the file; the caller's
    // byte count then shows the loss.
    for (uint64_t offset = 0; const size_t count = file->ReadAt(offset, block).value_or(0); offset += count)
        delivered += live.Push(std::span(block).first(count), kNetworkPacketBytes);
    return delivered;
}

int64_t ReadFile(const std::string& path)
{
    int64_t delivered = 0;
    ForEachFrame(path, [&](std::span<const uint8_t> frame) { delivered += std::ssize(frame); });
    return delivered;
}

double SecondsSince(std::clock_t start)
{
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void AgainstFfmpeg(benchmark::State& state, int64_t (*consume)(const std::string&), const char* ours,
                   const char* theirs)
{
    const CClips& clips = Clips();
    double ownSeconds = 0;
    double ffmpegSeconds = 0;
    for (auto _ : state)
    {
        const std::clock_t start = std::clock();
        // Guards the figure: a consumer that dropped data would otherwise look fast.
        if (consume(clips.Path(ours)) < kFileBytes)
            return state.SkipWithError("frames were lost");
        ownSeconds += SecondsSince(start);
        ffmpegSeconds += FfmpegSeconds("-i " + clips.Path(theirs) + " -c copy");
    }
    state.counters["vs_ffmpeg"] = ownSeconds / ffmpegSeconds;
}

// The time to push about 20 MB made of one frame over and over. 16,000 bytes give 1250 frames and
// 512,000 give 40, which is 20.0 and 20.48 MB, so the two times can be compared directly.
double SecondsInSmallPushes(size_t frameBytes)
{
    constexpr size_t kPushBytes = 64;
    // An H.264 start code, the header of a non-IDR slice, and a first bit of 1, which codes
    // macroblock 0 and so lets each copy begin a new picture.
    std::vector<uint8_t> frame = {0, 0, 1, 0x41, 0x80};
    // The filler runs from 1 to 255. Without a zero byte no further start code can arise inside
    // the frame.
    for (std::mt19937 random; frame.size() < frameBytes;)
        frame.push_back(static_cast<uint8_t>(1 + random() % 255));

    CLivePath live;
    const std::clock_t start = std::clock();
    for (size_t pushed = 0; pushed < kFileBytes / 10; pushed += frameBytes)
        live.Push(frame, kPushBytes);
    return SecondsSince(start);
}

void LargeFramesInSmallPushes(benchmark::State& state)
{
    double small = 0;
    double large = 0;
    for (auto _ : state)
    {
        small += SecondsInSmallPushes(16'000);
        large += SecondsInSmallPushes(512'000);
    }
    // A small frame takes 250 pushes and a large one 8000. If each push scanned the frame from its
    // start, the work per byte would grow with that number.
    state.counters["growth"] = large / small;
}

void InTurns(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(kTurns)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(AgainstFfmpeg, live, PushFile, "clip.264", "clip.264")->Apply(InTurns);
BENCHMARK_CAPTURE(AgainstFfmpeg, avi, ReadFile, "clip.avi", "clip.avi")->Apply(InTurns);
BENCHMARK_CAPTURE(AgainstFfmpeg, asf, ReadFile, "clip.asf", "clip.asf")->Apply(InTurns);
BENCHMARK_CAPTURE(AgainstFfmpeg, recording, ReadFile, "clip.rec", "clip.avi")->Apply(InTurns);
BENCHMARK_CAPTURE(AgainstFfmpeg, raw, ReadFile, "clip.raw", "clip.avi")->Apply(InTurns);
BENCHMARK(LargeFramesInSmallPushes)->Apply(InTurns);

} // namespace
} // namespace zt
