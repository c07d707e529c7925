/*
 * Drives a record controller over files in memory and on the real disk, and checks its return
 * codes, the states that it reports and the files that it leaves. CRecorder is the controller's
 * event sink: it sets the formats before the first start, because they cannot be changed while a
 * recording runs, gives each frame its time and collects the states. FileHolds then reads a
 * finished file back, through CPlayback for AVI and ASF and byte for byte for a raw dump. Most
 * limits are tested from both sides, with free space or file sizes just short of them and then at
 * them.
 */
#include "engine/record_controller.h"

#include <filesystem>
#include <thread>

#include "support/allocation_probe.h"
#include "support/hollow_files.h"
#include "support/recordings.h"

namespace zt::test
{
namespace
{

using States = std::vector<uint32_t>;

constexpr uint64_t kMiB = 1 << 20;
constexpr RecordFormat kFormats[] = {RECORD_FORMAT_ASF, RECORD_FORMAT_AVI, RECORD_FORMAT_RAW};

/// A controller with the states that it has reported.
class CRecorder final : private IPlayerEventSink
{
public:
    explicit CRecorder(IFileSystem& files) : controller(files)
    {
        // Reserved so that a report is stored without allocating, since one test makes allocations
        // fail while the controller reports. A start and a stop need two of the four places.
        states.reserve(4);
        controller.SetEventSink(this);
        controller.SetFormats(&kCifVideo, &kALawAudio);
    }

    uint32_t Start(const std::string& path, uint32_t format, uint32_t streams = RECORD_STREAMS_BOTH)
    {
        return controller.Start(path.c_str(), format, streams);
    }

    uint32_t Write(const CodedFrame& frame)
    {
        // The time moves on before each write, also when the write is refused, and a new recording
        // does not set it back.
        return controller.WriteVideo(frame.bytes.data(), frame.Size(), m_timeMs += kFramePeriodMs, 0, frame.isKey);
    }

    /// Writes the frame so many times, and gives the states that this reported.
    States Repeat(const CodedFrame& frame, size_t count)
    {
        // Clearing first leaves out what was reported earlier, such as RECORD_RUNNING from the
        // start.
        states.clear();
        for (size_t i = 0; i < count; ++i)
            Write(frame);
        return states;
    }

    uint32_t State()
    {
        uint32_t state = UINT32_MAX;
        controller.GetState(&state);
        return state;
    }

    States states;
    CRecordController controller;

private:
    uint32_t OnEvent(PlayerEventType type, uint32_t value) override
    {
        EXPECT_EQ(type, EVENT_RECORD_STATE);
        states.push_back(value);
        return 0;
    }

    uint32_t m_timeMs = 0;
};

testing::AssertionResult FileHolds(IFileSystem& files, const std::string& path, RecordFormat format,
                                   std::span<const CodedFrame> frames)
{
    if (format != RECORD_FORMAT_RAW)
        return CPlayback(path, files).Holds(frames);
    Bytes expected;
    for (const CodedFrame& frame : frames)
        expected.insert(expected.end(), frame.bytes.begin(), frame.bytes.end());
    // Room for one byte more than expected lets an overlong dump show: with 270 bytes expected, a
    // file of 300 gives 271 and so differs.
    Bytes dump(expected.size() + 1);
    dump.resize(files.Open(path, FileMode::Read)->ReadAt(0, dump).value_or(0));
    return testing::AssertionResult(dump == expected) << "a dump of " << dump.size() << " bytes";
}

TEST(RecordController, RecordsFromStartToStopAndOnlyTheRawVideoBeginsBeforeAKeyFrame)
{
    const CodedFrames frames = RandomFrames({10, 20, 30, 40, 50, 60, 70});
    for (const RecordFormat format : kFormats)
    {
        CMemoryFiles files;
        CRecorder recorder(files);
        EXPECT_EQ(recorder.Write(frames[0]), ERR_NOT_ALLOWED);
        ASSERT_EQ(recorder.Start("file", format), 0u);
        EXPECT_EQ(recorder.State(), RECORD_RUNNING);
        EXPECT_EQ(recorder.Start("other", format), ERR_NOT_ALLOWED);
        EXPECT_EQ(recorder.controller.SetFormats(&kCifVideo, &kALawAudio), ERR_NOT_ALLOWED);
        EXPECT_EQ(recorder.controller.WriteAudio(frames[0].bytes.data(), 10, 0, 0, 0), 0u);
        for (const CodedFrame& frame : std::span(frames).subspan(1))
            EXPECT_EQ(recorder.Write(frame), 0u);
        EXPECT_EQ(recorder.controller.Stop(), 0u);
        EXPECT_EQ(recorder.controller.Stop(), ERR_NOT_ALLOWED);

        EXPECT_EQ(recorder.states, (States{RECORD_RUNNING, RECORD_STOPPED}));
        // The raw dump holds the frames from index 1 on, 270 bytes. The containers wait for the
        // key frame at index 5 and so hold only the last two, of 60 and 70 bytes.
        EXPECT_TRUE(FileHolds(files, "file", format, std::span(frames).subspan(format == RECORD_FORMAT_RAW ? 1 : 5)));
    }
}

TEST(RecordController, RefusedStartLeavesAnExistingFileAlone)
{
    CMemoryFiles files;
    files.contents["file"] = {1, 2, 3};
    CRecorder recorder(files);
    EXPECT_EQ(recorder.controller.Start(nullptr, RECORD_FORMAT_AVI, 0), ERR_NULL_POINTER);
    EXPECT_EQ(recorder.Start("file", 3), ERR_INVALID_PARAM);
    for (const RecordFormat format : kFormats)
        EXPECT_EQ(recorder.Start("file", format, 3), ERR_INVALID_PARAM);

    const AudioFormat adpcm{AUDIO_TYPE_ADPCM, 8000, 4, 32000, 1, 1};
    recorder.controller.SetFormats(&kCifVideo, &adpcm);
    EXPECT_EQ(recorder.Start("file", RECORD_FORMAT_ASF), ERR_INVALID_PARAM);

    files.failOpen = true;
    // ASF refuses the ADPCM set above before it gets to the file, so this start asks for video
    // alone to reach the failing open.
    EXPECT_EQ(recorder.Start("file", RECORD_FORMAT_ASF, RECORD_STREAMS_VIDEO), ERR_CONTAINER_FAILED);
    EXPECT_EQ(recorder.Start("file", RECORD_FORMAT_AVI), ERR_NULL_POINTER);
    EXPECT_EQ(recorder.Start("file", RECORD_FORMAT_RAW), ERR_NULL_POINTER);

    EXPECT_EQ(files.contents["file"], (Bytes{1, 2, 3}));
    EXPECT_EQ(recorder.states, States{});
}

TEST(RecordController, StartWithoutMemoryFailsCleanlyAndStopNeedsNone)
{
    for (const RecordFormat format : kFormats)
    {
        const CTempDir folder;
        const std::string path = folder.Path("file");
        CRecorder recorder(SystemFiles());
        uint32_t started = ERR_NULL_POINTER, stopped = ERR_NOT_ALLOWED;
        // Goes on only while the start fails for want of memory and the stop finds nothing to
        // stop; other results end the loop and fail the checks below. The first allowance that is
        // enough for the start is used up by it, so the stop under the same probe has none left.
        for (size_t allowed = 0; started == ERR_NULL_POINTER && stopped == ERR_NOT_ALLOWED && allowed < 50; ++allowed)
        {
            CAllocationProbe probe;
            probe.FailAfter(allowed);
            started = recorder.Start(path, format);
            stopped = recorder.controller.Stop();
        }
        EXPECT_EQ(started, 0u);
        EXPECT_EQ(stopped, 0u);
        EXPECT_EQ(recorder.states, (States{RECORD_RUNNING, RECORD_STOPPED}));
    }
}

TEST(RecordController, AudioOnlyFileGetsNoVideoFromAnEarlierRecording)
{
    const CodedFrame frame{Bytes(5000, 1), true};
    for (const RecordFormat format : kFormats)
    {
        CMemoryFiles files;
        CRecorder recorder(files);
        recorder.Start("video", format, RECORD_STREAMS_VIDEO);
        recorder.controller.Stop();
        ASSERT_EQ(recorder.Start("audio", format, RECORD_STREAMS_AUDIO), 0u);
        EXPECT_EQ(recorder.Repeat(frame, 2), States{});
        EXPECT_EQ(recorder.controller.Stop(), 0u);
        EXPECT_LT(files.contents["audio"].size(), frame.Size());
    }
}

TEST(RecordController, LooksAtTheDiskOnEveryHundredthFrame)
{
    const CodedFrame frame{{1}, true};
    CMemoryFiles files;
    CRecorder recorder(files);
    recorder.Start("file", RECORD_FORMAT_AVI);

    files.freeSpace = 1024 * kMiB + 1;
    EXPECT_EQ(recorder.Repeat(frame, 100), States{});
    files.freeSpace = std::nullopt;
    EXPECT_EQ(recorder.Repeat(frame, 100), States{});
    files.freeSpace = 1024 * kMiB;
    // The count runs on across the calls of Repeat: these are frames 201 to 299, and the next one,
    // the 300th, brings the look. The 200 frames after that bring two more, at 400 and 500.
    EXPECT_EQ(recorder.Repeat(frame, 99), States{});
    EXPECT_EQ(recorder.Repeat(frame, 1), States{RECORD_DISK_LOW});
    files.freeSpace = 500 * kMiB + 1;
    EXPECT_EQ(recorder.Repeat(frame, 200), (States{RECORD_DISK_LOW, RECORD_DISK_LOW}));
    EXPECT_EQ(recorder.State(), RECORD_RUNNING);
    files.freeSpace = 500 * kMiB;
    // The 600th frame is written before the look that ends the recording, so the file holds 600
    // frames; the other 50 are refused without a report.
    EXPECT_EQ(recorder.Repeat(frame, 150), States{RECORD_STOPPED});
    EXPECT_TRUE(CPlayback("file", files).Holds(CodedFrames(600, frame)));
}

TEST(RecordController, AsksForTheFreeSpaceOfTheFilesOwnDirectory)
{
    struct Files final : IFileSystem
    {
        std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) override { return disk.Open(path, mode); }

        std::optional<uint64_t> FreeSpace(const std::string& directory) override
        {
            asked = directory;
            return std::nullopt;
        }

        CMemoryFiles disk;
        std::string asked;
    };
    for (const auto& [path, directory] : {std::pair{"//server/share/cam/1.avi", "//server/share/cam/"}, {"1.avi", "."}})
    {
        Files files;
        CRecorder recorder(files);
        recorder.Start(path, RECORD_FORMAT_AVI);
        recorder.Repeat({{1}}, 100);
        EXPECT_EQ(files.asked, directory);
    }
}

TEST(RecordController, SizeWarningRepeatsAndOnlyAviEndsAt4GiB)
{
    const CodedFrame large{Bytes(1'000'000), true};
    for (const RecordFormat format : {RECORD_FORMAT_AVI, RECORD_FORMAT_RAW})
    {
        CHollowFiles files;
        CRecorder recorder(files);
        recorder.Start("file", format);
        EXPECT_EQ(recorder.Repeat(large, 1932), States{});
        // The frames' own bytes now come to 1,932,735,282, one short of nine tenths of 2 GiB
        // rounded down. The next frame, of a single byte, gets there, and from then on every frame
        // brings a warning.
        EXPECT_EQ(recorder.Repeat({Bytes(735'282)}, 1), States{});
        EXPECT_EQ(recorder.Repeat({{1}}, 2), States(2, RECORD_SIZE_LIMIT));
        EXPECT_EQ(recorder.Repeat(large, 2362), States(2362, RECORD_SIZE_LIMIT));

        const bool isAvi = format == RECORD_FORMAT_AVI;
        // The frames so far make 4,294,735,284 bytes, 232,012 short of 4 GiB, so another 1,000,000
        // would not fit. AVI stops instead of writing it and refuses the second one silently; the
        // raw dump takes both and passes 4 GiB.
        EXPECT_EQ(recorder.Repeat(large, 2), isAvi ? States{RECORD_STOPPED} : States(2, RECORD_SIZE_LIMIT));
        EXPECT_EQ(files.SizeOf("file") <= UINT32_MAX, isAvi);

        // The AVI recording is already over here while the raw one still runs. The next file must
        // count its size from zero, so its first frame brings no warning.
        recorder.controller.Close();
        recorder.Start("next", format);
        EXPECT_EQ(recorder.Repeat(large, 1), States{});
    }
}

TEST(RecordController, FailingWriteEndsTheRecordingWithAReadableFile)
{
    const CodedFrames frames = RandomFrames({3000, 3000, 9000, 10});
    for (const RecordFormat format : kFormats)
    {
        CMemoryFiles files;
        files.sizeLimit = 12'000;
        CRecorder recorder(files);
        recorder.Start("file", format);
        EXPECT_EQ(recorder.Write(frames[0]), 0u);
        EXPECT_EQ(recorder.Write(frames[1]), 0u);
        // Two frames of 3000 bytes fit into the 12,000, but 9000 more do not. The frame of 10
        // bytes would fit, yet it is refused because the recording has ended.
        EXPECT_NE(recorder.Write(frames[2]), 0u);
        EXPECT_EQ(recorder.Write(frames[3]), ERR_NOT_ALLOWED);
        EXPECT_EQ(recorder.states, (States{RECORD_RUNNING, RECORD_STOPPED}));
        EXPECT_TRUE(FileHolds(files, "file", format, std::span(frames).first(2)));
    }
}

TEST(RecordController, FailedFinishIsReturnedAndStillEndsTheRecording)
{
    CMemoryFiles files;
    files.failClose = true;
    CRecorder recorder(files);
    for (const RecordFormat format : kFormats)
    {
        // The recorder is used again for each format, so a start that succeeds also shows that the
        // failed stop before it did end its recording.
        recorder.states.clear();
        ASSERT_EQ(recorder.Start("file", format), 0u);
        EXPECT_EQ(recorder.controller.Stop(), format == RECORD_FORMAT_ASF ? ERR_FRAME_FAILED : ERR_OPERATE_FAILED);
        EXPECT_EQ(recorder.states, (States{RECORD_RUNNING, RECORD_STOPPED}));
    }
}

TEST(RecordController, StartsAndStopsRaceWithFramesAndEachOther)
{
    static constexpr size_t kMostFrames = 20'000;
    const CodedFrame frame = RandomFrames({1500}).front();
    CMemoryFiles files;
    CRecorder recorder(files);
    std::atomic<size_t> written = 0, started = 0, stopped = 0;
    std::jthread pusher([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::yield())
            written += written < kMostFrames && recorder.Write(frame) == 0;
    });
    const auto control = [&](const std::string& prefix, RecordFormat format) {
        for (int round = 0; round < 25; ++round)
        {
            started += recorder.Start(prefix + std::to_string(round), format) == 0;
            // Waits for at least one more frame than at the start, but never beyond the cap, where
            // the pusher stops writing and the wait would not end. It also ends when the other
            // thread has stopped the recording.
            const size_t enough = std::min(written + 1, kMostFrames);
            while (written < enough && recorder.State() == RECORD_RUNNING)
                std::this_thread::yield();
            // Either thread may stop a recording that the other started, so only the sums of
            // starts and stops can be compared.
            stopped += recorder.controller.Stop() == 0;
        }
    };
    std::thread other(control, "asf", RECORD_FORMAT_ASF);
    control("avi", RECORD_FORMAT_AVI);
    other.join();
    // Assigning an empty thread asks the pusher to stop and joins it, so the count of written
    // frames is final from here on.
    pusher = {};

    EXPECT_EQ(started, stopped);
    ASSERT_EQ(recorder.states.size(), 2 * started);
    for (size_t i = 0; i < recorder.states.size(); ++i)
        ASSERT_EQ(recorder.states[i], i % 2 == 0 ? RECORD_RUNNING : RECORD_STOPPED);
    size_t found = 0;
    for (const auto& entry : files.contents)
        found += std::ranges::count(CPlayback(entry.first, files).ReadToEnd().payloads, frame.bytes);
    EXPECT_EQ(found, written);
}

TEST(RecordController, EightRecordAtOnceFromAReadOnlyDirectory)
{
    namespace fs = std::filesystem;
    const CTempDir current, target;
    const fs::path previous = fs::current_path();
    fs::permissions(current.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::current_path(current.Path());

    const auto record = [&target](uint32_t camera) {
        // Cameras 0 to 3 record AVI; 4 to 7 take the formats at index 1, 2, 0 and 1, which are
        // AVI, raw, ASF and AVI.
        const RecordFormat format = camera < 4 ? RECORD_FORMAT_AVI : kFormats[camera % 3];
        const std::string path = target.Path(std::to_string(camera));
        // Ninety frames stay below the hundredth, on which the free space is looked at, so a
        // nearly full disk cannot change the result.
        const CodedFrames frames = RandomFrames(std::vector<uint32_t>(90, 700 + 301 * camera), camera + 1);
        CRecorder recorder(SystemFiles());
        EXPECT_EQ(recorder.Start(path, format), 0u);
        for (const CodedFrame& frame : frames)
            EXPECT_EQ(recorder.Write(frame), 0u);
        EXPECT_EQ(recorder.controller.Stop(), 0u);
        EXPECT_TRUE(FileHolds(SystemFiles(), path, format, frames));
    };
    std::vector<std::jthread> cameras;
    for (uint32_t camera = 0; camera < 8; ++camera)
        cameras.emplace_back(record, camera);
    // Destroying the threads joins them, so no recorder is running when the working directory,
    // which the whole process shares, is changed back.
    cameras.clear();

    fs::current_path(previous);
    fs::permissions(current.Path(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(current.Path())) << "permissions alone would not stop an administrator";
}

} // namespace
} // namespace zt::test
