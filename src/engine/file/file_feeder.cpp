#include "engine/file/file_feeder.h"

#include "decode/video_decode_stage.h"
#include "engine/file/file_pacing.h"
#include "engine/file/file_sound.h"
#include "engine/file/frame_queue.h"
#include "input/file_reader.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

using namespace std::chrono_literals;

constexpr auto kGrowthPoll = 50ms;
constexpr auto kEndSleep = 40ms;

// A held file resumes when 0.3 MiB lie ahead, so that it does not stutter along behind its writer.
constexpr uint64_t kGrowthThreshold = 314'572;

constexpr uint32_t kFileHeaderCount = 40;
constexpr uint32_t kVideoChunkHeaderCount = 24;
constexpr uint32_t kOtherChunkHeaderCount = 8;

} // namespace

void CFileFeeder::Run()
{
    for (FileCommand command; (command = m_setup.commands.Command()) != FILE_CMD_QUIT;)
    {
        const bool nothingToStep = command == FILE_CMD_STEP && !m_setup.queue;
        if (command == FILE_CMD_IDLE || nothingToStep)
            m_setup.commands.readerTimer.WaitForInterrupt();
        else
            Advance();
    }
}

void CFileFeeder::Restart(uint64_t bytesRead)
{
    m_phase = Phase::Reading;
    m_videoTime = 0;
    m_bytesRead = bytesRead;
}

void CFileFeeder::ReleaseHold()
{
    m_holdReleased = true;
    m_resumed = false;
}

void CFileFeeder::Advance()
{
    switch (m_phase)
    {
    case Phase::Reading:
        return ReadStep();
    case Phase::Video:
    case Phase::Draining:
    case Phase::Flushing:
        return VideoStep();
    case Phase::Audio:
        return AudioStep();
    case Phase::Holding:
        return GrowthCheck();
    case Phase::Finishing:
        return EndOfDataStep();
    case Phase::Finished:
        // Said again after every command, because the controller ignores it while the file is paused.
        m_setup.news.Set();
        return m_setup.commands.readerTimer.WaitForInterrupt();
    }
}

void CFileFeeder::ReadStep()
{
    m_holdReleased = false;
    const uint32_t result = m_setup.reader.ReadFrame(&m_frame);
    if (result == ERR_END_OF_FILE && m_finalSize)
        return OnEndOfFile();
    if (result != 0)
    {
        m_phase = m_setup.queue ? Phase::Flushing : Phase::Finishing;
        return;
    }

    CountBytes();
    if (m_frame.info.u32StreamKind == STREAM_KIND_VIDEO && m_setup.queue)
    {
        m_videoTime = m_frame.info.s64Time;
        m_phase = Phase::Video;
    }
    else if (m_frame.info.u32StreamKind == STREAM_KIND_AUDIO && m_frame.info.u32Show)
    {
        m_setup.sound.Offer(m_frame);
        m_phase = Phase::Audio;
    }
}

void CFileFeeder::CountBytes()
{
    uint64_t bytes = m_frame.info.u32Length;
    if (m_setup.countChunkHeaders)
    {
        bytes += m_frame.info.u32StreamKind == STREAM_KIND_VIDEO ? kVideoChunkHeaderCount : kOtherChunkHeaderCount;
        bytes += m_bytesRead == 0 ? kFileHeaderCount : 0;
    }
    m_bytesRead += bytes;
}

// A file that has just become complete is read once more: its last bytes may have come after the read that ended.
void CFileFeeder::OnEndOfFile()
{
    uint64_t size = 0;
    if (m_setup.reader.GetFileSize(&size) == 0 && size < m_finalSize)
        m_phase = Phase::Holding;
    else
        m_finalSize.reset();
}

void CFileFeeder::GrowthCheck()
{
    if (m_holdReleased)
    {
        m_phase = Phase::Reading;
        return;
    }
    if (!m_setup.commands.readerTimer.Wait(kGrowthPoll))
        return;

    uint64_t size = 0;
    uint64_t position = 0;
    m_setup.reader.GetFileSize(&size);
    m_setup.reader.GetPosition(&position);
    if (size < m_finalSize && size <= position + kGrowthThreshold)
        return;

    m_phase = Phase::Reading;
    m_resumed = true;
    m_setup.news.Set();
}

// Yields at most one picture, so that a command is never kept waiting for more.
void CFileFeeder::VideoStep()
{
    CFrameQueue& queue = *m_setup.queue;
    CDecFrameDesc* const picture = queue.PopFree();
    if (!picture)
        return m_setup.commands.readerTimer.WaitForInterrupt();

    const bool decoded = DecodeInto(picture) == 0;
    if (m_phase == Phase::Flushing)
        m_phase = decoded ? Phase::Flushing : Phase::Finishing;
    else
        m_phase = decoded ? Phase::Draining : Phase::Reading;

    if (!decoded || !picture->info.u32Show)
        return queue.PushFree(picture);
    queue.PushDecoded(picture);
    if (queue.DecodedCount() == 1)
        m_setup.commands.renderTimer.Interrupt();
}

uint32_t CFileFeeder::DecodeInto(CDecFrameDesc* picture)
{
    if (m_phase == Phase::Video)
        return m_setup.decodeStage.Decode(&m_frame, picture, DECODE_FLAG_NONE);

    CFrameDesc empty;
    if (m_phase == Phase::Draining)
    {
        empty.info = {.s64Time = m_videoTime, .u32Show = m_frame.info.u32Show};
        return m_setup.decodeStage.Decode(&empty, picture, DECODE_FLAG_NONE);
    }

    // A picture takes the time of the input that completes its first slice, so the flush stands in for the frame
    // that would have followed. A file without times stays without.
    const uint64_t step = m_videoTime != 0 ? NominalFrameInterval(m_setup.frameRate) : 0;
    empty.info = {.s64Time = static_cast<int64_t>(m_videoTime + step), .u32Show = 1};
    return m_setup.decodeStage.Decode(&empty, picture, DECODE_FLAG_FLUSH);
}

void CFileFeeder::AudioStep()
{
    if (const auto retryAfter = m_setup.sound.Pump())
        m_setup.commands.readerTimer.Wait(*retryAfter);
    else
        m_phase = Phase::Reading;
}

// The last picture, too, gets its time on the screen.
void CFileFeeder::EndOfDataStep()
{
    const bool played = (!m_setup.queue || m_setup.queue->DecodedCount() == 0) && m_setup.sound.PlayedOut();
    if (m_setup.commands.readerTimer.Wait(kEndSleep) && played)
        m_phase = Phase::Finished;
}

} // namespace zt
