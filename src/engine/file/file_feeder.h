#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "base/frame_desc.h"
#include "engine/file/file_commands.h"

namespace zt
{

class CFileReader;
class CFileSound;
class CFrameQueue;
class CVideoDecodeStage;

/// The work of the reader thread: reads a file's frames, decodes the video into the frame queue, passes the audio on,
/// waits for a file that is still growing, and notices when everything has been played.
///
/// It changes no play state itself: it raises a flag and sets the event `news`. Restart() needs that Run() has
/// returned; any thread may call the other members.
class CFileFeeder
{
public:
    struct Setup
    {
        CFileCommands& commands;
        CFileReader& reader;
        CVideoDecodeStage& decodeStage;
        CFrameQueue* queue; ///< Null for a file without video.
        CFileSound& sound;
        CEvent& news;
        uint32_t frameRate;
        bool countChunkHeaders;
        std::optional<uint64_t> finalSize; ///< Of a file that is still being written.
    };

    explicit CFileFeeder(const Setup& setup) : m_setup(setup), m_finalSize(setup.finalSize) {}

    /// Returns at FILE_CMD_QUIT.
    void Run();

    /// Forgets the frame in hand, after the reader has been moved to this byte.
    void Restart(uint64_t bytesRead);

    uint64_t BytesRead() const { return m_bytesRead; }

    /// Play is held at the end of a file that is still growing.
    bool Holding() const { return m_phase == Phase::Holding; }

    /// Ends a hold without news, however little the file has grown.
    void ReleaseHold();

    /// True once for each hold that has ended by itself.
    bool TakeResumed() { return m_resumed.exchange(false); }

    /// Every picture has been shown and all sound heard.
    bool Finished() const { return m_phase == Phase::Finished; }

private:
    enum class Phase
    {
        Reading,   ///< No frame is in hand.
        Video,     ///< The frame in hand is for the decoder.
        Draining,  ///< The decoder has it, and may give more pictures from it.
        Audio,     ///< The sound has it, and waits for room.
        Holding,   ///< The data ends here for now.
        Flushing,  ///< The data has ended; the decoder gives up what it holds.
        Finishing, ///< The queues run empty.
        Finished
    };

    void Advance();
    void ReadStep();
    void CountBytes();
    void OnEndOfFile();
    void GrowthCheck();
    void VideoStep();
    uint32_t DecodeInto(CDecFrameDesc* picture);
    void AudioStep();
    void EndOfDataStep();

    const Setup m_setup;
    std::optional<uint64_t> m_finalSize; ///< Until the file has reached it.

    CFrameDesc m_frame;
    int64_t m_videoTime = 0; ///< Of the video frame read last.

    std::atomic<Phase> m_phase = Phase::Reading;
    std::atomic<bool> m_holdReleased = false; ///< Since the last read.
    std::atomic<bool> m_resumed = false;
    std::atomic<uint64_t> m_bytesRead = 0;
};

} // namespace zt
