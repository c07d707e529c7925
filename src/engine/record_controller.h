#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/sinks.h"
#include "input/live_stream_input.h"
#include "platform/file.h"
#include "ztplayer/types.h"

namespace zt
{

class IRecordSink;

/// Records the live video into a file, and watches the size of the recording and the free space of its disk.
///
/// Any thread may call any member. m_mutex guards everything, the sink's work included, so a file is never finished
/// under a running write and is complete before another can be started. Events are raised under that lock, which keeps
/// them in order; the event sink only queues them, and does not call back.
class CRecordController final : public IRecordHook
{
public:
    /// From this many bytes of video on, every frame reports RECORD_SIZE_LIMIT.
    static constexpr uint64_t kSizeLimit = 0x73333333;
    /// With no more free bytes than this, every look at the disk reports RECORD_DISK_LOW.
    static constexpr uint64_t kLowDiskLimit = uint64_t{1024} << 20;
    /// With no more free bytes than this, the recording ends.
    static constexpr uint64_t kDiskFullLimit = uint64_t{500} << 20;
    /// The frames from one look at the disk to the next.
    static constexpr uint32_t kDiskCheckPeriod = 100;

    explicit CRecordController(IFileSystem& files = SystemFiles());
    ~CRecordController() override;

    /// Null switches the reports off.
    uint32_t SetEventSink(IPlayerEventSink* events);

    /// Copies the formats for the next Start(). Refused while a recording runs.
    uint32_t SetFormats(const VideoInfo* video, const AudioFormat* audio);

    /// Takes a RecordFormat and a RecordStreams. A refused format leaves a file that exists as it is.
    uint32_t Start(const char* path, uint32_t format, uint32_t streams);

    /// Finishes the file. The recording is over, and RECORD_STOPPED reported, even when that fails.
    uint32_t Stop();

    /// Stops a recording if one runs.
    uint32_t Close();

    /// RECORD_STOPPED or RECORD_RUNNING. Never waits for the disk.
    uint32_t GetState(uint32_t* state) override;

    /// A frame that the file cannot take ends the recording, after the last whole frame.
    uint32_t WriteVideo(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh,
                        uint32_t keyFlag) override;

    /// Recordings hold video only.
    uint32_t WriteAudio(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh,
                        uint32_t keyFlag) override;

private:
    /// What lives from Start() to Stop().
    struct Recording;

    uint32_t BeginLocked(Recording& recording, const char* path, uint32_t streams) const;
    uint32_t FinishLocked();
    void WatchLimitsLocked(uint32_t frameLength);
    void ReportLocked(RecordState state);

    IFileSystem& m_files;
    std::atomic<RecordState> m_state = RECORD_STOPPED;

    std::mutex m_mutex;
    VideoInfo m_video{};
    AudioFormat m_audio{};
    std::unique_ptr<Recording> m_recording;
    IPlayerEventSink* m_events = nullptr;
};

} // namespace zt
