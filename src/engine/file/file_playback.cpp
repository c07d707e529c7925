#include "engine/file/file_playback.h"

#include <algorithm>

#include "base/snap_picture.h"
#include "decode/video_decode_stage.h"

namespace zt
{
namespace
{

constexpr uint32_t kQueuedPictures = 10;
constexpr uint32_t kUsualPictureBytes = 3'686'400;
constexpr uint32_t kLargestPictureBytes = kMaxPictureWidth * kMaxPictureHeight * 3 / 2;

// The largest size is taken only when needed: in a 32-bit process, address space limits the number of players.
uint32_t PictureBytes(const VideoInfo& video)
{
    constexpr uint32_t kMacroblock = 16;
    const uint64_t samples = uint64_t{RoundUp(video.u32Width, kMacroblock)} * RoundUp(video.u32Height, kMacroblock);
    return samples <= kUsualPictureBytes / 3 * 2 ? kUsualPictureBytes : kLargestPictureBytes;
}

/// part x 100 / whole, within 0 to 100, for values of any size.
uint32_t PercentOf(uint64_t part, uint64_t whole)
{
    if (part >= whole)
        return whole == 0 ? 0 : 100;
    return static_cast<uint32_t>(part <= UINT64_MAX / 100 ? part * 100 / whole : part / (whole / 100));
}

} // namespace

CFilePlayback::CFilePlayback(const PlayComponents& components, OpenedFile& file, std::optional<uint64_t> finalSize,
                             CEvent& news)
    : m_components(components), m_file(file), m_finalSize(finalSize),
      m_queue(file.HasVideo() ? kQueuedPictures : 0, PictureBytes(file.records.video)),
      m_sound(components, m_commands, file), m_feeder({.commands = m_commands,
                                                       .reader = file.reader,
                                                       .decodeStage = components.decodeStage,
                                                       .queue = file.HasVideo() ? &m_queue : nullptr,
                                                       .sound = m_sound,
                                                       .news = news,
                                                       .frameRate = file.records.video.u32FrameRate,
                                                       .countChunkHeaders = file.chunked,
                                                       .finalSize = finalSize}),
      m_presenter(m_commands, m_queue, components.renderer, m_sound, file.records.video.u32FrameRate)
{
}

CFilePlayback::~CFilePlayback()
{
    JoinThreads();
    m_components.decodeStage.Close();
}

uint32_t CFilePlayback::Start()
{
    if (m_file.HasVideo())
    {
        if (const uint32_t result = m_components.decodeStage.Open(&m_file.records.video, DECODE_MODE_STREAM))
            return result;
    }
    StartThreads();
    return 0;
}

void CFilePlayback::SetCommand(FileCommand command)
{
    // Only a seek that could not get its threads back leaves them missing.
    if (!m_readerThread.joinable())
        StartThreads();
    if (command != FILE_CMD_IDLE)
        m_feeder.ReleaseHold();
    m_commands.SetCommand(command);
    m_sound.FollowCommands();
}

void CFilePlayback::SetSpeedLevel(uint32_t level)
{
    m_commands.SetSpeedLevel(level);
    m_sound.FollowCommands();
}

// The threads are ended rather than asked to keep still: then nothing can be using the reader, decoder or queue.
uint32_t CFilePlayback::Seek(uint32_t percent)
{
    JoinThreads();
    const uint32_t result = MoveReader(percent);
    if (result == 0)
    {
        m_components.decodeStage.Flush();
        m_queue.Flush();
    }
    StartThreads();
    return result;
}

uint32_t CFilePlayback::MoveReader(uint32_t percent)
{
    constexpr uint32_t kSeekMode = 1;
    const uint64_t milliseconds = m_file.Length() * 1000 * percent / 100;
    const uint64_t byte = m_file.rawH264 ? TotalBytes() * percent / 100 : 0;

    uint64_t reached = byte;
    const uint32_t result =
        m_file.rawH264 ? m_file.reader.SeekPosition(&reached) : m_file.reader.SeekTime(kSeekMode, milliseconds);
    if (result == 0)
    {
        m_feeder.Restart(byte);
        m_presenter.Restart(milliseconds * kTicksPerMs);
        m_sound.Restart(milliseconds * kTicksPerMs);
    }
    return result;
}

uint32_t CFilePlayback::Percent() const
{
    if (m_file.rawH264)
        return m_file.Length() == 0 ? 0 : PercentOf(m_feeder.BytesRead(), TotalBytes());
    const uint64_t time = m_file.HasVideo() ? m_presenter.ShownTime() : m_sound.HeardTime();
    return PercentOf(time, m_file.Length() * kTicksPerSecond);
}

void CFilePlayback::StartThreads()
{
    m_commands.SetCommand(FILE_CMD_IDLE);
    if (m_file.HasVideo() && !m_renderThread.joinable())
        m_renderThread = std::thread(&CFilePresenter::Run, &m_presenter);
    m_readerThread = std::thread(&CFileFeeder::Run, &m_feeder);
}

void CFilePlayback::JoinThreads()
{
    m_commands.SetCommand(FILE_CMD_QUIT);
    m_sound.FollowCommands();
    for (std::thread* thread : {&m_readerThread, &m_renderThread})
        if (thread->joinable())
            thread->join();
}

} // namespace zt
