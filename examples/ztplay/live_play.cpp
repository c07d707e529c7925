/*
 * Plays an H.264 file the way a recorder would send it: one thread reads pictures and pushes them
 * into the player when they fall due, while the calling thread serves the window. They share the
 * count of pushed pictures and the stop flag, both atomic; the count is also the clock from which
 * the time of each push is worked out. The player gets the picture size and starts playing before
 * the feed does, and the feed is stopped before the recording and play are ended.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <span>
#include <thread>
#include <utility>

#include "check.h"
#include "picture_reader.h"
#include "play.h"
#include "viewer.h"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kNominalBitRate = 2'000'000;
constexpr AudioFormat kALaw = {AUDIO_TYPE_G711A, 8000, 8, 64000, 1, 1};
constexpr size_t kPacketSize = 8192;
// Runs anew from each decoded picture, so emptying a long queue may take longer than this in
// total.
constexpr auto kDrainPatience = 1s;

/// The player holds a picture back until the next one begins, which an access unit delimiter announces.
constexpr uint8_t kDelimiter[] = {0, 0, 0, 1, 9, 0xF0};

RecordFormat RecordFormatOf(const std::string& path)
{
    if (HasExtension(path, ".avi"))
        return RECORD_FORMAT_AVI;
    return HasExtension(path, ".asf") ? RECORD_FORMAT_ASF : RECORD_FORMAT_RAW;
}

/// Stands in for the connection to a recorder, and like one has a thread to itself: whatever the window's thread is
/// doing, the pictures keep coming.
class CFeed
{
public:
    CFeed(const CViewer& viewer, const Options& options)
        : m_viewer(viewer), m_reader(options.path), m_frameRate(options.frameRate)
    {
    }

    // Only asks the thread to end. The wait follows when m_running is destroyed, while the reader
    // and the atomics that the thread uses still exist.
    ~CFeed() { m_stop = true; }

    void Start() { m_running = std::async(std::launch::async, &CFeed::Run, this); }
    // Needs Start() before it and no Stop() yet, as the future must be valid. It is also true once
    // the thread has thrown; Stop() then brings the exception out.
    bool HasEnded() const { return m_running.wait_for(0s) == std::future_status::ready; }
    std::chrono::seconds Elapsed() const { return std::chrono::seconds(m_pushed / m_frameRate); }

    /// Throws what the thread threw.
    void Stop()
    {
        m_stop = true;
        m_running.get();
    }

private:
    // When the picture now being pushed is due. Multiplying before dividing keeps rounding errors
    // from adding up: at 30 pictures a second, the second is due at 33 ms, the third at 66 and the
    // fourth at 100.
    std::chrono::milliseconds StreamTime() const { return 1000ms * m_pushed.load() / m_frameRate; }

    void Run()
    {
        const Clock::time_point start = Clock::now();
        for (auto picture = m_reader.Next(); !picture.empty() && !m_stop; picture = m_reader.Next())
        {
            // The wait is measured from the start, not from the last picture, so a late push does
            // not delay those after it.
            std::this_thread::sleep_until(start + StreamTime());
            Push(picture);
            // Moves StreamTime() on, so it has to follow the push: the first picture gets time 0.
            ++m_pushed;
        }
        Push(kDelimiter);
        Drain();
    }

    void Push(std::span<const uint8_t> bytes) const
    {
        const uint64_t time = StreamTime().count();
        // A picture of 20000 bytes goes in as 8192, 8192 and 3616 bytes, all with the same time.
        while (!bytes.empty() && !m_stop)
        {
            const size_t size = std::min(bytes.size(), kPacketSize);
            const uint32_t result = ZT_PLAYER_InputVideoData(
                m_viewer.Player(), bytes.data(), static_cast<int32_t>(size), static_cast<uint32_t>(time), time >> 32);
            if (result == ERR_INPUT_BUFFER_FULL)
            {
                // The same bytes are offered again after the pause. Without the check of m_stop, a
                // player that stays full would hold the thread for good.
                std::this_thread::sleep_for(10ms);
                continue;
            }
            Check(result, "push the stream");
            bytes = bytes.subspan(size);
        }
    }

    /// Waits for the pictures that the player still has queued. Some may never come: it drops what it cannot decode.
    void Drain() const
    {
        uint32_t decoded = m_viewer.PicturesDecoded();
        for (auto deadline = Clock::now() + kDrainPatience; decoded < m_pushed && Clock::now() < deadline && !m_stop;)
        {
            std::this_thread::sleep_for(10ms);
            // The exchange yields the previous count, so a difference means progress and renews
            // the deadline.
            if (const uint32_t now = m_viewer.PicturesDecoded(); std::exchange(decoded, now) != now)
                deadline = Clock::now() + kDrainPatience;
        }
    }

    const CViewer& m_viewer;
    CPictureReader m_reader;
    const uint32_t m_frameRate;
    std::atomic<uint32_t> m_pushed = 0;
    std::atomic<bool> m_stop = false;
    std::future<void> m_running; ///< Last, because its destructor waits for the thread.
};

} // namespace

void PlayLive(const Options& options)
{
    CViewer viewer(options);
    CFeed feed(viewer, options);
    PlayerHandle player = viewer.Player();

    const VideoInfo video = {.u32VideoType = VIDEO_TYPE_H264,
                             .u32Height = options.height,
                             .u32Width = options.width,
                             .u32BitRate = kNominalBitRate,
                             .u32FrameRate = options.frameRate};
    Check(ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_VIDEO, &video), "play this size and frame rate");
    viewer.Show(options.width, options.height);
    Check(ZT_PLAYER_Play(player, STREAM_MODE_SHOW), "start live play");

    const bool recording = !options.recordPath.empty();
    if (recording)
        Check(ZT_PLAYER_StartRecord(player, options.recordPath.c_str(), RecordFormatOf(options.recordPath),
                                    RECORD_STREAMS_VIDEO, video, kALaw),
              "record to " + options.recordPath);

    // Comes after the start of recording, so that the first pictures are recorded too.
    feed.Start();
    if (!options.snapshotPath.empty())
        viewer.SaveSnapshot(options.snapshotPath);
    while (!feed.HasEnded() && viewer.Attend())
        viewer.SetStatus((recording ? "live, recording - " : "live - ") + std::to_string(feed.Elapsed().count()) +
                         " s");
    // Reached at the end of the file or when the user quits. Either way the thread is finished
    // before the player is stopped under it, and its failure surfaces here.
    feed.Stop();

    if (recording)
    {
        // Asked before StopRecord(), because afterwards a stopped recording would be no sign of
        // trouble.
        if (viewer.State(EVENT_RECORD_STATE) == RECORD_STOPPED)
            throw std::runtime_error("the recording to " + options.recordPath + " broke off");
        Check(ZT_PLAYER_StopRecord(player), "finish " + options.recordPath);
        std::printf("recorded %s\n", options.recordPath.c_str());
    }
    Check(ZT_PLAYER_Stop(player), "stop live play");
    viewer.ReportPictures();
}
