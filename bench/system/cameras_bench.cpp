// A wall of cameras in one process, through the exports: what each costs, and that none loses a picture.
// Usage: bench_cameras CLIP.264 FOLDER. The clip is 704x576 with one slice per picture. scripts/bench-cameras runs it.

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "input/file_reader.h"
#include "platform/clock.h"
#include "support/access_units.h"
#include "support/test_window.h"
#include "ztplayer/player.h"

namespace
{

using namespace std::chrono_literals;
using Frames = std::vector<std::vector<uint8_t>>;

// The height stands before the width.
constexpr VideoInfo kVideo{VIDEO_TYPE_H264, 576, 704, 1'500'000, 25};
// Has to agree with the 25 frames per second in kVideo: 1000 / 25 = 40.
constexpr auto kFramePeriod = 40ms;

// What a camera may cost in stream mode 1, and what 1,000 cameras may leave behind in allocator noise.
constexpr double kMostCpuOfFfmpeg = 2.0;
constexpr double kMostMebibytes = 20.0;
constexpr size_t kMostKeptKib = 256;

// Ends the process at once, without running destructors. In a child of Isolated the exit code 1
// reaches the parent through wait, which then fails as well.
void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "bench_cameras: %s\n", what);
    std::_Exit(1);
}

/// A figure of /proc/self/status, such as "VmRSS:" in KiB.
double Status(const std::string& name)
{
    // Reads word by word until the name turns up. If it doesn't, the stream has failed by then and
    // the value stays 0.
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word && word != name;)
    {
    }
    double value = 0;
    status >> value;
    return value;
}

double CpuSeconds()
{
    return std::chrono::duration<double>(zt::ProcessCpuTime()).count();
}

// One player that plays and records from construction on. Push feeds it, Finish waits for the
// pictures and stops it, and RecordedFrames then reads the recording back. The player holds the
// object's address for its callback, so a camera must stay where it was built.
class CCamera
{
public:
    CCamera(std::string recording, StreamMode mode, WindowHandle window) : m_recording(std::move(recording))
    {
        Require(ZT_PLAYER_Initialize(&m_player) == 0, "no player");
        ZT_PLAYER_SetDrawWnd(m_player, window);
        ZT_PLAYER_SetDecCallBack(m_player, OnPicture, this);
        ZT_PLAYER_SetMediaAttr(m_player, MEDIA_ATTR_VIDEO, &kVideo);
        Require(ZT_PLAYER_Play(m_player, mode) == 0, "no play");
        Require(ZT_PLAYER_StartRecord(m_player, m_recording.c_str(), RECORD_FORMAT_AVI, RECORD_STREAMS_VIDEO, kVideo,
                                      {}) == 0,
                "no recording");
    }

    ~CCamera()
    {
        // The player goes first, while the members that its callback uses still exist.
        ZT_PLAYER_Uninitialize(m_player);
        std::filesystem::remove(m_recording);
    }

    void Push(const Frames& frames, size_t index)
    {
        const auto time = uint32_t(index * kFramePeriod.count());
        Require(ZT_PLAYER_InputVideoData(m_player, frames[index].data(), int32_t(frames[index].size()), time, 0) == 0,
                "a push was refused");
    }

    void Finish(size_t pictures)
    {
        // Polls the counter that OnPicture raises. The limit counts sleeps of 1 ms, so it is at
        // least 10 s of real time.
        for (auto waited = 0ms; m_decoded < pictures; waited += 1ms, std::this_thread::sleep_for(1ms))
            Require(waited < 10s, "a picture was not decoded");
        ZT_PLAYER_Stop(m_player);
    }

    size_t RecordedFrames() const
    {
        FileAttr file{};
        VideoInfo video{};
        AudioFormat audio{};
        zt::CFileReader reader;
        reader.SetOutputs(&file, &video, &audio);
        reader.Open(m_recording.c_str(), {});
        size_t count = 0;
        for (zt::CFrameDesc frame; reader.ReadVideoFrame(&frame) == 0;)
            ++count;
        return count;
    }

private:
    static uint32_t OnPicture(PlayerHandle, const DecPicture*, void* camera, uint32_t)
    {
        ++static_cast<CCamera*>(camera)->m_decoded;
        return 0;
    }

    std::string m_recording;
    PlayerHandle m_player = nullptr;
    // Atomic, so that Finish can poll it while the callback counts on another thread.
    std::atomic<size_t> m_decoded = 0;
};

/// Gives the CPU time per camera.
double RunWall(const Frames& frames, const std::string& folder, int count, StreamMode mode, double ffmpegSeconds)
{
    // Declared ahead of the cameras, so that the windows outlive the players that draw into them.
    // In decode mode it stays empty, which also selects the null handle and the label of the row.
    std::deque<zt::test::CTestWindow> windows;
    // Four windows to a row: number 5 lies at x = 256, y = 192.
    for (int i = 0; mode == STREAM_MODE_SHOW && i < count; ++i)
        windows.emplace_back(256, 192, i % 4 * 256, i / 4 * 192);

    // Taken after the windows are made and before the cameras, so the set-up of the players counts
    // and that of the windows doesn't.
    const double cpuBefore = CpuSeconds();
    // A deque leaves its elements in place as it grows, which the callback's pointer to the camera
    // needs.
    std::deque<CCamera> cameras;
    for (int i = 0; i < count; ++i)
        cameras.emplace_back(folder + "/" + std::to_string(i) + ".avi", mode,
                             windows.empty() ? nullptr : windows[i].Handle());

    const auto start = std::chrono::steady_clock::now();
    for (size_t index = 0; index < frames.size(); ++index)
    {
        // Sleeps until a time reckoned from the start, so that a late round doesn't push back
        // those after it.
        std::this_thread::sleep_until(start + index * kFramePeriod);
        for (CCamera& camera : cameras)
            camera.Push(frames, index);
    }
    // The last picture stays in the parser.
    for (CCamera& camera : cameras)
        camera.Finish(frames.size() - 1);

    // Read before the recordings are checked, whose reading would otherwise count as the cameras'
    // work.
    const double cpu = (CpuSeconds() - cpuBefore) / count;
    // The peak of the whole process, shared out: 320 MiB with 16 cameras make 20 each.
    const double mebibytes = Status("VmHWM:") / 1024 / count;
    for (const CCamera& camera : cameras)
        Require(camera.RecordedFrames() == frames.size() - 1, "a frame was not recorded");
    std::printf("| %7d | %-7s | %14.3f | %11.2f | %14.1f |\n", count, windows.empty() ? "decode" : "windows", cpu,
                cpu / ffmpegSeconds, mebibytes);
    // The limits hold for decoding alone. A run with windows still fails when a picture is lost.
    if (mode == STREAM_MODE_DECODE)
    {
        Require(cpu <= kMostCpuOfFfmpeg * ffmpegSeconds, "a camera takes more than twice the CPU time of ffmpeg");
        Require(mebibytes <= kMostMebibytes, "a camera takes more than 20 MiB");
    }
    return cpu;
}

struct Holdings
{
    size_t allocatedKib;
    double threads;
    std::ptrdiff_t handles;
};

Holdings PrintHoldings(const char* when)
{
    // Adds the blocks that malloc maps separately to those in use on its heap.
    const struct mallinfo2 heap = mallinfo2();
    const Holdings holdings{(heap.uordblks + heap.hblkhd) / 1024, Status("Threads:"),
                            std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})};
    std::printf("%s: %zu KiB allocated, %.0f KiB resident, %.0f threads, %td handles\n", when, holdings.allocatedKib,
                Status("VmRSS:"), holdings.threads, holdings.handles);
    return holdings;
}

void RunCycles(const Frames& frames, const std::string& folder)
{
    constexpr int kWarmUp = 20;
    constexpr int kCycles = 1000;
    const zt::test::CTestWindow window(256, 192);
    Holdings before{};
    // The cycles from -20 to -1 let one-time allocations happen before the first figures are taken
    // at 0.
    for (int cycle = -kWarmUp; cycle < kCycles; ++cycle)
    {
        if (cycle == 0)
            before = PrintHoldings("before 1000 cycles");
        CCamera camera(folder + "/cycle.avi", STREAM_MODE_SHOW, window.Handle());
        camera.Push(frames, 0);
        // The second picture pushes the first out of the parser, so one decoded picture can be
        // awaited.
        camera.Push(frames, 1);
        camera.Finish(1);
    }
    const Holdings after = PrintHoldings("after 1000 cycles ");
    Require(after.threads == before.threads && after.handles == before.handles, "threads or handles were kept");
    // 256 KiB over 1000 cycles is about 262 bytes a cycle, so even a small block kept by each one
    // shows.
    Require(after.allocatedKib <= before.allocatedKib + kMostKeptKib, "memory was kept");
}

/// Runs the scenario in a process of its own, so that its memory figures are its own, and gives what it returns.
template <typename Scenario>
double Isolated(Scenario scenario)
{
    // Shared memory carries the result back; an ordinary variable written after the fork would
    // change in the child's copy alone.
    void* shared = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    Require(shared != MAP_FAILED, "no shared memory");
    auto* result = static_cast<double*>(shared);
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    if (fork() == 0)
    {
        *result = scenario();
        // Flushes the rows that the child printed and keeps it from running on into the parent's
        // code.
        std::exit(0);
    }
    int status = 0;
    wait(&status);
    Require(status == 0, "a scenario failed");
    const double value = *result;
    munmap(shared, sizeof(double));
    return value;
}

/// For one camera's pictures. ffmpeg decodes sixteen cameras' in one run, so its start-up hardly counts.
double FfmpegSeconds(const std::string& clip)
{
    constexpr int kRepeats = 16;
    std::string input = "concat:" + clip;
    for (int i = 1; i < kRepeats; ++i)
        input += "|" + clip;
    Isolated([&] {
        // On success ffmpeg takes the child's place, and its exit status is what Isolated checks.
        // The lines below run when it could not be started.
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", input.c_str(), "-f", "null", "-",
               nullptr);
        Require(false, "no ffmpeg");
        return 0.0;
    });

    rusage used{};
    // Sums up the children waited for so far, so this has to run before the other scenarios.
    getrusage(RUSAGE_CHILDREN, &used);
    const auto seconds = [](timeval time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return (seconds(used.ru_utime) + seconds(used.ru_stime)) / kRepeats;
}

} // namespace

int main(int argc, char** argv)
{
    Require(argc == 3, "usage: bench_cameras CLIP.264 FOLDER");
    std::ifstream file(argv[1], std::ios::binary);
    const Frames frames = zt::test::SplitAccessUnits(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    const double ffmpeg = FfmpegSeconds(argv[1]);

    std::printf("%zu pictures per camera, which take ffmpeg %.3f s\n\n", frames.size(), ffmpeg);
    std::puts("| cameras | mode    | CPU s / camera | CPU / ffmpeg | MiB / camera |\n|---|---|---|---|---|");
    const double sixteen = Isolated([&] { return RunWall(frames, argv[2], 16, STREAM_MODE_DECODE, ffmpeg); });
    const double sixtyFour = Isolated([&] { return RunWall(frames, argv[2], 64, STREAM_MODE_DECODE, ffmpeg); });
    Isolated([&] { return RunWall(frames, argv[2], 16, STREAM_MODE_SHOW, ffmpeg); });
    // Near 1 when the cost per camera doesn't grow with their number.
    std::printf("\n64 cameras cost %.2f of what 16 cost each\n\n", sixtyFour / sixteen);
    Isolated([&] {
        RunCycles(frames, argv[2]);
        return 0.0;
    });
}
